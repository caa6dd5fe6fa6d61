#include "UpdateChecker.h"

#include "PublishedVersion.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace fennick {

namespace {
// One check of the run: pending until `finished`, then its result.
class Check : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    std::optional<QString> result;

    void start(const QUrl &url, const QString &running)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_network = new QNetworkAccessManager(this);
        QNetworkReply *reply = m_network->get(request);
        // The limit is on the whole request, not on the silence between bytes
        // (a transfer timeout restarts with every byte, so a trickling server
        // outlasts it). A precise timer: a coarse one may fire 5 % early.
        QTimer::singleShot(UpdateChecker::timeLimitMs, Qt::PreciseTimer, reply, &QNetworkReply::abort);
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            readFrom(reply);
            if (m_body.size() > UpdateChecker::maxBodyBytes)
                reply->abort(); // a version text is a few bytes
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, running] {
            readFrom(reply);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status == 200 &&
                m_body.size() <= UpdateChecker::maxBodyBytes) {
                const auto version = publishedVersion(std::string_view(m_body.constData(), std::size_t(m_body.size())));
                if (version && UpdateChecker::isNewerVersion(QString::fromStdString(*version), running))
                    result = QString::fromStdString(*version);
            }
            // Nothing of the request outlives it: the manager's idle or
            // half-open connections to the server close with it.
            reply->deleteLater();
            m_network->clearConnectionCache();
            m_network->deleteLater();
            m_network = nullptr;
            m_body.clear();
            done = true;
            Q_EMIT finished();
        });
    }

Q_SIGNALS:
    void finished();

private:
    // An aborted reply is closed: reading it then only warns on stderr.
    void readFrom(QNetworkReply *reply)
    {
        if (reply->isOpen() && m_body.size() <= UpdateChecker::maxBodyBytes)
            m_body += reply->read(UpdateChecker::maxBodyBytes + 1 - m_body.size());
    }

    QNetworkAccessManager *m_network = nullptr;
    QByteArray m_body;
};

QHash<QString, Check *> &checks()
{
    static QHash<QString, Check *> all; // live for the run
    return all;
}
int requests = 0;
QUrl location(QStringLiteral(FENNICK_DOWNLOAD_LOCATION));
} // namespace

bool UpdateChecker::isNewerVersion(const QString &published, const QString &running)
{
    const auto pieces = [](const QString &text) {
        QList<long long> numbers;
        for (const QString &piece : text.split(QRegularExpression(QStringLiteral("[.+]")))) {
            if (numbers.size() == 3)
                break;
            bool ok = false;
            const long long value = piece.toLongLong(&ok);
            numbers << (ok ? value : 0);
        }
        while (numbers.size() < 3)
            numbers << 0;
        return numbers;
    };
    const auto a = pieces(published);
    const auto b = pieces(running);
    for (int i = 0; i < 3; ++i) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return false;
}

QString UpdateChecker::runningVersion()
{
    return QStringLiteral(FENNICK_VERSION);
}
QUrl UpdateChecker::downloadLocation()
{
    return location;
}
void UpdateChecker::setDownloadLocation(const QUrl &url)
{
    location = url;
}
int UpdateChecker::requestCount()
{
    return requests;
}

void UpdateChecker::resetForTests()
{
    for (Check *check : checks())
        check->deleteLater();
    checks().clear();
    requests = 0;
}

QCoro::Task<std::optional<QString>> UpdateChecker::checkForUpdate(const QString &slug)
{
    Check *check = checks().value(slug);
    if (!check) {
        check = new Check;
        checks().insert(slug, check);
        ++requests;
        check->start(location.resolved(QUrl(slug + QStringLiteral(".version"))), runningVersion());
    }
    QPointer<Check> alive(check);
    if (!check->done) {
        auto finishing = qCoro(check, &Check::finished);
        co_await finishing;
    }
    if (!alive)
        co_return std::nullopt;
    co_return std::optional<QString>(alive->result);
}

} // namespace fennick

#include "UpdateChecker.moc"
