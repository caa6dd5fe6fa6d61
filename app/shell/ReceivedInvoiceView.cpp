/*
 * Shows a received invoice or credit note as composed pages over the main window, and lets the
 * user export it as PDF, save its attachments or copy its payment details. The constructor builds
 * the bar, opens the layer and starts showPage; the buttons start the other actions. Fonts,
 * composing and writing are awaited in coroutines that may outlast the view, so each holds a
 * QPointer to it and checks that before touching members again. Export and saving attachments
 * share m_busy, so that only one file dialog is open at a time.
 */
#include "ReceivedInvoiceView.h"

#include "MainWindow.h"
#include "core/LocaleFormat.h"
#include "kit/FileDialogRun.h"
#include "kit/LiveText.h"
#include "kit/TransientMessageBar.h"
#include "kit/TranslationTable.h"
#include "kit/Translator.h"
#include "preview/PagePreview.h"
#include "preview/PdfExporter.h"
#include "workspace/ReceivedInvoiceFiles.h"
#include "workspace/Workspace.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>

#include <QCoro/QCoroFuture>

namespace fennick {

namespace {
// The page is composed on a worker: it reads a copy of the table, never the
// translator, whose language may change meanwhile.
ReceivedTexts textsOf(const Translator &translator)
{
    // Table, language and direction are taken together, so a page never mixes two languages.
    return ReceivedTexts(
        [table = translator.table()](std::string_view english) {
            return translateText(table, QString::fromUtf8(english.data(), qsizetype(english.size())), {}).toStdString();
        },
        translator.currentLanguage().toStdString(), translator.isRightToLeft());
}
} // namespace

// The file has to hold an invoice: the title reads it unchecked. The parameter has been moved from
// by then, so the body uses m_file.
ReceivedInvoiceView::ReceivedInvoiceView(ReceivedFile file, Workspace &workspace, Translator &translator,
                                         QWidget *window)
    : ModalLayer(window), m_file(std::move(file)), m_workspace(workspace), m_translator(translator)
{
    // The background comes from the theme's style sheet, as the preview page's.
    setObjectName(QStringLiteral("previewPage"));
    setAccessibleName(translator.tr("Received e-invoice"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("receivedBack"));
    back->setProperty("iconButton", true);
    // Points to where the line starts: left in left-to-right languages, right in right-to-left
    // ones.
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("\u2192") : QStringLiteral("\u2190"));
    LiveText::setToolTip(back, translator, "Back");
    LiveText::setAccessibleName(back, translator, "Back");
    connect(back, &QToolButton::clicked, this, &ModalLayer::close);
    bar->addWidget(back);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("receivedTitle"));
    const QString number = QString::fromStdString(m_file.invoice->number);
    title->setText(m_file.invoice->isCreditNote()
                       ? translator.tr("Received credit note {number}", {{QStringLiteral("number"), number}})
                       : translator.tr("Received invoice {number}", {{QStringLiteral("number"), number}}));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    bar->addWidget(title, 1);

    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("receivedCopyPayment"));
    LiveText::setText(m_copy, translator, "Copy payment details");
    connect(m_copy, &QPushButton::clicked, this, &ReceivedInvoiceView::copyPaymentDetails);
    bar->addWidget(m_copy);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("receivedSaveAttachments"));
    LiveText::setText(m_save, translator, "Save attached documents\u2026");
    m_save->setEnabled(!m_file.attachments.empty());
    // The task is dropped, but the coroutine has already started and goes on from the event loop.
    connect(m_save, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto saving = saveAttachments(); });
    bar->addWidget(m_save);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("receivedExport"));
    m_export->setProperty("filled", true);
    LiveText::setText(m_export, translator, "Export PDF");
    connect(m_export, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto exporting = exportPage(); });
    bar->addWidget(m_export);
    column->addLayout(bar);

    m_pages = new PagePreview(this);
    m_pages->setObjectName(QStringLiteral("receivedPages"));
    column->addWidget(m_pages, 1);
    open();
    // Runs at once up to its first wait, so the widget it fills has to exist by now.
    [[maybe_unused]] auto showing = showPage();
}

// This layer covers the window's message bar, which is therefore raised first. Under a parent that
// is not a MainWindow the text is dropped.
void ReceivedInvoiceView::say(const QString &text)
{
    if (auto *window = qobject_cast<MainWindow *>(parentWidget())) {
        window->messages()->raise();
        window->messages()->showMessage(text);
    }
}

