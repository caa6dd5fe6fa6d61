#include "DocumentFiles.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "Workspace.h"
#include "core/DocumentJson.h"
#include "core/JsonText.h"
#include "core/Money.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace fennick {

namespace {
using Problem = DocumentFiles::Opening::Problem;

// The picture formats a logo may come in, told by their first bytes.
bool isImage(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff") ||
           (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP");
}

QString reasonText(Problem problem)
{
    switch (problem) {
    case Problem::missing:
        return QStringLiteral("it is not there.");
    case Problem::notRegular:
        return QStringLiteral("it is not a regular file.");
    case Problem::tooLarge:
        return QStringLiteral("it is larger than a document file can be (8 MB).");
    case Problem::unreadable:
        return QStringLiteral("it could not be read.");
    case Problem::empty:
        return QStringLiteral("it is empty.");
    case Problem::image:
        return QStringLiteral("it is a picture, not a document.");
    case Problem::notDocument:
    case Problem::none:
        break;
    }
    return QStringLiteral("it is not a document file.");
}

// A document file: UTF-8 JSON text of one object that holds at least one key
// of the stored form, so that some other JSON file never replaces the
// document on screen with an empty one.
std::optional<Json> documentObject(const QByteArray &bytes)
{
    // Decoding serves only as a UTF-8 check; the parser below gets the original bytes. Stateless
    // makes a character cut off at the end of the file an error instead of a remainder kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    auto parsed = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    // The keys come from writing a default document, so they follow documentToJson without a
    // second list to maintain. They are built once, on the first call. One shared top-level key is
    // enough to pass; {} has none and is refused.
    static const Json known = documentToJson(InvoiceDocument{});
    for (const auto &[key, value] : known.items()) {
        if (parsed->contains(key))
            return parsed;
    }
    return std::nullopt;
}

} // namespace

DocumentFiles::DocumentFiles(Workspace &workspace) : m_workspace(workspace), m_worker(new QThreadPool)
{
    // A single thread runs the jobs in the order they were queued, so a read started after a write
    // of the same file sees the finished write.
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(-1);
}

DocumentFiles::~DocumentFiles()
{
    // A read stuck on a file system that stopped answering must not hold the
    // program's end. What was started gets a few seconds (a write is atomic:
    // cut off, it leaves the old file); then the worker is left to the
    // system, which ends it with the process.
    if (!m_worker->waitForDone(exitWaitMs))
        static_cast<void>(m_worker.release());
}

QCoro::Task<DocumentFiles::Opening> DocumentFiles::openFile(QString path)
{
    struct Read
    {
        Problem problem = Problem::none;
        std::optional<Json> object;
    };
    QPointer<Workspace> self(&m_workspace);
    auto reading = QtConcurrent::run(m_worker.get(), [path]() -> Read {
        const RegularFile file = RegularFile::read(path, maxDocumentBytes);
        switch (file.outcome) {
        case RegularFile::Outcome::read:
            break;
        case RegularFile::Outcome::missing:
            return {Problem::missing, {}};
        case RegularFile::Outcome::notRegular:
            return {Problem::notRegular, {}};
        case RegularFile::Outcome::tooLarge:
            return {Problem::tooLarge, {}};
        case RegularFile::Outcome::unreadable:
        case RegularFile::Outcome::changing:
            return {Problem::unreadable, {}};
        }
        if (file.bytes.trimmed().isEmpty())
            return {Problem::empty, {}};
        if (isImage(file.bytes))
            return {Problem::image, {}};
        std::optional<Json> object = documentObject(file.bytes);
        return {object ? Problem::none : Problem::notDocument, std::move(object)};
    });
    const Read read = co_await reading;
    Opening opening{read.problem};
    if (!self)
        co_return opening;
    if (!read.object) {
        m_workspace.reportUnreadableFile(reasonText(read.problem));
        co_return opening;
    }
    if (const auto items = read.object->find("items"); items != read.object->end() && items->is_array()) {
        const auto rows = std::count_if(items->begin(), items->end(), [](const Json &row) { return row.is_object(); });
        if (rows > std::ptrdiff_t(maxItems))
            opening.rowsInFile = int(rows);
    }
    m_workspace.openDocument(m_workspace.profile().fromJson(*read.object, m_workspace.clock()), opening.rowsInFile);
    co_return opening;
}

QCoro::Task<bool> DocumentFiles::saveFile(QString path)
{
    // The same text the draft file gets.
    const QByteArray bytes = QByteArray::fromStdString(toJsonText(documentToJson(m_workspace.document())));
    // The text was made before the job starts, so edits made during the write do not get into the
    // file.
    auto writing = QtConcurrent::run(m_worker.get(), [path, bytes] { return AtomicFile::write(path, bytes).ok; });
    co_return co_await writing;
}

QCoro::Task<bool> DocumentFiles::backUp(QString path)
{
    BackupArchive::Contents contents;
    contents.createdAt = localIsoTimestamp(LocalDateTime::fromTimePoint(m_workspace.clock().now()));
    contents.draftText = toJsonText(documentToJson(m_workspace.document()));
    contents.historyText = m_workspace.historyText();
    const auto &history = m_workspace.history();
    const InvoiceDocument &draft = m_workspace.document();
    const bool draftListed = std::any_of(history.begin(), history.end(), [&](const HistoryEntry &entry) {
        return entry.data == normalisedCopy(draft, m_workspace.clock());
    });
    const int documents = int(history.size()) + (draftListed ? 0 : 1);
    const std::string program =
        m_workspace.profile().displayName + " " + QCoreApplication::applicationVersion().toStdString();
    QPointer<Workspace> self(&m_workspace);
    auto copying = m_workspace.registerCopy();
    const std::optional<QByteArray> registerBytes = co_await copying;
    if (!self)
        co_return false;
    if (registerBytes)
        contents.registerBytes = registerBytes->toStdString();
    auto writing = QtConcurrent::run(m_worker.get(), [path, contents, program, documents] {
        try {
            const std::string zip = BackupArchive::pack(contents, program, documents);
            return AtomicFile::write(path, QByteArray::fromStdString(zip)).ok;
        } catch (const std::exception &error) {
            qWarning("fennick: the backup could not be made: %s", error.what());
            return false;
        }
    });
    co_return co_await writing;
}

QCoro::Task<DocumentFiles::BackupReading> DocumentFiles::readBackup(QString path)
{
    QPointer<Workspace> self(&m_workspace);
    // Everything, down to the last entry, is read on the worker: a backup of
    // many small entries never holds the window.
    auto reading = QtConcurrent::run(
        m_worker.get(), [path, profile = m_workspace.profile(), &clock = m_workspace.clock()]() -> BackupReading {
            BackupReading result;
            const RegularFile file = RegularFile::read(path, maxBackupBytes);
            if (!file.ok()) {
                result.problem = file.outcome == RegularFile::Outcome::tooLarge ? BackupArchive::Problem::tooLarge
                                                                                : BackupArchive::Problem::damaged;
                return result;
            }
            BackupArchive::Reading unpacked =
                BackupArchive::unpack(std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())));
            if (unpacked.problem == BackupArchive::Problem::unavailable)
                qWarning("fennick: backups cannot be read: %s", unpacked.detail.c_str());
            result.problem = unpacked.problem;
            if (!unpacked.contents)
                return result;
            readBackupDocuments(*unpacked.contents, profile, clock, result);
            return result;
        });
    BackupReading result = co_await reading;
    if (!self)
        co_return BackupReading{result.problem, {}, {}, {}, 0};
    co_return result;
}

