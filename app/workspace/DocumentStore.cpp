/*
 * Reads, writes, sets aside and removes the store's text files on a pool of one thread. The public
 * methods check the name and work out the path on the calling thread, then hand copies of both to
 * a task and wait for its result. Writing and removing report a failure as a StoreError, while
 * reading and setting aside give back an empty value. A write goes to a temporary file first and
 * then replaces the target, so a reader finds either the old text or the new one.
 */
#include "DocumentStore.h"

#include "RegularFile.h"
#include "StoreError.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fennick {

using Outcome = DocumentStore::Outcome;

namespace {
#ifndef _WIN32
// Reads errno, so it has to be called right after the call that failed, before another one can
// overwrite the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

// Replaces `target` with `source` in one step.
bool replaceFile(const QString &source, const QString &target, QString &error)
{
#ifdef _WIN32
    // Without the replace flag the move fails as soon as the target exists, which is the normal
    // case for a saved file. Write-through makes the call return only once the move is on the
    // disk.
    if (!MoveFileExW(reinterpret_cast<LPCWSTR>(source.utf16()), reinterpret_cast<LPCWSTR>(target.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = QStringLiteral("cannot replace %1 (error %2)").arg(target).arg(GetLastError());
        return false;
    }
#else
    // rename swaps the name in one step only within one file system. Both callers keep source and
    // target in the same folder.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        error = systemError();
        return false;
    }
    // Make the rename itself survive a power cut.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    return true;
}

// The order matters: the bytes must be on the disk before the rename, or a power cut could leave
// the target's name on an incomplete file. A failure before the rename leaves the old target
// untouched, and a leftover temporary file is truncated by the next write to the same path.
Outcome writeFile(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {false, file.errorString()};
    // A short write counts as a failure too. flush() only hands Qt's buffer to the system; the
    // call after it forces the data to the disk.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {false, file.errorString()};
#ifdef _WIN32
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))))
        return {false, QStringLiteral("cannot flush %1").arg(temporary)};
#else
    if (::fsync(file.handle()) != 0)
        return {false, systemError()};
#endif
    // Closed before the move, as Windows does not normally let an open file be renamed.
    file.close();
    QString error;
    if (!replaceFile(temporary, path, error))
        return {false, error};
    return {};
}
} // namespace

DocumentStore::DocumentStore(const QString &folderName) : m_folderName(folderName), m_worker(new QThreadPool)
{
    if (!isValidName(folderName))
        throw std::invalid_argument("name");
    // With one thread, queued tasks run one after the other in the order they were queued. Two
    // threads could write to the same temporary file at once.
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(-1);
}

DocumentStore::~DocumentStore()
{
    // Writes still queued are finished before the store goes away.
    m_worker->waitForDone();
}

// The name becomes part of a file path, so it can hold no separator and no "..", and it must start
// with a lower-case letter or a digit. "current" and "a.b-1" pass; "-a", "a..b", "A" and an empty
// name do not.
bool DocumentStore::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.contains(QStringLiteral("..")))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!alnum && (i == 0 || (c != u'.' && c != u'_' && c != u'-')))
            return false;
    }
    return true;
}

QString DocumentStore::folderPath()
{
    // The flag is separate from the path so that an empty result is remembered too. Nothing locks
    // these members, which is why the tasks receive the folder as a copy instead of calling this
    // method.
    if (!m_resolved) {
        m_folderPath = folderFor(m_folderName);
        m_resolved = true;
    }
    return m_folderPath;
}

QString DocumentStore::folderFor(const QString &folderName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(folderName);
}

// A bad name throws, while a system without an application-data folder gives an empty path;
// callers have to handle both.
QString DocumentStore::filePath(const QString &name)
{
    if (!isValidName(name))
        throw std::invalid_argument("name");
    const QString folder = folderPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name + QStringLiteral(".json"));
}

// A missing file and an unreadable one both give nullopt here; readStoredText() tells them apart.
QCoro::Task<std::optional<QString>> DocumentStore::readText(QString name)
{
    auto reading = readStoredText(name);
    const StoredText stored = co_await reading;
    co_return stored.text;
}

QCoro::Task<DocumentStore::StoredText> DocumentStore::readStoredText(QString name)
{
    QString path;
    try {
        path = filePath(name);
    } catch (const std::invalid_argument &) {
        co_return StoredText{};
    }
    if (path.isEmpty())
        co_return StoredText{};
    const QString folder = folderPath();
    // Futures are named rather than temporaries of the co_await expression:
    // g++ 12 destroys such temporaries twice.
    auto reading = QtConcurrent::run(m_worker.get(), [folder, path]() -> StoredText {
        QDir().mkpath(folder);
        // Never blocks: a FIFO or device put in the file's place is refused,
        // not waited on, and the store stays free for the writes.
        const RegularFile file = RegularFile::read(path, maxFileBytes);
        if (file.outcome == RegularFile::Outcome::missing)
            return {};
        // The second member says that something is there but gave no text, unlike the missing file
        // above. The third narrows this to something other than a regular file.
        if (!file.ok())
            return {std::nullopt, true, file.outcome == RegularFile::Outcome::notRegular};
        // Stateless makes a character cut off at the end of the file an error, instead of being
        // kept for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(file.bytes);
        // The decoder puts replacement characters where bytes are invalid, so without this check
        // altered text would pass for the stored one.
        if (decoder.hasError())
            return {std::nullopt, true};
        return {std::move(text), false};
    });
    co_return co_await reading;
}

