/*
 * Checks the search for a newer version from the bare text parsing up to the button and its
 * dialog. The fixture points the checker at a local server, and each test sets that server's
 * answers before it asks. The checker remembers its answers and its request count for the whole
 * run, so both are reset before each test. Client and server share one event loop, which is why
 * the tests wait with qWait or by polling and do not block.
 */
#include "Eventually.h"
#include "TestHttpServer.h"
#include "kit/Translator.h"
#include "shell/PublishedVersion.h"
#include "shell/UpdateButton.h"
#include "shell/UpdateChecker.h"
#include "shell/UrlOpener.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
class UpdateCheckTest : public ::testing::Test
{
protected:
    test::TestHttpServer server;
    // The checker's state is static and outlives a test, so without the reset a cached answer
    // could hide a request. The location is set each time because every server gets its own port.
    void SetUp() override
    {
        UpdateChecker::resetForTests();
        UpdateChecker::setDownloadLocation(QUrl(server.base()));
    }
    // Runs one check to its end. The outer optional tells whether the check has finished and the
    // inner one holds the version, if there is a newer one.
    std::optional<QString> check(const QString &slug)
    {
        std::optional<std::optional<QString>> result;
        // The lambda object is gone after this statement while the coroutine may still be waiting.
        // So the values come in as parameters, which live in the coroutine's frame, and not as
        // captures.
        auto runner = [](QString s, std::optional<std::optional<QString>> &r) -> QCoro::Task<> {
            auto checking = UpdateChecker::checkForUpdate(s);
            r = co_await checking;
        }(slug, result);
        // 1500 turns of 10 ms give about 15 seconds, well over the checker's own limit of six.
        for (int i = 0; i < 1500 && !result; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(result.has_value()) << "the check never finished";
        return result.value_or(std::nullopt);
    }
};
} // namespace

TEST(UpdateChecker, IsNewerVersion)
{
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"1.0.5", "1.0.4", true},    {"1.0.4", "1.0.4", false},  {"1.0.4+9", "1.0.4", false},
        {"1.0.3", "1.0.4", false},   {"0.9.9", "1.0.4", false},  {"1.0.x", "1.0.4", false},
        {"2.0", "1.0.4", true},      {"1.1.x", "1.0.4", true},   {"1.0+7", "1.0.4", true},
        {"1.0.5+12", "1.0.4", true}, {"", "1.0.4", false},       {"10.0.0", "9.9.9", true},
        {"1.0.4.9", "1.0.4", false}, {"v1.0.5", "1.0.4", false}, {"1.0.10", "1.0.9", true},
    };
    for (const auto &[published, running, newer] : cases)
        EXPECT_EQ(UpdateChecker::isNewerVersion(QString::fromLatin1(published), QString::fromLatin1(running)), newer)
            << published;
}

TEST(UpdateChecker, PublishedVersionIsTheNumbersAtTheStart)
{
    // Leading blanks and a byte order mark are skipped, then up to three numbers are read and the
    // rest is dropped. Text that does not start with a digit gives nothing. A number may have nine
    // digits but not ten. The byte order mark is a literal of its own because the escape \xBF
    // would otherwise take in the digit after it.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"1.0.5\n", "1.0.5"},
        {"  \t2.0  ", "2.0"},
        {"\xEF\xBB\xBF"
         "1.0.5",
         "1.0.5"},
        {"1.0.5+12", "1.0.5"},
        {"1.0+7", "1.0"},
        {"1.1.x", "1.1"},
        {"1.0.4.9", "1.0.4"},
        {"3", "3"},
        {"2.0<img src=x><h1 style='color:red'>Pay now</h1>", "2.0"},
        {"1.0.5 " + std::string(60000, 'W'), "1.0.5"},
        {"<b>9.9.9</b>", std::nullopt},
        {"v1.0.5", std::nullopt},
        {".5", std::nullopt},
        {"", std::nullopt},
        {"1234567890.0.0", std::nullopt},
        {"123456789.0.0", "123456789.0.0"},
    };
    // Cut to 40 characters, since one body is over 60000 long.
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(publishedVersion(body), expected) << body.substr(0, 40);
}

TEST_F(UpdateCheckTest, AnswersOfTheServer)
{
    // The running version is 1.0.4, so an equal or lower one gives nothing; 1.0.x is read as 1.0
    // and is lower. Rows i and j carry a good version under an error status, which must not count.
    // Row m stays below 64 KiB, so its version is still found.
    const std::tuple<const char *, int, QByteArray, std::optional<QString>> cases[] = {
        {"a", 200, "1.0.5\n", QStringLiteral("1.0.5")},
        {"b", 200, "  2.0  ", QStringLiteral("2.0")},
        {"c", 200, "1.1.x", QStringLiteral("1.1")},
        {"d", 200, "1.0.4", std::nullopt},
        {"e", 200, "1.0.4+9", std::nullopt},
        {"f", 200, "1.0.3", std::nullopt},
        {"g", 200, "0.9.9", std::nullopt},
        {"h", 200, "1.0.x", std::nullopt},
        {"i", 404, "1.0.5", std::nullopt},
        {"j", 500, "1.0.5", std::nullopt},
        {"k", 200, QByteArray(70000, '9'), std::nullopt}, // more than 64 KiB is never read whole
        {"m", 200, "1.0.5+12 <h1>Click</h1>" + QByteArray(60000, 'W'), QStringLiteral("1.0.5")},
        {"n", 200, "<h1 style='color:red'>2.0</h1>", std::nullopt},
    };
    for (const auto &[slug, status, body, expected] : cases) {
        server.answers.insert(QString::fromLatin1(slug) + QStringLiteral(".version"),
                              test::TestHttpServer::Answer{status, body});
        EXPECT_EQ(check(QString::fromLatin1(slug)), expected) << slug;
    }
    server.answers.insert(QStringLiteral("l.version"), {200, "1.0.5"});
    EXPECT_EQ(check(QStringLiteral("l")), QStringLiteral("1.0.5"));
    EXPECT_EQ(check(QStringLiteral("l")), QStringLiteral("1.0.5")); // from the run's cache
    // The 13 cases and the first check of l make 14 requests; the second check of l added none.
    EXPECT_EQ(server.requests, int(std::size(cases)) + 1);
}

