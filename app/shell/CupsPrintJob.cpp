/*
 * Turns a QPrinter's settings into CUPS job options and streams a finished PDF to the queue.
 * takes() tells whether the printer names a queue at all; submit() then collects the options,
 * creates the job, sends the document and closes it. Those calls depend on each other in that
 * order, and a failure at any of them ends the submission with CUPS's error text.
 */
#include "CupsPrintJob.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <cups/cups.h>

#include <memory>

namespace fennick {

namespace {
// Where Qt's CUPS dialog leaves its job options (pages per sheet, page set,
// the queue's own options): name and value, one after the other.
constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Owns the option array that CUPS allocates. Copying is off because two owners would free the same
// list.
struct Options
{
    int count = 0;
    cups_option_t *list = nullptr;
    Options() = default;
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cupsFreeOptions(count, list); }
    void set(const QString &name, const QString &value)
    {
        // cupsAddOption may move the list and returns the new count, so both are updated together.
        // It copies the strings, which lets the temporary UTF-8 buffers go, and a name already
        // present gets the new value.
        count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &list);
    }
    bool has(const char *name) const { return cupsGetOption(name, count, list) != nullptr; }
};

const char *sides(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone:
        return "one-sided";
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    case QPrinter::DuplexAuto:
        break;
    }
    return nullptr; // the queue's default
}
} // namespace

bool CupsPrintJob::takes(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

std::optional<QString> CupsPrintJob::submit(const QPrinter &printer, const QByteArray &pdf, const QString &title)
{
    Options options;
    const QStringList chosen = printer.printEngine()->property(cupsOptionsKey).toStringList();
    // The bound i + 1 drops a last name that has no value. These go in first, so the copies, page
    // range and sides set below replace entries of the same name, while media and scaling are
    // added only if absent.
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.set(chosen[i], chosen[i + 1]);
    if (printer.copyCount() > 1) {
        options.set(QStringLiteral("copies"), QString::number(printer.copyCount()));
        options.set(QStringLiteral("multiple-document-handling"),
                    printer.collateCopies() ? QStringLiteral("separate-documents-collated-copies")
                                            : QStringLiteral("separate-documents-uncollated-copies"));
    }
    // A range whose end lies before its start shrinks to the first page: from 2 to 5 gives "2-5",
    // from 3 to 0 gives "3-3".
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        options.set(
            QStringLiteral("page-ranges"),
            QStringLiteral("%1-%2").arg(printer.fromPage()).arg(std::max(printer.fromPage(), printer.toPage())));
    const char *side = sides(printer.duplex());
    if (side)
        options.set(QStringLiteral("sides"), QString::fromLatin1(side));
    const QString media = printer.pageLayout().pageSize().key();
    // Paper may already be named under either key, and a second choice could contradict it.
    if (!media.isEmpty() && !options.has("media") && !options.has("PageSize"))
        options.set(QStringLiteral("media"), media);
    // The page's own size, unscaled, unless the dialog's options say how to fit.
    if (!options.has("print-scaling") && !options.has("fit-to-page") && !options.has("fitplot") &&
        !options.has("scaling"))
        options.set(QStringLiteral("print-scaling"), QStringLiteral("none"));

    // Kept in locals because the pointers taken from them are used by several calls below.
    const QByteArray queue = printer.printerName().toUtf8();
    const QByteArray name = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), name.constData(), options.count, options.list);
    if (job <= 0)
        return QString::fromUtf8(cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, name.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The text is copied before cancelling, since that call sets a last error of its own.
        // Cancelling keeps a job without a document from staying in the queue.
        const QString error = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return error;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        // The open document request is ended first, then the error is read, and only then is the
        // job cancelled.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        const QString error = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return error;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
        return QString::fromUtf8(cupsLastErrorString());
    // Success means that CUPS has accepted the whole document, not that it has been printed.
    return std::nullopt;
}

} // namespace fennick
