#include "DocumentFiles.h"

#include "AtomicFile.h"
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

namespace fennick {

namespace {
// Up to `limit` bytes of the file, or nothing when it is missing, unreadable
// or larger.
std::optional<QByteArray> readLimited(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit, in case the file is not what size() said.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A document file: UTF-8 JSON text of one object that holds at least one key
// of the stored form, so that some other JSON file never replaces the
// document on screen with an empty one.
std::optional<Json> documentObject(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    auto parsed = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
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
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(-1);
}

DocumentFiles::~DocumentFiles()
{
    m_worker->waitForDone();
}

QCoro::Task<bool> DocumentFiles::openFile(QString path)
{
    QPointer<Workspace> self(&m_workspace);
    auto reading = QtConcurrent::run(m_worker.get(), [path]() -> std::optional<Json> {
        const auto bytes = readLimited(path, maxDocumentBytes);
        return bytes ? documentObject(*bytes) : std::nullopt;
    });
    const std::optional<Json> object = co_await reading;
    if (!self)
        co_return false;
    if (!object) {
        m_workspace.reportUnreadableFile();
        co_return false;
    }
    m_workspace.openDocument(m_workspace.profile().fromJson(*object, m_workspace.clock()));
    co_return true;
}

QCoro::Task<bool> DocumentFiles::saveFile(QString path)
{
    // The same text the draft file gets.
    const QByteArray bytes = QByteArray::fromStdString(toJsonText(documentToJson(m_workspace.document())));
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
    auto reading = QtConcurrent::run(m_worker.get(), [path] {
        const auto bytes = readLimited(path, maxBackupBytes);
        if (!bytes) {
            BackupArchive::Reading refused;
            refused.problem = QFile::exists(path) ? BackupArchive::Problem::tooLarge : BackupArchive::Problem::damaged;
            return refused;
        }
        BackupArchive::Reading unpacked =
            BackupArchive::unpack(std::string_view(bytes->constData(), std::size_t(bytes->size())));
        if (unpacked.problem == BackupArchive::Problem::unavailable)
            qWarning("fennick: backups cannot be read: %s", unpacked.detail.c_str());
        return unpacked;
    });
    const BackupArchive::Reading unpacked = co_await reading;
    BackupReading result;
    result.problem = unpacked.problem;
    if (!self || !unpacked.contents)
        co_return result;

    const Clock &clock = m_workspace.clock();
    const DocumentProfile &profile = m_workspace.profile();
    result.createdAt = QString::fromStdString(unpacked.contents->createdAt);
    if (unpacked.contents->registerBytes)
        result.registerBytes = QByteArray::fromStdString(*unpacked.contents->registerBytes);
    const auto history = parseJsonText(unpacked.contents->historyText);
    for (const Json &element : *history) {
        if (auto entry = historyEntryFromJson(element, clock))
            result.documents.push_back(std::move(*entry));
    }
    // A draft that was never saved to the list is a document of its own; it
    // joins the list under an id made from the backup's time, so restoring
    // the same backup twice adds it once.
    if (unpacked.contents->draftText) {
        InvoiceDocument draft = profile.fromJson(*parseJsonText(*unpacked.contents->draftText), clock);
        const bool listed = std::any_of(result.documents.begin(), result.documents.end(),
                                        [&](const HistoryEntry &entry) { return entry.data == draft; });
        if (!listed) {
            const LocalDateTime at =
                parseIsoTimestamp(unpacked.contents->createdAt).value_or(LocalDateTime::fromTimePoint(clock.now()));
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
    co_return result;
}

RestorePlan DocumentFiles::planRestore(const std::vector<HistoryEntry> &documents) const
{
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
