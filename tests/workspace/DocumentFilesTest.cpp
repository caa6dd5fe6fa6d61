// Documents as files and the backup, against real files in the test's HOME.
#include "workspace/DocumentFiles.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "workspace/FontAssets.h"
#include "workspace/LibZip.h"
#include "workspace/RegularFile.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QByteArray>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace fennick;
using test::await;
namespace fs = std::filesystem;

namespace {
using Problem = BackupArchive::Problem;

// The documents the tests use elsewhere, one of each shape the stored form
// can take.
std::vector<std::pair<std::string, InvoiceDocument>> testDocuments(const Clock &clock)
{
    // Six documents, each under a name that also serves as a file name. The tests below count on
    // six: the round trip expects 12 files, and the restore expects 7 entries once a draft is
    // added.
    std::vector<std::pair<std::string, InvoiceDocument>> docs;
    docs.emplace_back("default", makeDocument({}, clock));
    docs.emplace_back("sample", sampleDocument(clock));
    InvoiceDocument estimate = sampleDocument(clock);
    estimate.documentType = DocumentKind::estimate;
    estimate.templateStyle = TemplateStyle::modern;
    estimate.currency = "EUR";
    // Right-to-left text, wide characters, quotes, a backslash and a character beyond 16 bits each
    // go through the JSON writer's escaping and UTF-8 handling, and must come back unchanged.
    estimate.clientName = "مؤسسة النور · 東京 Ünïcødé \"quoted\" \\ 🧾";
    estimate.notes = "Line one\nLine two\ttabbed";
    estimate.discountRate = 12.5;
    estimate.taxRate = 7.25;
    docs.emplace_back("estimate", estimate);
    // Fifty rows fill the list to maxItems without passing it, so none may be dropped. The rates,
    // such as 1234567.89 / 3, have no short decimal form, which tests that numbers survive being
    // written and read as text.
    InvoiceDocument rows = makeDocument({.invoiceNumber = "INV-0050"}, clock);
    rows.templateStyle = TemplateStyle::minimal;
    rows.items.clear();
    for (int i = 0; i < 50; ++i)
        rows.items.push_back(LineItem{"Row " + std::to_string(i), 0.5 * i, 1234567.89 / (i + 1)});
    docs.emplace_back("fifty rows", rows);
    InvoiceDocument logo = sampleDocument(clock);
    // The document holds its logo as base64 text, not as raw image bytes.
    logo.logo = QByteArray::fromStdString(test::readFileBytes(fs::path(FENNICK_TEST_DATA_DIR) / "logo-40x20.jpg"))
                    .toBase64()
                    .toStdString();
    docs.emplace_back("logo", logo);
    InvoiceDocument payment = sampleDocument(clock);
    payment.currency = "EUR";
    payment.payeeName = "Northstar Studio GmbH";
    payment.iban = "DE89370400440532013000";
    payment.bic = "COBADEFFXXX";
    payment.paymentReference = "RF18 5390 0754 7034";
    docs.emplace_back("bank transfer", payment);
    return docs;
}

std::string textOf(const InvoiceDocument &doc)
{
    return toJsonText(documentToJson(doc));
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// is complete when the caller goes on to read it.
void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A zip with exactly these members, made by libzip.
std::string zipOf(const std::vector<std::pair<std::string, std::string>> &members)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *output = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = zip_open_from_source(output, ZIP_TRUNCATE, &error);
    // The archive owns the source once it is opened and releases it in zip_close. This extra
    // reference keeps the buffer alive so that the finished bytes can be read from it, and the
    // zip_source_free at the end gives it up.
    zip_source_keep(output);
    for (const auto &[name, bytes] : members)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    // The members' bytes are not copied when they are added; libzip reads them here, so `members`
    // has to stay alive until this call is done.
    EXPECT_EQ(zip_close(archive), 0);
    zip_source_open(output);
    zip_source_seek(output, 0, SEEK_END);
    // The position after the seek to the end is the archive's size. The second seek goes back to
    // the start, without which the read would find nothing.
    std::string bytes(std::size_t(zip_source_tell(output)), '\0');
    zip_source_seek(output, 0, SEEK_SET);
    zip_source_read(output, bytes.data(), bytes.size());
    zip_source_close(output);
    zip_source_free(output);
    return bytes;
}

// Sets the uncompressed size that both headers of the named member claim.
std::string claimingSize(std::string zip, const std::string &name, std::uint32_t size)
{
    // Walks every header with the given signature and changes only those whose stored name equals
    // `name` in full. The last three arguments are offsets from the start of the signature.
    const auto patch = [&](const std::string &signature, std::size_t nameLengthAt, std::size_t nameAt,
                           std::size_t sizeAt) {
        for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
            const std::size_t length = std::uint8_t(zip[at + nameLengthAt]) | std::uint8_t(zip[at + nameLengthAt + 1])
                                                                                  << 8;
            if (zip.compare(at + nameAt, length, name) != 0)
                continue;
            // Zip numbers are little-endian: 0xFFFFFFF0 is written as F0 FF FF FF.
            for (int i = 0; i < 4; ++i)
                zip[at + sizeAt + std::size_t(i)] = char((size >> (8 * i)) & 0xff);
        }
    };
    // The local header before the data and the entry in the central directory each hold a copy of
    // the size, at different offsets. Both are changed so that the two agree on the false claim.
    patch(std::string("PK\3\4", 4), 26, 30, 22);
    patch(std::string("PK\1\2", 4), 28, 46, 24);
    return zip;
}