// The number is whatever the sender wrote and may not suit a file name: the slash in "2024/017"
// would read as a folder.
std::string ReceivedInvoiceView::suggestedName() const
{
    return ReceivedInvoiceFiles::safeFileName(m_file.invoice->number, 1).toStdString();
}

QCoro::Task<> ReceivedInvoiceView::showPage()
{
    QPointer<ReceivedInvoiceView> self(this);
    auto loading = m_workspace.loadFonts();
    const FontSet fonts = co_await loading;
    if (!self)
        co_return;
    try {
        auto composing = ReceivedInvoiceFiles::compose(m_file, fonts, textsOf(m_translator), ComposePurpose::preview);
        const Composition composed = co_await composing;
        if (!self)
            co_return;
        m_pages->setComposition(QByteArray::fromStdString(composed.pdf), composed.pages);
        Q_EMIT pageComposed(true);
    } catch (const std::exception &) {
        // The exception may arrive after a wait, so the view is checked here as well.
        if (!self)
            co_return;
        say(m_translator.tr("The page could not be made."));
        Q_EMIT pageComposed(false);
    }
}

QCoro::Task<> ReceivedInvoiceView::exportPage()
{
    if (m_busy)
        co_return;
    // Covers only the time the dialog is open: it is cleared as soon as the user has answered,
    // before composing and writing begin.
    m_busy = true;
    QPointer<ReceivedInvoiceView> self(this);
    // Without a parent, the dialog is not destroyed along with the view while the coroutine waits
    // for it.
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Export PDF"));
    dialog->setObjectName(QStringLiteral("receivedFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({m_translator.tr("PDF files (*.pdf)"), QStringLiteral("* (*)")});
    // Completes a name typed without an extension: "bill" becomes "bill.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(QString::fromStdString(suggestedName()) + QStringLiteral(".pdf"));
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    if (!self)
        co_return;
    m_busy = false;
    if (!path)
        co_return;
    auto loading = m_workspace.loadFonts();
    const FontSet fonts = co_await loading;
    if (!self)
        co_return;
    bool written = false;
    try {
        // The page is composed anew for the file instead of reusing the preview's bytes, with the
        // texts of the language current now.
        auto composing =
            ReceivedInvoiceFiles::compose(m_file, fonts, textsOf(m_translator), ComposePurpose::exportFile);
        const Composition composed = co_await composing;
        // The worker gets its own copies of path and bytes. No member is used from here on, so the
        // file is still written if the view goes away; only the message is then left out.
        auto writing = QtConcurrent::run(
            [target = *path, bytes = QByteArray::fromStdString(composed.pdf)] { return writePdfFile(target, bytes); });
        written = co_await writing;
    } catch (const std::exception &) {
        written = false;
    }
    if (self)
        say(written ? m_translator.tr("PDF saved.") : m_translator.tr("The PDF could not be saved."));
}

QCoro::Task<> ReceivedInvoiceView::saveAttachments()
{
    // The button is disabled without attachments; the check here also covers a direct call.
    if (m_busy || m_file.attachments.empty())
        co_return;
    m_busy = true;
    QPointer<ReceivedInvoiceView> self(this);
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Save attached documents"));
    dialog->setObjectName(QStringLiteral("receivedFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> folder = co_await choosing;
    if (!self)
        co_return;
    m_busy = false;
    if (!folder)
        co_return;
    auto saving = ReceivedInvoiceFiles::saveAttachments(m_file.attachments, *folder);
    const QStringList written = co_await saving;
    if (!self)
        co_return;
    // The list holds what was written, so its length shows whether all went well: 2 of 3 gives the
    // second message with count 2, and a complete failure gives it with 0.
    if (written.size() == qsizetype(m_file.attachments.size()))
        say(m_translator.tr("Attached documents saved: {count}.", {{QStringLiteral("count"), int(written.size())}}));
    else
        say(m_translator.tr("Some attached documents could not be saved. Saved: {count}.",
                            {{QStringLiteral("count"), int(written.size())}}));
}

void ReceivedInvoiceView::copyPaymentDetails()
{
    const ReceivedTexts texts = textsOf(m_translator);
    // The format takes its locale from the texts, so that wording and formatting follow the same
    // language.
    LocaleFormat format(texts.localeTag());
    const std::string details = texts.paymentDetails(*m_file.invoice, format);
    QGuiApplication::clipboard()->setText(QString::fromStdString(details));
    say(m_translator.tr("Payment details copied."));
}

} // namespace fennick
