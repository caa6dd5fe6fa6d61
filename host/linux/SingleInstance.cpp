#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fennick {

namespace {
constexpr int connectMs = 1000;
constexpr int answerMs = 3000;
constexpr qint64 maxMessageBytes = 65536;
const QByteArray openCommand = "open ";
const QByteArray answer = "ok\n";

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
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath()
{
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
    const int lock = lockStart(path + QStringLiteral(".lock"), answerMs);
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock);
    });

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(connectMs)) {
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