// Gives each test a workspace and its file operations on an empty store folder, with a clock that
// moves only when a test advances it. The members are destroyed in reverse order, so `files` goes
// before the workspace it was built on, and the clock goes last.
class DocumentFilesTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<DocumentFiles> files;
    fs::path folder = test::testHome() / "files";

    void SetUp() override
    {
        // Both folders are emptied because the tests count the entries in `folder` and compare the
        // whole store, so anything left from before would change the results.
        fs::remove_all(test::storeFolder());
        fs::remove_all(folder);
        fs::create_directories(folder);
        renew();
    }
    // A new run of the program on whatever the store folder holds.
    void renew()
    {
        // `files` was built on the old workspace, so it is dropped before that workspace is
        // replaced. The stored state is then awaited, so the caller sees a loaded history as soon
        // as this returns.
        files.reset();
        ws = std::make_unique<Workspace>(DocumentProfile::invoice(), clock, loadFontAssets);
        files = std::make_unique<DocumentFiles>(*ws);
        await(restoreState(*ws));
    }
    QString path(const std::string &name) const { return QString::fromStdString((folder / name).string()); }
    std::vector<std::string> storedFiles() const
    {
        // Each string holds a file's name and its contents, so comparing two results shows added,
        // removed and changed files alike. The sort is needed because a directory is listed in no
        // fixed order. A store folder that does not exist gives an empty list.
        std::vector<std::string> names;
        if (fs::exists(test::storeFolder()))
            for (const auto &entry : fs::directory_iterator(test::storeFolder()))
                names.push_back(entry.path().filename().string() + "=" + test::readFileBytes(entry.path()));
        std::sort(names.begin(), names.end());
        return names;
    }
    void saveToList(const InvoiceDocument &doc)
    {
        ws->replaceDocument(doc);
        // A minute passes before each save, so no two entries share a time and newest first is a
        // definite order. A failed ASSERT leaves only this helper, not the test that called it.
        clock.advance(std::chrono::minutes(1));
        ASSERT_TRUE(await(ws->saveToList()));
    }
};
} // namespace

