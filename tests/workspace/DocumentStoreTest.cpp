/*
 * Checks reading, writing and removing named documents, and locking the data folder, against real
 * files in the test store folder. The store's calls are coroutines, so a test hands the task to
 * the await helper and then compares what came back with the bytes on disk. The tests share that
 * folder, so some clear a path before using it or remove what they put there. The lock test ends
 * by deleting the whole folder.
 */
#include "workspace/DocumentStore.h"
#include "WorkspaceTestSupport.h"
#include "workspace/DataFolderLock.h"
#include "workspace/StoreError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fennick;
using test::await;

TEST(DocumentStore, FirstReadCreatesTheFolderAndFindsNothing)
{
    DocumentStore store(QStringLiteral("fennick"));
    // Constructing the store leaves the disk alone; it is the first read that makes the folder.
    // This needs a start without a store folder.
    EXPECT_FALSE(std::filesystem::exists(test::storeFolder()));
    EXPECT_EQ(await(store.readText(QStringLiteral("draft"))), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(test::storeFolder()));
    EXPECT_EQ(store.folderPath().toStdString(), test::storeFolder().string());
    EXPECT_NE(store.folderPath().toStdString().find("belrino/Fennick/fennick"), std::string::npos);
}

TEST(DocumentStore, NameRule)
{
    // The last name has 36 + 28 = 64 characters, the longest that is accepted.
    for (const char *good :
         {"fennick", "draft", "a", "0", "a.b_c-d", "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz01"})
        EXPECT_TRUE(DocumentStore::isValidName(QString::fromLatin1(good))) << good;
    // The last name here has 65 characters, one too many. Dots are fine inside a name, but not at
    // its start or two in a row.
    for (const char *bad : {"", "Draft", "-a", ".a", "a..b", "a/b", "a\\b", "a b", "ä",
                            "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz012"})
        EXPECT_FALSE(DocumentStore::isValidName(QString::fromUtf8(bad))) << bad;
    try {
        DocumentStore store(QStringLiteral("../etc"));
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "name");
    }
    DocumentStore store(QStringLiteral("fennick"));
    // A bad name makes a write throw, while a read with the same name reports that nothing is
    // stored.
    EXPECT_THROW(await(store.writeText(QStringLiteral("../escape"), QStringLiteral("x"))), std::invalid_argument);
    EXPECT_EQ(await(store.readText(QStringLiteral("../escape"))), std::nullopt);
}

TEST(DocumentStore, ReadLimitsAndStrictUtf8)
{
    DocumentStore store(QStringLiteral("fennick"));
    // The size limit is inclusive: 8388608 bytes (8 MiB) can be read, one more cannot. The byte ff
    // occurs nowhere in UTF-8, and an empty file counts as readable, with empty text.
    const std::pair<std::string, bool> cases[] = {
        {std::string(8388608, 'a'), true},
        {std::string(8388609, 'a'), false},
        {"{\"a\":\"\xff\"}", false},
        {"caf\xc3\xa9", true},
        {"\xed\xa0\x80", false}, // an encoded surrogate
        {"", true},
    };
    for (const auto &[bytes, readable] : cases) {
        test::writeStored("history", bytes);
        const auto text = await(store.readText(QStringLiteral("history")));
        // Stops the test on a mismatch, because the text is dereferenced below. The message gives
        // the size, as the bytes may run to 8 MiB.
        ASSERT_EQ(text.has_value(), readable) << bytes.size();
        if (readable) {
            EXPECT_EQ(text->toStdString(), bytes);
        }
    }
}

