#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace fennick {

class TransientMessageBar;
class Translator;
class Workspace;

// "Add logo" / "Replace logo", "Remove logo" and the hint, at the end of the
// From section. A picked file goes through the logo intake; its messages show
// in the transient bar while the form is shown.
class LogoPicker : public QWidget
{
    Q_OBJECT

public:
    using FilePicker = std::function<QCoro::Task<std::optional<QString>>()>;

    LogoPicker(Workspace &workspace, Translator &translator, TransientMessageBar *messages, QWidget *parent = nullptr);

    // The open-file dialog; tests answer with a path of their own.
    static void setFilePickerForTests(FilePicker picker);
    // The intake itself, as "Add logo" runs it after the dialog.
    QCoro::Task<> takeFile(QString path);

private:
    void refresh();
    QCoro::Task<> pick();

    Workspace &m_workspace;
    Translator &m_translator;
    TransientMessageBar *m_messages;
    QToolButton *m_add;
    QToolButton *m_remove;
};

} // namespace fennick