TEST_F(DocumentFilesTest, SaveAndOpenRoundTripEveryDocumentByteForByte)
{
    // Each round writes one file and saves a second, so six documents leave 2 x 6 = 12 entries in
    // the folder at the end.
    for (const auto &[name, doc] : testDocuments(clock)) {
        SCOPED_TRACE(name);
        const std::string text = textOf(doc);
        writeFile(folder / (name + ".fennick"), text);
        ASSERT_TRUE(await(files->openFile(path(name + ".fennick"))));
        EXPECT_EQ(ws->document(), normalisedCopy(doc, clock));
        // An opened file belongs to no entry of the saved list, so there is no current id.
        EXPECT_EQ(ws->currentId(), std::nullopt);
        EXPECT_EQ(ws->status(), QStringLiteral("Invoice opened from a file."));
        ASSERT_TRUE(await(files->saveFile(path(name + "-again.fennick"))));
        EXPECT_EQ(test::readFileBytes(folder / (name + "-again.fennick")), text);
    }
    // Only the two files of each document; no temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 12);
}

TEST_F(DocumentFilesTest, AFileThatCannotBeReadChangesNothing)
{
    // Something has to be saved first, or the checks at the end would compare an empty store with
    // an empty store.
    saveToList(sampleDocument(clock));
    const InvoiceDocument before = ws->document();
    const int revision = ws->revision();
    const auto stored = storedFiles();
    using Problem = DocumentFiles::Opening::Problem;
    fs::create_directories(folder / "a-folder.fennick");
    // A FIFO would block an open() that waits for a writer, and with it the
    // file worker and everything queued behind it.
    ASSERT_EQ(::mkfifo((folder / "fifo.fennick").c_str(), 0600), 0);
    // With bytes, a case is written to bad.fennick and its name is only a label; without them, the
    // name is itself the path to open. The case that is too large passes the limit by just the 12
    // bytes of JSON around its text.
    const struct
    {
        const char *name;
        std::optional<std::string> bytes; // none: the path as it is
        Problem problem;
        const char *status;
    } cases[] = {
        {"not JSON", "invoice, but not JSON", Problem::notDocument, "it is not a document file."},
        {"not UTF-8", "{\"clientName\":\"\xff\xfe\"}", Problem::notDocument, "it is not a document file."},
        {"an array", "[{\"clientName\":\"x\"}]", Problem::notDocument, "it is not a document file."},
        {"another program's JSON", R"({"hello":1})", Problem::notDocument, "it is not a document file."},
        {"too large", "{\"notes\":\"" + std::string(DocumentFiles::maxDocumentBytes, 'x') + "\"}", Problem::tooLarge,
         "it is larger than a document file can be (8 MB)."},
        {"empty", "", Problem::empty, "it is empty."},
        {"white space", " \n\t", Problem::empty, "it is empty."},
        {"a renamed PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Problem::image,
         "it is a picture, not a document."},
        {"a renamed JPEG", "\xff\xd8\xff\xe0\0\x10JFIF", Problem::image, "it is a picture, not a document."},
        {"missing.fennick", std::nullopt, Problem::missing, "it is not there."},
        {"a-folder.fennick", std::nullopt, Problem::notRegular, "it is not a regular file."},
        {"fifo.fennick", std::nullopt, Problem::notRegular, "it is not a regular file."},
    };
    for (const auto &[name, bytes, problem, status] : cases) {
        SCOPED_TRACE(name);
        std::string file = name;
        if (bytes) {
            file = "bad.fennick";
            writeFile(folder / file, *bytes);
        }
        const DocumentFiles::Opening opening = await(files->openFile(path(file)));
        EXPECT_EQ(opening.problem, problem);
        EXPECT_EQ(ws->status(), QStringLiteral("The file was not opened: ") + QLatin1String(status));
    }
    fs::remove(folder / "fifo.fennick");
    EXPECT_EQ(ws->document(), before);
    // The revision is compared as well as the document, because opening a file and then putting
    // the old document back would leave the document equal but not the revision.
    EXPECT_EQ(ws->revision(), revision);
    EXPECT_TRUE(ws->currentId());
    // A write set off by a refused file would come only after the autosave delay. Waiting 100 ms
    // longer gives it time to show in the store before the comparison.
    QTest::qWait(Workspace::autosaveDelayMs + 100);
    EXPECT_EQ(storedFiles(), stored);
}

