/*
 * Starts hidden and follows one path: the first frame starts showWhenNewer, which waits for the
 * checker's answer and hands a newer version to the show function; that stores it in m_version and
 * makes the button visible. A click then builds a new dialog from m_version. With no newer version
 * the path ends in showWhenNewer and the button stays hidden. The dialog's texts go through the
 * translator held by reference, so the translator must outlive the button.
 */
#include "UpdateButton.h"

#include "UpdateChecker.h"
#include "UrlOpener.h"
#include "kit/FirstFrame.h"
#include "kit/MaterialIcon.h"
#include "kit/Translator.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
// The constructor's style sheet spells this colour again as text, so change both together.
const QColor orange(0xFF9800);
constexpr int maxDialogWidth = 520;
// 40 pixels less than the dialog, which leaves room for the margins at its sides.
constexpr int maxTextWidth = 480;

// A word-wrapped label cannot break one long word: it would widen the dialog
// past the screen. Such words are cut with an ellipsis.
QString elidedWords(const QString &text, const QFontMetrics &metrics)
{
    // Only spaces separate words here. The empty pieces that double spaces produce are kept, so
    // the join restores the spacing.
    QStringList words = text.split(u' ');
    for (QString &word : words) {
        if (metrics.horizontalAdvance(word) > maxTextWidth)
            word = metrics.elidedText(word, Qt::ElideRight, maxTextWidth);
    }
    return words.join(u' ');
}

// The arguments are taken by value because they must live in the coroutine while it waits. show
// holds a bare pointer to the button, so the QPointer is checked first: it is null if the button
// was destroyed meanwhile.
QCoro::Task<> showWhenNewer(QPointer<UpdateButton> button, QString slug, std::function<void(QString)> show)
{
    auto checking = UpdateChecker::checkForUpdate(slug);
    const std::optional<QString> version = co_await checking;
    if (button && version)
        show(*version);
}
} // namespace

UpdateButton::UpdateButton(Translator &translator, const QString &slug, QWidget *parent)
    : QToolButton(parent), m_translator(translator), m_slug(slug)
{
    setObjectName(QStringLiteral("updateButton"));
    setProperty("textButton", true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(translator.tr("Update"));
    setAccessibleName(text());
    setIcon(MaterialIcon::icon(QStringLiteral("system_update_alt"), orange, 20));
    setStyleSheet(QStringLiteral("QToolButton { color: #FF9800; }"));
    // An explicit hide keeps the button hidden when its parent is shown.
    hide();
    connect(this, &QToolButton::clicked, this, [this] { openDialog()->open(); });
    std::function<void(QString)> show = [this](const QString &version) {
        m_version = version;
        setVisible(true);
    };
    // The request loads the TLS configuration on the event thread: not
    // before the window has shown its first frame.
    FirstFrame::whenShown(this, [this, slug, show] { [[maybe_unused]] auto task = showWhenNewer(this, slug, show); });
}

// Returns the dialog unshown; the click handler calls open() on it. It deletes itself on closing,
// so the pointer must not be used after that.
QDialog *UpdateButton::openDialog()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(m_translator.tr("Update available"));
    // The texts hold what a server sent: plain text, never markup, and no
    // wider than the dialog.
    dialog->setMaximumWidth(maxDialogWidth);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setText(QFontMetrics(titleFont).elidedText(dialog->windowTitle(), Qt::ElideRight, maxTextWidth));
    column->addWidget(title);
    const Translator::Values values = {{QStringLiteral("v"), m_version},
                                       {QStringLiteral("cur"), UpdateChecker::runningVersion()}};
    auto *body = new QLabel(dialog);
    body->setTextFormat(Qt::PlainText);
    // One literal: the English text is also the translation key.
    body->setText(elidedWords(
        m_translator.tr(
            "Version {v} is ready. You have {cur}. Download and install it over your current installation; your saved invoices are kept.",
            values),
        body->fontMetrics()));
    body->setObjectName(QStringLiteral("updateBody"));
    body->setWordWrap(true);
    body->setAccessibleName(body->text());
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *later = new QPushButton(m_translator.tr("Later"), dialog);
    later->setObjectName(QStringLiteral("updateLater"));
    later->setProperty("textButton", true); // the quiet choice beside the filled one
    later->setAccessibleName(later->text());
    auto *download = new QPushButton(m_translator.tr("Download update"), dialog);
    download->setObjectName(QStringLiteral("updateDownload"));
    download->setProperty("filled", true);
    download->setDefault(true);
    download->setAccessibleName(download->text());
    buttons->addWidget(later);
    buttons->addWidget(download);
    column->addLayout(buttons);
    connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    // The download handler works on this copy, so it does not depend on the button while the
    // dialog is open.
    const QString slug = m_slug;
    // resolved() replaces whatever follows the last slash of the location: "files/" with the slug
    // "app" gives "files/app-setup.exe", but "files" without the slash gives "app-setup.exe".
    connect(download, &QPushButton::clicked, dialog, [dialog, slug] {
        dialog->accept();
        UrlOpener::open(UpdateChecker::downloadLocation().resolved(QUrl(slug + QStringLiteral("-setup.exe"))));
    });
    return dialog;
}

} // namespace fennick