QCoro::Task<bool> DocumentStore::canWrite()
{
    const QString folder = folderPath();
    if (folder.isEmpty())
        co_return false;
    auto probing = QtConcurrent::run(m_worker.get(), [folder] {
        if (!QDir().mkpath(folder))
            return false;
        // Room for a draft of the largest size the store writes is not
        // asked for; a disk that cannot take one small file is full.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-check-XXXXXX.tmp")));
        // The flush makes the system take the bytes, so a full disk shows here and not later. The
        // free space is asked for only when the probe was written, and the probe file is deleted
        // when it goes out of scope.
        return probe.open() && probe.write(QByteArray(4096, ' ')) == 4096 && probe.flush() &&
               QStorageInfo(folder).bytesAvailable() >= minFreeBytes;
    });
    co_return co_await probing;
}

QCoro::Task<std::optional<QString>> DocumentStore::keepAside(QString name, QString date, bool move)
{
    QString path;
    try {
        path = filePath(name);
    } catch (const std::invalid_argument &) {
        co_return std::nullopt;
    }
    if (path.isEmpty())
        co_return std::nullopt;
    const QString folder = folderPath();
    auto keeping = QtConcurrent::run(m_worker.get(), [folder, path, name, date, move]() -> std::optional<QString> {
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        const QDir dir(folder);
        const QString prefix = name + QStringLiteral(".unreadable-");
        // Sorted by modification time, newest first; the comparison below and the clearing at the
        // end both rely on this order.
        QFileInfoList kept = dir.entryInfoList({prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Time);
        // When copying, a file equal to the newest one kept is not copied again, so repeated calls
        // on the same content do not push older files out. The sizes are compared first, which
        // avoids reading files that differ anyway.
        if (!move && !kept.isEmpty()) {
            QFile newest(kept.first().filePath());
            QFile current(path);
            if (newest.size() == current.size() && newest.open(QIODevice::ReadOnly) &&
                current.open(QIODevice::ReadOnly) && newest.readAll() == current.readAll())
                return kept.first().filePath();
        }
        QString aside = dir.filePath(prefix + date + QStringLiteral(".json"));
        // Finds a free name, as a move would replace an existing file and a copy would refuse to.
        // A second file of the same date ends in "-2.json", a third in "-3.json".
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = dir.filePath(prefix + date + QStringLiteral("-%1.json").arg(n));
        QString error;
        if (move ? !replaceFile(path, aside, error) : !QFile::copy(path, aside))
            return std::nullopt;
        if (!move)
            QFile(aside).setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        kept = dir.entryInfoList({prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Time);
        // Files past the limit are the oldest ones. The file just set aside is spared even there,
        // since a moved file keeps its old modification time and may sort last.
        for (qsizetype i = keptAsideFiles; i < kept.size(); ++i) {
            if (kept[i].filePath() != aside)
                QFile::remove(kept[i].filePath());
        }
        return aside;
    });
    co_return co_await keeping;
}

QCoro::Task<> DocumentStore::writeText(QString name, QString text)
{
    // Counts UTF-16 units, not the UTF-8 bytes that are written, which can be more.
    if (text.size() > maxTextLength)
        throw StoreError("document too large");
    const QString path = filePath(name); // a bad name throws std::invalid_argument("name")
    if (path.isEmpty())
        throw StoreError("no application-data folder");
    auto writing = startWrite(path, text);
    const Outcome outcome = co_await writing;
    if (!outcome.ok)
        throw StoreError(outcome.error.toStdString());
}

QFuture<DocumentStore::Outcome> DocumentStore::startWrite(const QString &path, const QString &text)
{
    const QString folder = folderPath();
    // The text is converted before the task is queued, and the task holds only copies, so the
    // caller may change or drop its string at once.
    return QtConcurrent::run(m_worker.get(), [folder, path, bytes = text.toUtf8()] {
        if (!QDir().mkpath(folder))
            return Outcome{false, QStringLiteral("cannot create %1").arg(folder)};
        return writeFile(path, bytes);
    });
}

bool DocumentStore::writeTextNow(const QString &name, const QString &text)
{
    // The name is checked here because filePath() would throw for a bad one, and this method
    // reports failure only by its result.
    if (text.size() > maxTextLength || !isValidName(name))
        return false;
    const QString path = filePath(name);
    if (path.isEmpty())
        return false;
    QFuture<Outcome> writing = startWrite(path, text);
    writing.waitForFinished(); // after every write started before it
    return writing.result().ok;
}

QCoro::Task<> DocumentStore::removeCurrent()
{
    const QString path = filePath(QStringLiteral("current"));
    if (path.isEmpty())
        co_return;
    const QString folder = folderPath();
    auto removing = QtConcurrent::run(m_worker.get(), [folder, path] {
        QDir().mkpath(folder);
        QFile file(path);
        // A file that is already gone counts as removed; only one that exists and cannot be
        // deleted is an error.
        if (file.exists() && !file.remove())
            return Outcome{false, file.errorString()};
        return Outcome{};
    });
    const Outcome outcome = co_await removing;
    if (!outcome.ok)
        throw StoreError(outcome.error.toStdString());
}

} // namespace fennick
