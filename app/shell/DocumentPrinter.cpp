/*
 * Carries one print through a chain of coroutine steps: compose the PDF, measure its pages, ask
 * with the print dialog, then start one of two kinds of job. print() is the outer guard that holds
 * m_printing for the whole chain and then emits finished(), while printWhole() does the work and
 * reports by message. The object or its screen may be gone after a wait, so QPointers are checked
 * before members are used again. Workers hold their own references to the QPrinter and the PDF
 * bytes.
 */
#include "DocumentPrinter.h"

#include "CupsPrintJob.h"
#include "RasterPrintJob.h"
#include "kit/FileDialogRun.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "pdf/PdfFileName.h"
#include "workspace/Workspace.h"

#include <QCoro/QCoroFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace fennick {

DocumentPrinter::DocumentPrinter(Workspace &workspace, Translator &translator, TransientMessageBar *messages,
                                 QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_messages(messages)
{}

QCoro::Task<> DocumentPrinter::print(QWidget *screen)
{
    // A second call during a print returns at once and emits no finished() of its own.
    if (m_printing)
        co_return;
    QPointer<DocumentPrinter> self(this);
    m_printing = true;
    auto printing = printWhole(screen);
    co_await printing;
    if (!self)
        co_return;
    // Cleared before the signal, so that a slot which calls print() again is not turned away.
    m_printing = false;
    Q_EMIT finished();
}

QCoro::Task<> DocumentPrinter::printWhole(QWidget *screen)
{
    QPointer<DocumentPrinter> self(this);
    QPointer<QWidget> shown(screen);
    const auto say = [this](const QString &text) { m_messages->showMessage(text); };
    QByteArray pdf;
    try {
        auto composing = m_workspace.composeCurrentPdf(ComposePurpose::exportFile);
        pdf = co_await composing;
    } catch (const std::exception &) {
        if (self)
            say(m_translator.tr("The document could not be printed."));
        co_return;
    }
    if (!self || !shown)
        co_return;
    auto measuring = QtConcurrent::run([pdf] { return RasterPrintJob::pageSizes(pdf); });
    const std::vector<QSizeF> sizes = co_await measuring;
    if (!self || !shown)
        co_return;
    // sizes.front() below needs at least one page, so an empty list ends here as a failure.
    if (sizes.empty()) {
        say(m_translator.tr("The document could not be printed."));
        co_return;
    }
    QString title = QString::fromStdString(pdfFileName(m_workspace.document()));
    if (title.endsWith(QStringLiteral(".pdf")))
        title.chop(4);

    // Owned here, not by the dialog: the job outlives it, and a worker may be
    // painting on it while this waits.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setFullPage(true);
    // The first page decides the paper the dialog starts with. FuzzyMatch lets a size that is
    // slightly off still count as the standard one: 595.3 x 841.9 points is taken as A4.
    printer->setPageSize(QPageSize(sizes.front(), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    auto *dialog = new QPrintDialog(printer.get(), shown->window());
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setMinMax(1, int(sizes.size()));
    dialog->setFromTo(1, int(sizes.size()));
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;

    // The accepted dialog has left its choices in the printer, which is why the jobs get the
    // printer and not the dialog.
    if (CupsPrintJob::takes(*printer)) {
        auto submitting =
            QtConcurrent::run([printer, pdf, title] { return CupsPrintJob::submit(*printer, pdf, title); });
        // The optional holds the error text, so an empty one means success. The detail goes to the
        // log, the user gets a general message.
        const std::optional<QString> error = co_await submitting;
        if (!self)
            co_return;
        if (error)
            qWarning("Printing: %s", qPrintable(*error));
        say(error ? m_translator.tr("The document could not be printed.") : m_translator.tr("Sent to the printer."));
        co_return;
    }

    // The dialog counts pages from 1, the job from 0 with both ends included: pages 2 to 4 give
    // first 1, last 3 and three progress steps. An end page below the start counts as the start,
    // so from 5 to 0 prints index 4 alone. Without a range, three pages give 0 to 2.
    const bool range = printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0;
    const int first = range ? printer->fromPage() - 1 : 0;
    const int last = range ? std::max(printer->toPage(), printer->fromPage()) - 1 : int(sizes.size()) - 1;
    // QFuture<void> carries no result, so the worker leaves its success in this shared flag.
    auto outcome = std::make_shared<std::atomic<bool>>(false);
    QFuture<void> job = QtConcurrent::run([printer, pdf, first, last, outcome](QPromise<void> &promise) {
        promise.setProgressRange(0, last - first + 1);
        *outcome = RasterPrintJob::run(
            *printer, pdf, first, last, [&promise](int done) { promise.setProgressValue(done); },
            [&promise] { return promise.isCanceled(); });
    });
    // Shown only when the job takes a while; Cancel stops it at the next band.
    auto *progress = new QProgressDialog(m_translator.tr("Printing\u2026"), m_translator.tr("Cancel"), 0,
                                         last - first + 1, shown ? shown->window() : nullptr);
    progress->setObjectName(QStringLiteral("printProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    // With auto close or reset the dialog would vanish on reaching its maximum, although the job
    // may still be finishing.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    auto *watcher = new QFutureWatcher<void>(progress);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, progress, &QProgressDialog::setValue);
    connect(progress, &QProgressDialog::canceled, watcher, [job]() mutable { job.cancel(); });
    watcher->setFuture(job);
    co_await job;
    const bool cancelled = job.isCanceled();
    progress->deleteLater();
    if (!self)
        co_return;
    // Success is tested first: if Cancel comes too late and run() still returned true, the message
    // is "Printed."
    say(*outcome    ? m_translator.tr("Printed.")
        : cancelled ? m_translator.tr("Printing cancelled.")
                    : m_translator.tr("The document could not be printed."));
}

} // namespace fennick
