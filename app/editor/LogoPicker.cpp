/*
 * Lets the user add, replace or remove the document's logo. A click on the add button starts
 * pick(), which waits for the file dialog and hands the chosen path to takeFile(); that one waits
 * for takeLogoFile() and shows the message it may return. Neither step touches the buttons:
 * refresh() sets them from the document whenever the workspace emits changed. The widget can be
 * destroyed during either wait, so both coroutines hold a QPointer to it.
 */
#include "LogoPicker.h"

#include "LogoIntake.h"
#include "kit/FileDialogRun.h"
#include "kit/LiveText.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace fennick {

namespace {
QCoro::Task<std::optional<QString>> openFileDialog()
{
    // Has no parent: runFileDialog() deletes it once it is answered.
    auto *dialog = new QFileDialog;
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
    auto running = runFileDialog(dialog);
    co_return co_await running;
}

// One picker for the whole process: a replacement serves every LogoPicker until another is set.
LogoPicker::FilePicker &filePicker()
{
    static LogoPicker::FilePicker current = openFileDialog;
    return current;
}
} // namespace

void LogoPicker::setFilePickerForTests(FilePicker picker)
{
    filePicker() = std::move(picker);
}

LogoPicker::LogoPicker(Workspace &workspace, Translator &translator, TransientMessageBar *messages, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_translator(translator), m_messages(messages),
      m_add(new QToolButton(this)), m_remove(new QToolButton(this))
{
    setObjectName(QStringLiteral("logoPicker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_add->setObjectName(QStringLiteral("addLogo"));
    m_add->setProperty("textButton", true);
    m_remove->setObjectName(QStringLiteral("removeLogo"));
    m_remove->setProperty("textButton", true);
    LiveText::setText(m_remove, translator, "Remove logo");
    LiveText::setAccessibleName(m_remove, translator, "Remove logo");
    auto *hint = new QLabel(this);
    LiveText::setText(hint, translator, "PNG, JPG or WebP, up to 150 KB");
    hint->setProperty("muted", true);
    // Wraps rather than widening the form: beside the two buttons' longer
    // labels ("Logo ersetzen", "Logo entfernen") the hint on one line made
    // the column wider than the window and cut every input's right edge off.
    hint->setWordWrap(true);
    row->addWidget(m_add);
    row->addWidget(m_remove);
    row->addWidget(hint, 1);
    // The Task is dropped when the lambda returns, with the dialog still open; QCoro lets the
    // coroutine run on without it.
    connect(m_add, &QToolButton::clicked, this, [this] { [[maybe_unused]] auto picking = pick(); });
    connect(m_remove, &QToolButton::clicked, this, [this] { m_workspace.removeLogo(); });
    connect(&workspace, &Workspace::changed, this, &LogoPicker::refresh);
    refresh();
}

void LogoPicker::refresh()
{
    const bool hasLogo = !m_workspace.document().logo.empty();
    const char *label = hasLogo ? "Replace logo" : "Add logo";
    LiveText::setText(m_add, m_translator, label);
    LiveText::setAccessibleName(m_add, m_translator, label);
    m_remove->setVisible(hasLogo);
}

QCoro::Task<> LogoPicker::pick()
{
    // Tested after the wait, before any member is used. A cancelled dialog gives no path and ends
    // the coroutine at the same place.
    QPointer<LogoPicker> self(this);
    auto asking = filePicker()();
    const std::optional<QString> path = co_await asking;
    if (!self || !path)
        co_return;
    auto taking = takeFile(*path);
    co_await taking;
}

// `path` is taken by value so that the coroutine's own frame keeps it alive across the wait.
QCoro::Task<> LogoPicker::takeFile(QString path)
{
    QPointer<LogoPicker> self(this);
    auto taking = takeLogoFile(m_workspace, m_translator, path);
    const std::optional<QString> message = co_await taking;
    // `self` comes before isVisible() and m_messages because both read this object, which may be
    // gone by now.
    if (message && self && isVisible() && m_messages)
        m_messages->showMessage(*message);
}

} // namespace fennick
