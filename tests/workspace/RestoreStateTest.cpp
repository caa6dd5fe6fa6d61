#include "workspace/RestoreState.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>
#include <random>

using namespace fennick;
using test::await;

namespace {
const QString skipped = QStringLiteral("A saved draft could not be read and was skipped.");

std::string historyOf(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", "invoice-" + std::to_string(i)},
                        {"savedAt", "2025-01-01T10:00:00.000"},
                        {"total", i},
                        {"data", {{"clientName", "Client " + std::to_string(i)}}}});
    return toJsonText(list);
}

class RestoreStateTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    Workspace ws{DocumentProfile::invoice(), clock, loadFontAssets};
};
} // namespace

TEST_F(RestoreStateTest, FirstRunKeepsTheDefaultsAndMakesTheFolder)
{
    int notifications = 0;
    QObject::connect(&ws, &Workspace::changed, [&] { ++notifications; });
    await(restoreState(ws));
    EXPECT_EQ(ws.document(), makeDocument({}, clock));
    EXPECT_TRUE(ws.history().empty());
    EXPECT_EQ(ws.currentId(), std::nullopt);
    EXPECT_EQ(ws.status(), QString());
    EXPECT_EQ(ws.revision(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(test::storeFolder()));
    EXPECT_TRUE(ws.previewPdf());
    EXPECT_EQ(notifications, 2); // restored, then the first preview
}

TEST_F(RestoreStateTest, RestoresTheDraftTheListAndTheLink)
{
    test::writeStored("draft", R"({"clientName":"Draft client","items":[{"description":"x","qty":2}]})");
    test::writeStored("history", historyOf(14));
    test::writeStored("current", "invoice-99"); // no entry has it: it is still the link
    await(restoreState(ws));
    EXPECT_EQ(ws.document().clientName, "Draft client");
    ASSERT_EQ(ws.history().size(), 10u);
    EXPECT_EQ(ws.history().front().id, "invoice-0");
    EXPECT_EQ(ws.history().back().id, "invoice-9");
    EXPECT_EQ(ws.currentId(), "invoice-99");
    EXPECT_EQ(ws.status(), QString());
}

TEST_F(RestoreStateTest, ABadDraftIsSkippedButTheListIsStillRestored)
{
    test::writeStored("draft", "[]");
    test::writeStored("history", historyOf(3));
    test::writeStored("current", "invoice-1");
    await(restoreState(ws));
    EXPECT_EQ(ws.status(), skipped);
    EXPECT_EQ(ws.document(), makeDocument({}, clock));
    EXPECT_EQ(ws.history().size(), 3u);
    EXPECT_EQ(ws.currentId(), "invoice-1");
    // So saving now keeps the stored entries rather than writing an empty list.
    ASSERT_TRUE(await(ws.saveToList()));
    EXPECT_EQ(parseJsonText(test::readStored("history"))->size(), 3u);
}

TEST_F(RestoreStateTest, BadStoredFilesNeverCrashTheRestore)
{
    std::mt19937 random(42);
    std::string noise(4096, '\0');
    for (char &c : noise)
        c = static_cast<char>(random());
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct
    {
        std::string draft, history;
        bool failed;
    } cases[] = {
        {noise, noise, false},                    // not UTF-8: reads as absent
        {"{\"notes\":\"\xff\"}", "[]", false},    // likewise
        {std::string(8388609, ' '), "[]", false}, // over 8 MiB: absent
        {"{not json", "[]", true},                // UTF-8 but not JSON
        {"{}", "{}", true},                       // a list that is not an array
        {"{}", deep, true},                       // nested far too deep
        {R"({"items":7,"taxRate":"x","currency":[],"issueDate":{}})", R"([1,"x",null,{"id":[]}])", false},
        {"{}", "[" + std::string(2, ' ') + "]", false},
    };
    for (const auto &c : cases) {
        test::writeStored("draft", c.draft);
        test::writeStored("history", c.history);
        Workspace fresh(DocumentProfile::invoice(), clock, loadFontAssets);
        await(restoreState(fresh));
        EXPECT_EQ(fresh.status(), c.failed ? skipped : QString()) << c.draft.substr(0, 30);
        EXPECT_EQ(fresh.document().items.size(), 1u);
        EXPECT_TRUE(fresh.history().empty());
    }
}
