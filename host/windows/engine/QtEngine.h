#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QWidget;
class QWindow;

namespace fennick {

class SingleInstance;
class Startup;
class ViewContainer;

// The program on Qt Widgets behind the host's engine interface: the
// application, the start-up, the one window per user, and the main window
// as the view inside the host's window. The host runs the message loop;
// Qt's windows and its event dispatcher are pumped by it like any others.
class QtEngine : public QObject
{
    Q_OBJECT

public:
    // Null when the arguments are wrong or when a running Fennick took the
    // file over (the process then ends with `exitStatus`).
    static std::unique_ptr<QtEngine> create(const std::vector<std::string> &arguments, int &exitStatus);
    ~QtEngine() override;

    // The native child window the main window lives in, made on first call.
    HWND createView(int width, int height);
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();
    // Messages of the host's top-level window that Qt's child window does
    // not get: the colour scheme's change and the window's title.
    bool handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result);
    void registerService(const std::string &name);
    const std::vector<std::string> &services() const { return m_services; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QtEngine();
    void embed(QWidget *window);
    void frameDrawn();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<ViewContainer> m_container;
    QPointer<QWidget> m_window;
    std::optional<QString> m_file;
    std::function<void()> m_frameCallback;
    std::vector<std::string> m_services;
    bool m_framePending = false;
    bool m_started = false;
};

} // namespace fennick
