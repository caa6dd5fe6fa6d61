#include "workspace/RestoreState.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace fennick;
using test::await;

namespace {
const QString skipped = QStringLiteral("A saved draft could not be read and was skipped.");

// Every entry has the same time, so only its position and number tell it from the others. Asking
// for more than ten shows which end of the list is cut: of 14, entries 0 to 9 remain.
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
    // Built with the clock, so it has to be declared after it.
    Workspace ws{DocumentProfile::invoice(), clock, loadFontAssets};
};
} // namespace

TEST_F(RestoreStateTest, FirstRunKeepsTheDefaultsAndMakesTheFolder)
{
    int notifications = 0;
    // Connected before the restore, because a signal sent earlier would not be counted.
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

TEST_F(RestoreStateTest, AFolderThatCannotBeWrittenIsSaidAtStartUp)
{
    // A file where the folder belongs stands for a read-only or full disk
    // (permissions do not stop the root the tests may run as).
    std::filesystem::remove_all(test::storeFolder());
    std::filesystem::create_directories(test::storeFolder().parent_path());
    std::ofstream(test::storeFolder()) << "in the way";
    await(restoreState(ws));
    EXPECT_TRUE(ws.status().startsWith(QStringLiteral("Could not save on this device: ")));
    EXPECT_TRUE(ws.status().contains(QStringLiteral(" is read-only or full. Edits are not kept.")))
        << ws.status().toStdString();
    std::filesystem::remove(test::storeFolder());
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
    EXPECT_TRUE(ws.status().startsWith(skipped));
    EXPECT_EQ(ws.document(), makeDocument({}, clock));
    EXPECT_EQ(ws.history().size(), 3u);
    EXPECT_EQ(ws.currentId(), "invoice-1");
    // So saving now keeps the stored entries rather than writing an empty list.
    ASSERT_TRUE(await(ws.saveToList()));
    // The link still names invoice-1, so the save updates that entry and the count stays at three
    // instead of growing to four.
    EXPECT_EQ(parseJsonText(test::readStored("history"))->size(), 3u);
}

TEST_F(RestoreStateTest, BadStoredFilesNeverCrashTheRestore)
{
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(42);
    std::string noise(4096, '\0');
    for (char &c : noise)
        c = static_cast<char>(random());
    // The brackets are balanced, so this is well-formed JSON and only its depth can make it fail.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The flag says whether the status must report a skipped file. Fields of the wrong type inside
    // a draft are no failure, as the last but one case shows; with the same draft, the case before
    // it fails because of its list.
    const struct
    {
        std::string draft, history;
        bool failed;
    } cases[] = {
        {noise, noise, true},                    // not UTF-8
        {"{\"notes\":\"\xff\"}", "[]", true},    // likewise
        {std::string(8388609, ' '), "[]", true}, // over 8 MiB
        {"{not json", "[]", true},               // UTF-8 but not JSON
        {"{}", "{}", true},                      // a list that is not an array
        {"{}", deep, true},                      // nested far too deep
        {R"({"items":7,"taxRate":"x","currency":[],"issueDate":{}})", R"([1,"x",null,{"id":[]}])", true},
        {R"({"items":7,"taxRate":"x","currency":[],"issueDate":{}})", "[]", false},
        {"{}", "[" + std::string(2, ' ') + "]", false},
    };
    for (const auto &c : cases) {
        test::writeStored("draft", c.draft);
        test::writeStored("history", c.history);
        Workspace fresh(DocumentProfile::invoice(), clock, loadFontAssets);
        await(restoreState(fresh));
        // Cut to the length of the message, as the names of the kept files may follow it. An empty
        // status stays empty.
        EXPECT_EQ(fresh.status().left(skipped.size()), c.failed ? skipped : QString()) << c.draft.substr(0, 30);
        // The single row of a default document, also where the stored items were the number 7.
        EXPECT_EQ(fresh.document().items.size(), 1u);
        EXPECT_TRUE(fresh.history().empty());
    }
}

TEST_F(RestoreStateTest, WhatCannotBeReadIsKeptAsideBeforeAnyWriteReplacesIt)
{
    const std::string bad = "{\"clientName\":\"Acme\xff\"}"; // one byte that is not UTF-8
    test::writeStored("draft", bad);
    test::writeStored("history", R"([{"id":"a","data":{}},{"id":7}])"); // the second entry cannot be read
    await(restoreState(ws));
    // 2025-03-15 is the pinned day.
    const auto draftAside = test::storeFolder() / "draft.unreadable-2025-03-15.json";
    const auto historyAside = test::storeFolder() / "history.unreadable-2025-03-15.json";
    EXPECT_EQ(ws.status(), skipped + QStringLiteral(" They are kept as %1 and %2.")
                                         .arg(QString::fromStdString(draftAside.string()),
                                              QString::fromStdString(historyAside.string())));
    EXPECT_EQ(test::readFileBytes(draftAside), bad);
    EXPECT_EQ(test::readStored("draft"), "<absent>");                          // moved: nothing of it was restored
    EXPECT_EQ(test::readFileBytes(historyAside), test::readStored("history")); // copied: its first entry is in use
    ASSERT_EQ(ws.history().size(), 1u);

    // The first edit writes a new draft; after a restart the kept one is still there.
    ws.document().clientName = "New";
    // Awaited so that the new draft is on disk before the second workspace reads the folder.
    await(ws.saveDraft());
    Workspace restarted(DocumentProfile::invoice(), clock, loadFontAssets);
    await(restoreState(restarted));
    EXPECT_EQ(restarted.document().clientName, "New");
    EXPECT_EQ(test::readFileBytes(draftAside), bad);
    // The history, still unchanged on disk, is not copied a second time.
    EXPECT_FALSE(std::filesystem::exists(test::storeFolder() / "history.unreadable-2025-03-15-2.json"));

    // Never more than three kept per name.
    for (int i = 0; i < 5; ++i) {
        // An unclosed brace is never valid JSON, and the number makes each text different, so the
        // contents show which attempts were kept.
        test::writeStored("draft", "{" + std::to_string(i));
        Workspace again(DocumentProfile::invoice(), clock, loadFontAssets);
        await(restoreState(again));
    }
    std::set<std::string> kept;
    for (const auto &file : std::filesystem::directory_iterator(test::storeFolder())) {
        // Only the start of the name is compared, which also catches names with a number added
        // after the date.
        if (file.path().filename().string().rfind("draft.unreadable-2025-03-15", 0) == 0)
            kept.insert(test::readFileBytes(file.path()));
    }
    // Six drafts were set aside on the same day: the one with the bad byte, then "{0" to "{4". The
    // three oldest have made room, the first one among them.
    EXPECT_EQ(kept, (std::set<std::string>{"{2", "{3", "{4"})); // the newest three
}