TEST(DocumentStore, AFifoOrFolderInAFilesPlaceIsUnreadableAndNeverWaitedOn)
{
    DocumentStore store(QStringLiteral("fennick"));
    std::filesystem::create_directories(test::storeFolder());
    const auto path = test::storeFolder() / "draft.json";
    // mkfifo fails if anything has this name, and an earlier test may have left a draft.
    std::filesystem::remove_all(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // No process holds the write end, so a plain blocking open for reading would hang here.
    const DocumentStore::StoredText fifo = await(store.readStoredText(QStringLiteral("draft")));
    EXPECT_TRUE(fifo.unreadable && fifo.notRegular && !fifo.text);
    // The store is free: the next write replaces the FIFO with the file.
    await(store.writeText(QStringLiteral("draft"), QStringLiteral("{}")));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_TRUE(await(store.readStoredText(QStringLiteral("draft"))).notRegular);
    std::filesystem::remove(path);
}

TEST(DocumentStore, TheDataFolderHasOneLockHolderUntilItGoes)
{
    const QString folder = QString::fromStdString((test::storeFolder() / "locked").string());
    // Held by pointer so that reset() below can end its life, and with it the lock, while the
    // second one lives on.
    auto first = std::make_unique<DataFolderLock>(folder);
    DataFolderLock second(folder);
    ASSERT_TRUE(first->tryLock()); // and makes the folder
    EXPECT_TRUE(first->tryLock());
    // Both objects are in one process, so the lock must tell holders apart by object and not by
    // process.
    EXPECT_FALSE(second.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
    // A link put at the lock's name is never written through.
    const auto elsewhere = test::storeFolder() / "elsewhere";
    const auto linked = test::storeFolder() / "linked";
    std::filesystem::create_directories(linked);
    // The link's target does not exist. An open that followed the link and created the file would
    // make it, which the check on the target would show.
    std::filesystem::create_symlink(elsewhere, linked / "instance.lock");
    EXPECT_FALSE(DataFolderLock(QString::fromStdString(linked.string())).tryLock());
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    std::filesystem::remove_all(test::storeFolder());
}

TEST(DocumentStore, WritesWholeFilesAtomically)
{
    DocumentStore store(QStringLiteral("fennick"));
    await(store.writeText(QStringLiteral("draft"), QStringLiteral("caf\u00e9 \u20ac")));
    EXPECT_EQ(test::readStored("draft"), "caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_FALSE(std::filesystem::exists(test::storeFolder() / "draft.json.tmp"));

    await(store.writeText(QStringLiteral("current"), QStringLiteral("invoice-1742027400000000")));
    EXPECT_EQ(test::readStored("current"), "invoice-1742027400000000");

    // Too large: nothing is written and the old file stays.
    try {
        await(store.writeText(QStringLiteral("draft"), QString(8388609, QLatin1Char('x'))));
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_STREQ(e.what(), "document too large");
    }
    EXPECT_EQ(test::readStored("draft"), "caf\xc3\xa9 \xe2\x82\xac");
    // The limit for writing counts characters, not bytes: 8388608 times é passes, although it
    // fills 16777216 bytes in UTF-8.
    await(store.writeText(QStringLiteral("draft"), QString(8388608, QChar(u'\u00e9'))));
    EXPECT_EQ(std::filesystem::file_size(test::storedFile("draft")), 2u * 8388608);

    // A write that cannot happen leaves the previous file whole. (Tests run as
    // root in CI, where permissions stop nothing: block the temporary path.)
    await(store.writeText(QStringLiteral("history"), QStringLiteral("[1]")));
    std::filesystem::create_directory(test::storeFolder() / "history.json.tmp");
    EXPECT_THROW(await(store.writeText(QStringLiteral("history"), QStringLiteral("[2]"))), StoreError);
    EXPECT_EQ(test::readStored("history"), "[1]");

    await(store.removeCurrent());
    EXPECT_EQ(test::readStored("current"), "<absent>");
    await(store.removeCurrent()); // removing what is not there is fine
}

TEST(DocumentStore, OverlappingWritesOfOneNameKeepTheLastStarted)
{
    DocumentStore store(QStringLiteral("fennick"));
    std::vector<QCoro::Task<>> writes;
    // A QCoro task starts running when it is called, so the forty writes overlap before the first
    // is awaited. Length and letter differ between neighbours, so a mixture of two would show. The
    // last, i = 39, has 1000 + 38883 = 39883 characters of 'n' (39 % 26 = 13).
    for (int i = 0; i < 40; ++i)
        writes.push_back(store.writeText(QStringLiteral("draft"), QString(1000 + i * 997, QChar(u'a' + i % 26))));
    for (auto &write : writes)
        await(std::move(write));
    EXPECT_EQ(test::readStored("draft"), std::string(1000 + 39 * 997, char('a' + 39 % 26)));
}
