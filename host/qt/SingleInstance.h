#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "workspace/DataFolderLock.h"

class QLocalServer;
class QLocalSocket;

namespace fennick {

// One window per user: the first start listens on a local socket in the
// user's runtime folder (private to the user; on Windows a named pipe named
// after the user's security identifier); a later start hands its file to it
// (or just asks it to come to the front) and exits. Both ends accept only a
// peer of the same user, and the listener reads at most one short message
// from each.
//
// The socket only asks; the data folder's lock (DataFolderLock) decides: the
// start that holds it is the one that writes, for the whole run. A start that
// can neither hand over nor take the lock (the first one is stopped, or too
// busy to answer) says so, keeps trying for a while, and gives up; it never
// opens a window on the same files.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's path; empty when the user has no runtime folder.
    static QString socketPath();
    // Hands `file` (an absolute path, or empty) to a running instance. True
    // when one took it; false when this is the first start, which then
    // listens for the next ones.
    bool handOverOrListen(const QString &file);

    enum class Start
    {
        handedOver, // a running instance took the file: exit
        first,      // this one runs: it listens and holds the data folder
        busy,       // another instance holds the data folder and does not answer
    };
    // Hands over, or takes the data folder's lock, trying both for up to
    // `waitMs`; what it waits for is said on stderr.
    Start start(const QString &file, const QString &dataFolder, int waitMs = 10000);
    // After Start::busy: says the same in a window, for a start from the
    // desktop, where nobody reads stderr; it closes itself after a while.
    static void showBusyNotice(int closeAfterMs = 15000);

Q_SIGNALS:
    // A later start asked to open this file (empty: only to be shown).
    void fileReceived(const QString &file);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    std::unique_ptr<DataFolderLock> m_dataLock;
};

} // namespace fennick