void DocumentFiles::readBackupDocuments(BackupArchive::Contents &contents, const DocumentProfile &profile,
                                        const Clock &clock, BackupReading &result)
{
    result.createdAt = QString::fromStdString(contents.createdAt);
    if (contents.registerBytes)
        result.registerBytes = QByteArray::fromStdString(*std::exchange(contents.registerBytes, std::nullopt));
    // A saved list holds its newest entries first and never more than its
    // limit, as the start-up reads it: entries past that are not read.
    const auto history = parseJsonText(contents.historyText);
    const std::size_t limit = std::size_t(std::max(profile.historyLimit, 0));
    for (const Json &element : *history) {
        if (result.documents.size() == limit) {
            ++result.notRead;
            continue;
        }
        if (auto entry = historyEntryFromJson(element, clock))
            result.documents.push_back(std::move(*entry));
    }
    // A draft that was never saved to the list is a document of its own; it
    // joins the list under an id made from the backup's time, so restoring
    // the same backup twice adds it once.
    if (contents.draftText) {
        InvoiceDocument draft = profile.fromJson(*parseJsonText(*contents.draftText), clock);
        const bool listed = std::any_of(result.documents.begin(), result.documents.end(),
                                        [&](const HistoryEntry &entry) { return entry.data == draft; });
        if (!listed) {
            const LocalDateTime at =
                parseIsoTimestamp(contents.createdAt).value_or(LocalDateTime::fromTimePoint(clock.now()));
            auto micros = at.unixMicroseconds();
            const auto taken = [&](const std::string &id) {
                return std::any_of(result.documents.begin(), result.documents.end(),
                                   [&](const HistoryEntry &entry) { return entry.id == id; });
            };
            while (taken(profile.noun + "-" + std::to_string(micros)))
                ++micros; // a save in the same microsecond as the backup
            const double total = computeTotals(draft).total;
            result.documents.push_back(
                HistoryEntry{profile.noun + "-" + std::to_string(micros), at, total, std::move(draft)});
        }
    }
}

RestorePlan DocumentFiles::planRestore(const std::vector<HistoryEntry> &documents) const
{
    // The plan describes the saved list at the time of this call, so it is out of date once that
    // list changes.
    return RestorePlan::make(m_workspace.history(), documents, m_workspace.profile().historyLimit);
}

QCoro::Task<bool> DocumentFiles::restore(std::vector<HistoryEntry> documents, std::optional<QByteArray> registerBytes)
{
    QPointer<Workspace> self(&m_workspace);
    // Every document of the backup reaches the register, also those the
    // saved list has no room for.
    auto merging = m_workspace.mergeIntoRegister(std::move(registerBytes), documents);
    co_await merging;
    if (!self)
        co_return false;
    auto restoring = m_workspace.addRestoredEntries(std::move(documents));
    co_return co_await restoring;
}

} // namespace fennick