TEST_F(DocumentFilesTest, SavingReplacesAFileWholeAndKeepsItsMode)
{
    // The mode 0640 differs from what a new file commonly gets, so a save that puts a new file in
    // place without copying the mode would show.
    writeFile(folder / "kept.fennick", "old contents");
    ::chmod((folder / "kept.fennick").c_str(), 0640);
    ASSERT_TRUE(await(files->saveFile(path("kept.fennick"))));
    EXPECT_EQ(test::readFileBytes(folder / "kept.fennick"), textOf(ws->document()));
    EXPECT_EQ(fs::status(folder / "kept.fennick").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_FALSE(await(files->saveFile(path("no-such-folder/x.fennick"))));
    EXPECT_FALSE(await(files->saveFile(path("")))); // the folder itself
    // One entry means that neither the successful save nor the two failed ones left a temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(DocumentFilesTest, BackupThenRestoreOnAnEmptyDataFolderGivesBackTheSameDocuments)
{
    for (const auto &[name, doc] : testDocuments(clock))
        saveToList(doc);
    // This edit is never saved to the list, so the backup has to take the open document as well as
    // the history.
    ws->document().notes = "typed after the last save";
    ws->markEdited();
    clock.advance(std::chrono::minutes(1));
    const std::vector<HistoryEntry> saved = ws->history();
    const InvoiceDocument draft = normalisedCopy(ws->document(), clock);
    ASSERT_TRUE(await(files->backUp(path("all.zip"))));

    fs::remove_all(test::storeFolder());
    renew();
    ASSERT_TRUE(ws->history().empty());
    const auto reading = await(files->readBackup(path("all.zip")));
    ASSERT_EQ(reading.problem, Problem::none);
    // The clock has not moved since the backup was made, so its time can be compared exactly.
    EXPECT_EQ(reading.createdAt.toStdString(), localIsoTimestamp(LocalDateTime::fromTimePoint(clock.now())));
    ASSERT_EQ(reading.documents.size(), saved.size() + 1); // the unsaved draft is one more
    const RestorePlan plan = files->planRestore(reading.documents);
    EXPECT_EQ(plan.added, 7);
    EXPECT_EQ(plan.leftOut, 0);

    ASSERT_TRUE(await(files->restore(reading.documents)));
    ASSERT_EQ(ws->history().size(), saved.size() + 1);
    // The draft comes first because the clock was advanced after the last save, which makes it the
    // newest. The six entries behind it must equal the old history in every compared field, not
    // just in their documents.
    EXPECT_EQ(ws->history().front().data, draft);
    EXPECT_EQ(std::vector<HistoryEntry>(ws->history().begin() + 1, ws->history().end()), saved);
    EXPECT_EQ(ws->status(), QStringLiteral("7 saved invoices restored from the backup."));
    // And so does the next run, from the store.
    renew();
    EXPECT_EQ(ws->history().size(), saved.size() + 1);

    // The same backup again adds nothing.
    ASSERT_TRUE(await(files->restore(reading.documents)));
    EXPECT_EQ(ws->history().size(), saved.size() + 1);
    EXPECT_EQ(ws->status(), QStringLiteral("Everything in the backup was already saved on this device."));
}

TEST_F(DocumentFilesTest, RestoreKeepsTheNewestTenAndCountsTheRest)
{
    for (int i = 0; i < 8; ++i)
        saveToList(makeDocument({.invoiceNumber = "OLD-" + std::to_string(i)}, clock));
    std::vector<HistoryEntry> restored;
    for (int i = 0; i < 5; ++i) {
        clock.advance(std::chrono::minutes(1));
        restored.push_back({"invoice-new-" + std::to_string(i), LocalDateTime::fromTimePoint(clock.now()), 10.0 * i,
                            makeDocument({.invoiceNumber = "NEW-" + std::to_string(i)}, clock)});
    }
    // Eight saved and five restored make 13, and the list keeps ten, so three are left out. The
    // newest ten are NEW-4 down to NEW-0 and then OLD-7 down to OLD-3.
    const RestorePlan plan = files->planRestore(restored);
    EXPECT_EQ(plan.inBackup, 5);
    EXPECT_EQ(plan.added, 5);
    EXPECT_EQ(plan.leftOut, 3);
    ASSERT_TRUE(await(files->restore(restored)));
    ASSERT_EQ(ws->history().size(), 10u);
    EXPECT_EQ(ws->history().front().data.invoiceNumber, "NEW-4");
    EXPECT_EQ(ws->history().back().data.invoiceNumber, "OLD-3");

    // A backup older than everything in a full list adds nothing, and says why.
    std::vector<HistoryEntry> older = restored;
    // The new ids keep these from matching entries already in the list, and the day taken off
    // makes them older than everything there. A full list therefore has no room for them: all five
    // count as left out and none as added.
    for (HistoryEntry &entry : older) {
        entry.id += "-old";
        entry.savedAt.date = entry.savedAt.date.plusDays(-1);
    }
    const RestorePlan none = files->planRestore(older);
    EXPECT_EQ(none.newer, 5);
    EXPECT_EQ(none.added, 0);
    EXPECT_EQ(none.leftOut, 5);
    const auto before = ws->history();
    ASSERT_TRUE(await(files->restore(older)));
    EXPECT_EQ(ws->history(), before);
    EXPECT_EQ(
        ws->status(),
        QStringLiteral("Nothing was restored: the saved list keeps the last 10 invoices, and the backup's are older."));
}

TEST_F(DocumentFilesTest, TheQuestionNamesTheSavedDocumentsANewerCopyReplaces)
{
    for (int i = 0; i < 3; ++i)
        saveToList(makeDocument({.invoiceNumber = "INV-" + std::to_string(i)}, clock));
    std::vector<HistoryEntry> restored = ws->history();
    clock.advance(std::chrono::minutes(1));
    for (HistoryEntry &entry : restored)
        entry.data.clientName = "changed elsewhere";
    // The history is newest first, so index 0 is INV-2 and index 1 is INV-1. The entry for INV-0
    // keeps its time, and its changed client name alone does not make it replace the saved one.
    restored[0].savedAt = LocalDateTime::fromTimePoint(clock.now());  // INV-2, saved later elsewhere
    restored[1].savedAt.date = restored[1].savedAt.date.plusDays(-1); // INV-1, an older save: the list's stays
    restored.push_back(
        {"invoice-new", LocalDateTime::fromTimePoint(clock.now()), 0, makeDocument({.invoiceNumber = "NEW-1"}, clock)});
    const RestorePlan plan = files->planRestore(restored);
    // The two are the later INV-2 and the new NEW-1, so a replacement counts as added too. Only
    // INV-2 is named as replaced, by its invoice number and not by its id.
    EXPECT_EQ(plan.added, 2);
    EXPECT_EQ(plan.replaced, std::vector<std::string>{"INV-2"});
}

TEST_F(DocumentFilesTest, ABackupOfManyEntriesIsReadOnlyAsFarAsTheListKeeps)
{
    // A saved list holds its newest first and at most ten; a backup that
    // lists 5000 is read to its tenth, on the worker.
    const std::string manifest = R"({"format":"fennick-backup","version":1,"createdAt":"2025-01-01T00:00:00.000"})";
    std::string history = "[";
    for (int i = 0; i < 5000; ++i)
        history += std::string(i ? "," : "") + R"({"id":"invoice-)" + std::to_string(i) +
                   R"(","savedAt":"2025-01-01T00:00:00.000","total":0,"data":{"invoiceNumber":"B-)" +
                   std::to_string(i) + R"("}})";
    history += "]";
    writeFile(folder / "many.zip", zipOf({{"manifest.json", manifest}, {"history.json", history}}));
    const auto reading = await(files->readBackup(path("many.zip")));
    ASSERT_EQ(reading.problem, Problem::none);
    ASSERT_EQ(reading.documents.size(), 10u);
    EXPECT_EQ(reading.documents.front().data.invoiceNumber, "B-0");
    // The other 5000 - 10 = 4990 entries are counted although their documents are not handed over.
    EXPECT_EQ(reading.notRead, 4990);
}

