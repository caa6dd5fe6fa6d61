#include "SecureSettings.h"

#include "SessionBus.h"

#include <QCoro/QCoroTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace fennick {

namespace {
const QString serviceName = QStringLiteral("Fennick");

// Starts a job and waits for its end or the time limit, whichever comes
// first; true when it ended without an error. The job is never deleted while
// it runs (its late answer would reach a dead object): it deletes itself when
// it finishes, and `guard` cuts its connections to this frame.
QCoro::Task<bool> runInTime(QKeychain::Job *job, int timeoutMs, QObject &guard,
                            std::function<void(QKeychain::Job *)> onSuccess = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    const QPointer<QKeychain::Job> running(job); // a finished job deletes itself
    QTimer timer;
    timer.setSingleShot(true);
    bool ok = false;
    QObject::connect(job, &QKeychain::Job::finished, &guard, [&](QKeychain::Job *done) {
        ok = done->error() == QKeychain::NoError;
        if (ok && onSuccess)
            onSuccess(done);
        timer.start(0); // wake the waiting coroutine now
    });
    timer.start(timeoutMs);
    job->start();
    co_await timer;
    if (running)
        QObject::disconnect(running, nullptr, &guard, nullptr);
    co_return ok;
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSettings::read(QString key)
{
#ifndef _WIN32
    // The keyring is reached over the session bus; without one there is none.
    if (!sessionBusAvailable())
        co_return std::nullopt;
#endif
    QObject guard;
    auto *job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(key);
    QString value;
    // Named rather than built inside the co_await (g++ 12 destroys such
    // temporaries twice).
    std::function<void(QKeychain::Job *)> keep = [&value](QKeychain::Job *done) {
        value = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
    };
    auto reading = runInTime(job, m_timeoutMs, guard, keep);
    const bool ok = co_await reading;
    if (!ok)
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<> KeychainSettings::write(QString key, QString value)
{
#ifndef _WIN32
    if (!sessionBusAvailable())
        co_return;
#endif
    QObject guard;
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(key);
    job->setTextData(value);
    auto writing = runInTime(job, m_timeoutMs, guard);
    co_await writing;
}

} // namespace fennick
