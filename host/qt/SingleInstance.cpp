#include "SingleInstance.h"

#include "kit/Translator.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace fennick {

namespace {
constexpr int connectMs = 1000;
constexpr int answerMs = 3000;
constexpr qint64 maxMessageBytes = 65536;
const QByteArray openCommand = "open ";
const QByteArray answer = "ok\n";

#ifdef _WIN32
// Only the user who runs the program may talk to it. The pipe's access list
// admits that user alone (QLocalServer::UserAccessOption), and each side
// checks that the process at the other end runs as the same user, so a
// pipe of the same name made first by someone else is never trusted.
QString userSid(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    QString sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), Qt::Uninitialized);
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t *text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

QString ownSid()
{
    static const QString sid = userSid(GetCurrentProcess());
    return sid;
}

bool sameUserProcess(ULONG processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    const QString sid = userSid(process);
    CloseHandle(process);
    return !sid.isEmpty() && sid == ownSid();
}

bool samePeerUser(QLocalSocket *socket)
{
    ULONG processId = 0;
    return GetNamedPipeClientProcessId(HANDLE(socket->socketDescriptor()), &processId) && sameUserProcess(processId);
}

bool sameServerUser(QLocalSocket *socket)
{
    ULONG processId = 0;
    return GetNamedPipeServerProcessId(HANDLE(socket->socketDescriptor()), &processId) && sameUserProcess(processId);
}

// A named mutex of the user's session, held for the start; null when there
// is none, and the start goes on without it.
HANDLE lockStart(const QString &name, int timeoutMs)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t *>(name.utf16()));
    if (!mutex)
        return nullptr;
    const DWORD waited = WaitForSingleObject(mutex, DWORD(timeoutMs));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return nullptr;
    }
    return mutex;
}

void unlockStart(HANDLE mutex)
{
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}
#else
// Only the user who runs the program may talk to it. The socket lies in a
// folder only that user can enter; the peer's credentials are checked too.
bool samePeerUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}
// The lock on an open file, which goes with the descriptor (when the
// program ends too); -1 when there is none, and the start goes on without
// it. Not QLockFile: it writes the lock file and syncs it to the disk first,
// which took up to hundreds of milliseconds of every start where the
// runtime folder is on a disk. The file stays: removing it would let a third
// start lock a new file while a second still waits on the old one.
int lockStart(const QString &path, int timeoutMs)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            break;
        ::usleep(5000);
    }
    return fd;
}

void unlockStart(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// The socket lies in a folder only its user can enter.
bool sameServerUser(QLocalSocket *)
{
    return true;
}
#endif
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath()
{
#ifdef _WIN32
    // Pipes have one name space for the machine: the user's own name.
    const QString sid = ownSid();
    return sid.isEmpty() ? QString() : QStringLiteral("fennick-") + sid;
#endif
    // Qt makes sure this folder belongs to the user and is private (0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(QStringLiteral("fennick.socket"));
}

bool SingleInstance::handOverOrListen(const QString &file)
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
        // Two starts at the same moment: the second waits until the first
        // listens, then hands over to it.
#ifdef _WIN32
    const HANDLE lock = lockStart(QStringLiteral("Local\\") + path + QStringLiteral(".lock"), answerMs);
#else
    const int lock = lockStart(path + QStringLiteral(".lock"), answerMs);
#endif
    const auto unlock = qScopeGuard([lock] { unlockStart(lock); });

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(connectMs)) {
        if (!sameServerUser(&socket))
            return false; // someone else's: start on our own
        // As a file: address, so that no character of the name (a line end,
        // say) can change the message.
        socket.write(openCommand + (file.isEmpty() ? QByteArray() : QUrl::fromLocalFile(file).toEncoded()) + '\n');
        socket.waitForBytesWritten(answerMs);
        while (socket.bytesAvailable() < answer.size() && socket.waitForReadyRead(answerMs)) {
        }
        if (socket.read(answer.size()) == answer)
            return true;
        // It is there but does not answer: start without taking its place.
        return false;
    }
    // Nobody listens: a socket left by a program that crashed goes.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return false;
}

SingleInstance::Start SingleInstance::start(const QString &file, const QString &dataFolder, int waitMs)
{
    m_dataLock = std::make_unique<DataFolderLock>(dataFolder);
    const QDeadlineTimer deadline(waitMs);
    bool told = false;
    for (;;) {
        if (handOverOrListen(file))
            return Start::handedOver;
        if (m_dataLock->tryLock())
            return Start::first;
        // Another instance writes there: this one must not, nor take its socket.
        if (m_server) {
            m_server->close();
            delete m_server;
            m_server = nullptr;
        }
        const QByteArray folder = QDir::toNativeSeparators(dataFolder).toLocal8Bit();
        if (deadline.hasExpired()) {
            std::fprintf(stderr,
                         "fennick: Fennick is already running with the documents in %s but does not answer; "
                         "nothing was opened. Close it, or wait until it has finished, and start again.\n",
                         folder.constData());
            return Start::busy;
        }
        if (!told) {
            std::fprintf(stderr,
                         "fennick: Fennick is already running with the documents in %s; waiting for it "
                         "to answer\u2026\n",
                         folder.constData());
            told = true;
        }
        QThread::msleep(500);
    }
}

void SingleInstance::showBusyNotice(int closeAfterMs)
{
    // In the system's language: the stored choice lies in the keyring, which
    // is not opened for a start that does not run. Applying a language reads
    // a resource and is done within the call; nothing waits in a loop here.
    Translator translator(nullptr);
    QCoro::waitFor(translator.applyLanguage(Translator::systemLanguage()));
    QMessageBox notice(QMessageBox::Warning, QStringLiteral("Fennick"),
                       translator.tr("Fennick is already running with your documents but does not answer, so nothing "
                                     "was opened. Close it, or wait until it has finished, and start it again."),
                       QMessageBox::Ok);
    notice.setObjectName(QStringLiteral("busyNotice"));
    notice.setLayoutDirection(translator.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QTimer::singleShot(closeAfterMs, &notice, &QMessageBox::accept);
    notice.exec();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeerUser(socket)) {
            socket->abort();
            continue;
        }
        // A peer that says nothing is dropped after a while.
        QTimer::singleShot(answerMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > maxMessageBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine(maxMessageBytes).chopped(1);
    if (!line.startsWith(openCommand)) {
        socket->abort();
        return;
    }
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
    const QByteArray address = line.mid(openCommand.size());
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
    // Anything but an absolute local path only brings the window to the front.
    Q_EMIT fileReceived(QDir::isAbsolutePath(file) ? file : QString());
}

} // namespace fennick
