#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace fennick {

// Asks once per run whether a newer version than this one is published: one
// GET of <download location><slug>.version, at most 6 seconds for the whole
// request (a timer of its own: a transfer timeout restarts on every byte, so a
// server that trickles could outlast it; when it fires the request is aborted
// and its connection closed), status 200 only, at most 64 KiB read, no
// redirect from https to http. The version is the numbers at the start of the
// body (publishedVersion); the rest is never shown. Every failure reads as
// "no update".
class UpdateChecker
{
public:
    static constexpr int timeLimitMs = 6000;
    static constexpr qint64 maxBodyBytes = 64 * 1024;

    // "1.0.5" against "1.0.4": the first three pieces split at "." and "+",
    // read as integers (anything else counts as 0), compared in order.
    static bool isNewerVersion(const QString &published, const QString &running);

    static QString runningVersion();
    static QUrl downloadLocation();
    // For tests: where the version file is fetched from.
    static void setDownloadLocation(const QUrl &location);
    // The newer version text, or nothing. The first call for a slug starts
    // the request; every later call, pending or finished, shares its result.
    static QCoro::Task<std::optional<QString>> checkForUpdate(const QString &slug);
    // How many requests this run has made (for tests: one per slug).
    static int requestCount();
    // For tests: forget every result of this run.
    static void resetForTests();
};

} // namespace fennick
