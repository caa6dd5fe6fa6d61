/*
 * Reads received e-invoices, composes their page and writes out their attachments, doing the slow
 * part on a pool thread while the calling coroutine waits. Bytes go from RegularFile to the
 * parser, and a refusal comes back as a problem value in the result, not as an exception.
 * Composing does throw: the worker catches the failure as text and the coroutine throws it again
 * as ComposeError. Attachment names are first made harmless and then made unique within the
 * folder. Nothing is kept between calls, so they need no order among themselves.
 */
#include "ReceivedInvoiceFiles.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "pdf/ComposeError.h"
#include "pdf/ReceivedInvoicePage.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>

namespace fennick {

bool ReceivedInvoiceFiles::isReceivedInvoicePath(const QString &path)
{
    return path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

QCoro::Task<ReceivedFile> ReceivedInvoiceFiles::read(QString path)
{
    auto reading = QtConcurrent::run([path] {
        const RegularFile read = RegularFile::read(path, qint64(maxReceivedFileBytes));
        if (read.ok())
            return readReceivedFile(std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())));
        ReceivedFile file;
        // Only the size limit has a problem of its own. A file that is missing, not regular or
        // still changing is reported as unreadable.
        file.problem = read.outcome == RegularFile::Outcome::tooLarge ? ReceivedFileProblem::tooLarge
                                                                      : ReceivedFileProblem::unreadable;
        return file;
    });
    co_return co_await reading;
}

QCoro::Task<Composition> ReceivedInvoiceFiles::compose(ReceivedFile file, FontSet fonts, ReceivedTexts texts,
                                                       ComposePurpose purpose)
{
    struct Outcome
    {
        Composition composition;
        std::string error;
    };
    auto composing = QtConcurrent::run([file = std::move(file), fonts, texts, purpose] {
        Outcome outcome;
        try {
            outcome.composition = composeReceivedInvoice(file, fonts, texts, Clock::system(), purpose);
        } catch (const std::exception &e) {
            outcome.error = e.what();
        }
        return outcome;
    });
    Outcome outcome = co_await composing;
    // An empty error text means the composition succeeded, so `outcome.composition` is read only
    // past this test.
    if (!outcome.error.empty())
        throw ComposeError(outcome.error);
    co_return std::move(outcome.composition);
}

QString ReceivedInvoiceFiles::safeFileName(const std::string &name, int index)
{
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    // The last part of any path, in either separator.
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    // "a/b\c.pdf" gives "c.pdf". Without a separator `slash` is -1, so the cut starts at 0 and
    // keeps the whole name.
    text = text.mid(slash + 1);
    QString safe;
    for (const QChar c : text) {
        // Characters no file system or shell should get from outside.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            QStringLiteral(":*?\"<>|").contains(c))
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    safe = safe.trimmed();
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    // A name of 130 characters keeps its first 60 and its last 60, so the suffix at the end
    // survives the cut.
    if (safe.size() > 120)
        safe = safe.left(60) + safe.right(60);
    // Names such as ".." or a lone space have nothing left by now.
    if (safe.isEmpty())
        safe = QStringLiteral("attachment %1").arg(index);
    return safe;
}

QCoro::Task<QStringList> ReceivedInvoiceFiles::saveAttachments(std::vector<ReceivedAttachment> attachments,
                                                               QString folder)
{
    auto saving = QtConcurrent::run([attachments = std::move(attachments), folder] {
        QStringList written;
        const QDir dir(folder);
        int index = 0;
        for (const ReceivedAttachment &attachment : attachments) {
            // Counted before the empty ones are skipped, so the number is the attachment's place
            // in the invoice: the second is "attachment 2" even when the first had no content.
            ++index;
            if (attachment.content.empty())
                continue;
            const QString name = safeFileName(attachment.fileName, index);
            const QFileInfo base(name);
            // Only the last suffix is split off: a second "data.tar.gz" becomes "data.tar (2).gz",
            // a third "data.tar (3).gz".
            const QString stem = base.completeBaseName().isEmpty() ? name : base.completeBaseName();
            const QString suffix = base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix();
            QString target = name;
            for (int copy = 2; dir.exists(target) || written.contains(target); ++copy)
                target = QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(suffix);
            const QByteArray bytes(attachment.content.data(), qsizetype(attachment.content.size()));
            if (AtomicFile::write(dir.filePath(target), bytes).ok)
                written << target;
        }
        return written;
    });
    co_return co_await saving;
}

} // namespace fennick
