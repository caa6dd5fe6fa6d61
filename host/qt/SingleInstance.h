#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace fennick {

// One window per user: the first start listens on a local socket in the
// user's runtime folder (private to the user; on Windows a named pipe named
// after the user's security identifier); a later start hands its file to it
// (or just asks it to come to the front) and exits. Both ends accept only a
// peer of the same user, and the listener reads at most one short message
// from each.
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

Q_SIGNALS:
    // A later start asked to open this file (empty: only to be shown).
    void fileReceived(const QString &file);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};

} // namespace fennick