TEST_F(DocumentFilesTest, RowsPastTheLimitOfAnOpenedFileAreCounted)
{
    InvoiceDocument doc = makeDocument({}, clock);
    Json json = documentToJson(doc);
    // The rows go straight into the JSON, so the file really holds 60 whatever limit applies to a
    // document in memory.
    json["items"] = Json::array();
    for (int i = 0; i < 60; ++i)
        json["items"].push_back({{"description", "Row " + std::to_string(i)}, {"qty", 1}, {"rate", 1}});
    writeFile(folder / "rows.fennick", toJsonText(json));
    const DocumentFiles::Opening opening = await(files->openFile(path("rows.fennick")));
    ASSERT_TRUE(opening.opened());
    EXPECT_EQ(opening.rowsInFile, 60);
    EXPECT_EQ(ws->document().items.size(), maxItems);
    EXPECT_EQ(ws->status(),
              QStringLiteral("Invoice opened from a file. Only its first 50 of 60 line items were kept."));
}

TEST_F(DocumentFilesTest, AFileSavedAgainWhileItIsReadIsNeverTakenAsAMix)
{
    // Another program saves the file again and again, one of two versions of
    // different sizes; no read holds bytes of both.
    const fs::path file = folder / "rewritten.fennick";
    // 1 MiB of one letter and 1.5 MiB of another: the letters tell which version a byte came from,
    // and both sizes stay under the 8 MiB limit given to the read.
    const std::string first(1 << 20, 'a');
    const std::string second(3 << 19, 'b');
    writeFile(file, first);
    std::atomic<bool> stop = false;
    // Saved as many programs save: cut to nothing, then written a piece at a time.
    std::thread writer([&] {
        for (int round = 0; !stop; ++round) {
            // The file starts out as `first`, so round 0 writes `second` and the contents change
            // from the first round on. The pieces of 64 KiB make 24 writes for `second` and 16 for
            // `first`, which gives a read many moments to land in between.
            const std::string &version = round % 2 ? first : second;
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
            for (std::size_t at = 0; fd >= 0 && at < version.size(); at += 65536)
                if (::write(fd, version.data() + at, std::min<std::size_t>(65536, version.size() - at)) < 0)
                    break;
            ::close(fd);
        }
    });
    int whole = 0;
    for (int attempt = 0; attempt < 300; ++attempt) {
        const RegularFile read = RegularFile::read(QString::fromStdString(file.string()), 8 << 20);
        // Reporting that the file is changing is a correct answer here, so such an attempt is
        // passed over and not counted.
        if (read.outcome == RegularFile::Outcome::changing)
            continue;
        ASSERT_EQ(read.outcome, RegularFile::Outcome::read);
        const std::string bytes = read.bytes.toStdString();
        // A save caught half way is a moment of one version (and no
        // document); bytes of both versions are what no moment held.
        EXPECT_FALSE(bytes.find('a') != std::string::npos && bytes.find('b') != std::string::npos)
            << "a mix of " << bytes.size() << " bytes";
        ++whole;
    }
    // The writer has to be joined before the last read, which expects a file that nobody is
    // changing any more.
    stop = true;
    writer.join();
    // Once the writer is done, the file reads.
    EXPECT_TRUE(RegularFile::read(QString::fromStdString(file.string()), 8 << 20).ok());
    // The count is recorded and not checked, since it depends on how the two threads happen to be
    // timed. It includes reads that caught only part of one version.
    RecordProperty("whole reads", whole);
}

