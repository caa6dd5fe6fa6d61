#include "RasterBridge.h"

#include "PdfOpenError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <map>
#include <memory>
#include <variant>

namespace fennick {

namespace {
constexpr int maxPages = 60;

// The PDFium side: touched only from the worker thread.
struct OpenDocument
{
    std::unique_ptr<QBuffer> buffer; // must outlive the document
    std::unique_ptr<QPdfDocument> pdf;
};

class Worker
{
public:
    static Worker &instance()
    {
        static Worker worker;
        return worker;
    }
    QThreadPool *pool() { return &m_pool; }
    std::map<quint64, OpenDocument> documents; // worker thread only
    quint64 nextId = 1;                        // worker thread only

private:
    Worker()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1); // the same thread for every call of the run
        // Documents still open when the program ends are closed on the worker
        // while the application is being destroyed: left to this object's own
        // destruction at exit they would be closed on the main thread after
        // QtPdf's lock is gone, which throws and aborts the process.
        qAddPostRoutine(&Worker::closeAll);
    }
    static void closeAll()
    {
        Worker &worker = instance();
        QtConcurrent::run(&worker.m_pool, [&worker] { worker.documents.clear(); }).waitForFinished();
    }
    QThreadPool m_pool;
};

using OpenResult = std::variant<RasterDocument, std::string>;
using RenderResult = std::variant<QByteArray, std::string>;
} // namespace

QCoro::Task<RasterDocument> openPdf(QByteArray bytes, qint64 maxBytes)
{
    if (bytes.isEmpty())
        throw PdfOpenError("The PDF file is empty.");
    if (bytes.size() > maxBytes)
        throw PdfOpenError("Choose a PDF smaller than " + std::to_string(maxBytes / 1048576) + " MB.");
    if (bytes.size() < 5 || !bytes.startsWith("%PDF-"))
        throw PdfOpenError("This file is not a PDF.");
    auto opening = QtConcurrent::run(Worker::instance().pool(), [bytes]() -> OpenResult {
        Worker &worker = Worker::instance();
        OpenDocument open;
        open.buffer = std::make_unique<QBuffer>();
        open.buffer->setData(bytes);
        open.buffer->open(QIODevice::ReadOnly);
        open.pdf = std::make_unique<QPdfDocument>();
        open.pdf->load(open.buffer.get());
        // A zero-page file loads with status Error and no error code: count pages first.
        const int pages = open.pdf->pageCount();
        if (open.pdf->error() != QPdfDocument::Error::None ||
            (open.pdf->status() != QPdfDocument::Status::Ready && pages > 0))
            return std::string("This PDF could not be opened. It may be damaged or need a password.");
        if (pages == 0)
            return std::string("No pages were found in this PDF.");
        if (pages > maxPages)
            return "This PDF has " + std::to_string(pages) + " pages. Up to " + std::to_string(maxPages) +
                   " pages are supported.";
        RasterDocument doc;
        for (int i = 0; i < pages; ++i)
            doc.pageSizes.push_back(open.pdf->pagePointSize(i));
        doc.id = worker.nextId++;
        worker.documents.emplace(doc.id, std::move(open));
        return doc;
    });
    OpenResult result = co_await opening;
    if (auto *error = std::get_if<std::string>(&result))
        throw PdfOpenError(*error);
    co_return std::get<RasterDocument>(std::move(result));
}

QCoro::Task<QByteArray> renderPageRgba(RasterDocument doc, int index, int widthPx, int heightPx)
{
    const std::string failure = "Page " + std::to_string(index + 1) + " could not be drawn.";
    if (*doc.closed || index < 0 || index >= doc.pageCount() || widthPx < 1 || heightPx < 1)
        throw PdfOpenError(failure);
    const quint64 id = doc.id;
    auto rendering = QtConcurrent::run(Worker::instance().pool(), [id, index, widthPx, heightPx]() -> RenderResult {
        Worker &worker = Worker::instance();
        const auto found = worker.documents.find(id);
        if (found == worker.documents.end())
            return std::string();
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        const QImage page = found->second.pdf->render(index, QSize(widthPx, heightPx), options);
        if (page.isNull())
            return std::string();
        // QtPdf draws on a transparent background: put it on white paper.
        QImage rgba(widthPx, heightPx, QImage::Format_RGBA8888);
        rgba.fill(Qt::white);
        QPainter painter(&rgba);
        painter.drawImage(QRect(0, 0, widthPx, heightPx), page);
        painter.end();
        QByteArray bytes(qsizetype(widthPx) * heightPx * 4, Qt::Uninitialized);
        for (int y = 0; y < heightPx; ++y)
            memcpy(bytes.data() + qsizetype(y) * widthPx * 4, rgba.constScanLine(y), size_t(widthPx) * 4);
        return bytes;
    });
    RenderResult result = co_await rendering;
    if (std::holds_alternative<std::string>(result))
        throw PdfOpenError(failure);
    co_return std::get<QByteArray>(std::move(result));
}

QCoro::Task<> closePdf(RasterDocument doc)
{
    if (*doc.closed)
        co_return;
    *doc.closed = true;
    const quint64 id = doc.id;
    auto closing = QtConcurrent::run(Worker::instance().pool(), [id] { Worker::instance().documents.erase(id); });
    co_await closing;
}

} // namespace fennick