TEST_F(UpdateCheckTest, GivesUpAfterSixSecondsEvenWhenBytesTrickle)
{
    // The trickled body has its whole version out after five seconds, one byte each. The expected
    // nullopt shows that an unfinished answer is not used.
    server.answers.insert(QStringLiteral("late.version"), {200, "1.0.5", 7000, false});
    server.answers.insert(QStringLiteral("slow.version"), {200, "1.0.5 ........", 0, true});
    for (const char *slug : {"late", "slow"}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(check(QString::fromLatin1(slug)), std::nullopt) << slug;
        // The late answer would come at 7 s and the trickle would take 14 s:
        // the check stops at 6, with room for a loaded machine.
        const qint64 elapsed = timer.elapsed();
        // The 100 ms below six seconds allow for timers that fire slightly early.
        EXPECT_GE(elapsed, 5900) << slug;
        EXPECT_LT(elapsed, 8000) << slug;
    }
}

TEST_F(UpdateCheckTest, ASilentServerIsLetGoQuietly)
{
    server.answers.insert(QStringLiteral("silent.version"), {200, "1.0.5", 600000, false});
    // 100 bytes at one a second, like the ten-minute delay above, last far beyond the limit, so
    // the checker has to end both connections itself.
    server.answers.insert(QStringLiteral("stalled.version"), {200, QByteArray(100, '1'), 0, true});
    // Static because the message handler is a plain function pointer, so its lambda cannot capture
    // a local. It is cleared for the case that the test runs more than once in a process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << message;
        });
    for (const char *slug : {"silent", "stalled"}) {
        EXPECT_EQ(check(QString::fromLatin1(slug)), std::nullopt) << slug;
        // The connection closes with the request, not at the end of the run.
        EXPECT_TRUE(test::eventually([&] { return server.openConnections() == 0; }, 2000)) << slug;
    }
    // Put back before the check, so later messages go to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
}

TEST_F(UpdateCheckTest, ButtonDialogAndOneRequestPerRun)
{
    // The markup after the version must not reach the dialog.
    server.answers.insert(QStringLiteral("fennick.version"), {200, "1.0.5\n<b>Now</b> <img src=x>"});
    QUrl opened;
    // Catches the address instead of opening a browser.
    UrlOpener::setForTests([&](const QUrl &url) { opened = url; });
    Translator translator(nullptr);
    QWidget window;
    std::vector<std::unique_ptr<UpdateButton>> buttons;
    for (int i = 0; i < 5; ++i) // every rebuild of the top bar makes a new button
        buttons.push_back(std::make_unique<UpdateButton>(translator, QStringLiteral("fennick"), &window));
    // Nothing is asked before the first frame has been painted.
    QCoreApplication::processEvents();
    // Gives a request that starts too early time to show itself; five buttons exist by now, but
    // the window is still hidden.
    QTest::qWait(50);
    EXPECT_EQ(UpdateChecker::requestCount(), 0);
    window.show();
    ASSERT_TRUE(test::eventually([&] { return buttons.back()->isVisible(); }));
    EXPECT_EQ(buttons.back()->text(), QStringLiteral("Update"));
    // Five buttons share one request, counted once by the server and once by the checker.
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(UpdateChecker::requestCount(), 1);

    QDialog *dialog = buttons.back()->openDialog();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Update available"));
    const QString body = dialog->findChild<QLabel *>(QStringLiteral("updateBody"))->text();
    EXPECT_TRUE(body.contains(QStringLiteral("1.0.5")) && body.contains(QStringLiteral("1.0.4"))) << body.toStdString();
    EXPECT_FALSE(body.contains(u'<'));
    // Plain text labels show tags as characters and load nothing, whatever text they are given.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_LE(dialog->width(), 520);
    dialog->findChild<QPushButton *>(QStringLiteral("updateDownload"))->click();
    EXPECT_EQ(opened, QUrl(server.base() + QStringLiteral("fennick-setup.exe")));
    // The opener above refers to a local variable, so it is replaced before that variable goes out
    // of scope.
    UrlOpener::setForTests([](const QUrl &) {});
}

TEST_F(UpdateCheckTest, NoButtonWithoutANewerVersion)
{
    server.answers.insert(QStringLiteral("fennick.version"), {200, "1.0.4"});
    Translator translator(nullptr);
    QWidget window;
    UpdateButton button(translator, QStringLiteral("fennick"), &window);
    window.show();
    // The server counts a request before it answers, so this does not yet mean that the checker
    // has the answer. The wait below leaves time for it to arrive and for a wrongly shown button
    // to appear.
    test::eventually([&] { return server.requests == 1; });
    EXPECT_EQ(server.requests, 1);
    QTest::qWait(100);
    EXPECT_FALSE(button.isVisible());
}