TEST_F(DocumentFilesTest, HostileOrForeignBackupsAreRefusedWithoutWritingAnything)
{
    saveToList(sampleDocument(clock));
    ASSERT_TRUE(await(files->backUp(path("good.zip"))));
    const std::string good = test::readFileBytes(folder / "good.zip");
    const std::string manifest = R"({"format":"fennick-backup","version":1,"createdAt":"2025-01-01T00:00:00.000"})";
    const std::string history = ws->historyText();
    // One byte past the limit, and all the same character, so the packed member is tiny and only
    // its unpacked size is too large.
    const std::string bomb(BackupArchive::maxMemberBytes + 1, '0');

    // Archives that break off, or lack a usable saved list, count as damaged; bytes that were
    // never a zip, or a zip with another manifest, count as no backup. One bad member name refuses
    // the whole archive, even with a proper history.json beside it.
    const std::vector<std::tuple<std::string, std::string, Problem>> cases = {
        {"truncated", good.substr(0, good.size() / 2), Problem::damaged},
        {"truncated at the end", good.substr(0, good.size() - 10), Problem::damaged},
        {"climbs out with ../",
         zipOf({{"manifest.json", manifest}, {"../history.json", history}, {"history.json", history}}),
         Problem::unsafe},
        {"an absolute name", zipOf({{"manifest.json", manifest}, {"/etc/passwd", "x"}, {"history.json", history}}),
         Problem::unsafe},
        {"claims 4 GB", claimingSize(good, "history.json", 0xFFFFFFF0u), Problem::tooLarge},
        {"inflates past the limit", zipOf({{"manifest.json", manifest}, {"history.json", bomb}}), Problem::tooLarge},
        {"other files", zipOf({{"readme.txt", "hello"}, {"photo.jpg", "not really"}}), Problem::notBackup},
        {"another format", zipOf({{"manifest.json", R"({"format":"other","version":1})"}, {"history.json", history}}),
         Problem::notBackup},
        {"a newer version",
         zipOf({{"manifest.json", R"({"format":"fennick-backup","version":2})"}, {"history.json", history}}),
         Problem::notBackup},
        {"no saved list", zipOf({{"manifest.json", manifest}}), Problem::damaged},
        {"a saved list that is not JSON", zipOf({{"manifest.json", manifest}, {"history.json", "[{"}}),
         Problem::damaged},
        {"not a zip", "%PDF-1.7\n", Problem::notBackup},
        {"empty", "", Problem::notBackup},
    };
    const auto stored = storedFiles();
    const auto listed = ws->history();
    for (const auto &[name, bytes, problem] : cases) {
        SCOPED_TRACE(name);
        writeFile(folder / "bad.zip", bytes);
        const auto reading = await(files->readBackup(path("bad.zip")));
        EXPECT_EQ(reading.problem, problem);
        EXPECT_TRUE(reading.documents.empty());
        // The same bytes are also unpacked directly, so the verdict must not depend on having come
        // through a file.
        EXPECT_EQ(BackupArchive::unpack(bytes).problem, problem);
    }
    EXPECT_EQ(await(files->readBackup(path("missing.zip"))).problem, Problem::damaged);
    EXPECT_EQ(ws->history(), listed);
    EXPECT_EQ(storedFiles(), stored);
    // Only good.zip and the reused bad.zip are there, so no refused archive has put a member into
    // the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// libzip is loaded by name when a backup is first made or read: a name that
// is not there is an error that says which, never a crash.
TEST(LibZipTest, LoadsTheSystemsLibraryAndNamesOneThatIsMissing)
{
    ASSERT_NE(LibZip::get(), nullptr) << LibZip::loadError();
    EXPECT_TRUE(LibZip::loadError().empty());
    std::string error;
    EXPECT_FALSE(LibZip::load("libzip-fennick-missing.so.4", error));
    EXPECT_NE(error.find("libzip-fennick-missing.so.4"), std::string::npos) << error;
    // A library that is there but is not libzip.
    error.clear();
    // zlib can be loaded but has none of libzip's functions, so this reaches the lookup of the
    // functions, a later step than the missing file above. The message has to name a function that
    // was not found.
    EXPECT_FALSE(LibZip::load("libz.so.1", error));
    EXPECT_NE(error.find("has no zip_"), std::string::npos) << error;
}
