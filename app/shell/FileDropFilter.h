#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace fennick {

// Lets the window take one local file dropped onto it and hands its path on;
// anything else (several files, text, a remote address) is not accepted.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    FileDropFilter(QWidget *window, std::function<void(const QString &)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_open;
};

} // namespace fennick
