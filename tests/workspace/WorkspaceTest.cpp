/*
 * Drives a Workspace the way an editor window would: tests change the document in place, call its
 * actions, then check the status text, the saved list, the preview PDF and the JSON on disk. The
 * fixture supplies a clock that stands still until a test advances it, and a profile whose
 * renderer counts its calls. Saves, deletions, exports and explicit preview refreshes are awaited
 * before their results are read. What follows an edit by itself, the autosave and the preview,
 * runs on real timers and is polled for instead.
 */
#include "workspace/Workspace.h"
#include "Eventually.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "pdf/ComposeError.h"
#include "workspace/FontAssets.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fennick;
using test::await;

namespace {
// Each workspace is a local of its test, so it is destroyed before the clock and the counter that
// it reaches through the fixture.
class WorkspaceTest : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};
    // Atomic, so that a renderer working on another thread can count while the test reads.
    std::atomic<int> compositions{0};

    DocumentProfile countingProfile()
    {
        DocumentProfile profile = DocumentProfile::invoice();
        // The init-capture copies the original renderer before the assignment replaces it; calling
        // profile.renderPdf from inside the lambda would instead reach the counting version.
        profile.renderPdf = [this, render = profile.renderPdf](const InvoiceDocument &doc, const FontSet &fonts,
                                                               const Clock &c, ComposePurpose purpose,
                                                               WriterMemo *memo) {
            ++compositions;
            return render(doc, fonts, c, purpose, memo);
        };
        return profile;
    }

    std::unique_ptr<Workspace> makeWorkspace()
    {
        return std::make_unique<Workspace>(countingProfile(), clock, loadFontAssets);
    }

    // Needs a draft on disk: a missing one reads as "<absent>", which is not JSON and leaves
    // nothing to dereference.
    static InvoiceDocument storedDraft()
    {
        return documentFromJson(*parseJsonText(test::readStored("draft")), FixedClock(test::pinnedNow()));
    }

    // A finished document that passes validation.
    InvoiceDocument ready(const std::string &client)
    {
        InvoiceDocument doc = sampleDocument(clock);
        doc.clientName = client;
        return doc;
    }
};
} // namespace

TEST_F(WorkspaceTest, TypingWritesTheDraftAndComposesOnceAfterThePause)
{
    auto ws = makeWorkspace();
    int draftsSaved = 0;
    QString lastStatus;
    QObject::connect(ws.get(), &Workspace::changed, [&] {
        // Counts changes into the saved status, not signals: changed may fire again with the same
        // text, and comparing with lastStatus before updating it adds 1 only at the first of them.
        draftsSaved += ws->status() != lastStatus && ws->status() == QStringLiteral("Draft saved on this device");
        lastStatus = ws->status();
    });
    // Three edits with 100 ms after each come to about 300 ms, short of the 350 ms autosave, so at
    // the end of the loop nothing may have been written or composed.
    for (int i = 0; i < 3; ++i) {
        ws->document().clientName += "abc"[i];
        ws->markEdited();
        EXPECT_EQ(ws->status(), QStringLiteral("Saving\u2026"));
        QTest::qWait(100);
    }
    EXPECT_EQ(test::readStored("draft"), "<absent>");
    EXPECT_EQ(compositions, 0);
    ASSERT_TRUE(test::eventually([&] { return ws->previewPdf().has_value(); }));
    // The extra wait gives a stray second save or composition time to show up; without it the
    // counts of one could pass too early.
    QTest::qWait(200);
    EXPECT_EQ(draftsSaved, 1);
    EXPECT_EQ(compositions, 1);
    EXPECT_EQ(ws->status(), QStringLiteral("Draft saved on this device"));
    EXPECT_EQ(storedDraft().clientName, "abc");
    EXPECT_EQ(ws->previewPdf()->left(5), QByteArray("%PDF-"));
}

// No event loop runs between the edit and the reset, so the autosave timer gets no chance to fire
// and the text on disk must come from the workspace's own shutdown.
TEST_F(WorkspaceTest, EditsOfTheLastMomentAreWrittenWhenTheProgramEnds)
{
    auto ws = makeWorkspace();
    ws->document().clientName = "typed just before closing";
    ws->markEdited();
    ws.reset(); // before the 350 ms autosave
    EXPECT_EQ(storedDraft().clientName, "typed just before closing");
}

TEST_F(WorkspaceTest, SavedListKeepsOneEntryPerDocumentAndTheNewestTen)
{
    auto ws = makeWorkspace();
    ws->replaceDocument(ready("First"));
    EXPECT_TRUE(await(ws->saveToList()));
    EXPECT_EQ(ws->status(), QStringLiteral("Invoice saved on this device."));
    const std::string firstId = *ws->currentId();
    // An id is "invoice-" and the clock's time in microseconds since the epoch. The second save,
    // one second later, must keep this id and only renew savedAt, because the document is still
    // linked to its entry.
    EXPECT_EQ(
        firstId,
        "invoice-" +
            std::to_string(
                std::chrono::duration_cast<std::chrono::microseconds>(test::pinnedNow().time_since_epoch()).count()));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(await(ws->saveToList()));
    ASSERT_EQ(ws->history().size(), 1u);
    EXPECT_EQ(ws->history()[0].savedAt, LocalDateTime::fromTimePoint(clock.now()));
    EXPECT_EQ(test::readStored("current"), firstId);

    // With "First" this makes eleven saved documents for ten places. The list runs from newest to
    // oldest, so "Client 11" is at the front and "Client 2" at the back. Each newDocument drops
    // the link to the entry before, otherwise the save would update that entry.
    for (int i = 2; i <= 11; ++i) {
        clock.advance(std::chrono::seconds(1));
        ws->newDocument();
        ws->document().clientName = "Client " + std::to_string(i);
        ASSERT_TRUE(await(ws->saveToList()));
    }
    ASSERT_EQ(ws->history().size(), 10u);
    EXPECT_EQ(ws->history().front().data.clientName, "Client 11");
    EXPECT_EQ(ws->history().back().data.clientName, "Client 2"); // "First" fell off
    const auto stored = parseJsonText(test::readStored("history"));
    ASSERT_TRUE(stored && stored->is_array());
    EXPECT_EQ(stored->size(), 10u);
    EXPECT_EQ((*stored)[0]["data"]["clientName"], "Client 11");
    EXPECT_EQ((*stored)[0]["total"].get<double>(), 0.0); // "New" starts with one blank row
}

TEST_F(WorkspaceTest, OpenUpdatesDuplicateAddsDeleteUnlinks)
{
    auto ws = makeWorkspace();
    ws->replaceDocument(ready("Acme"));
    ASSERT_TRUE(await(ws->saveToList()));
    // A copy, since later saves and deletions change the list that a reference would point into.
    const HistoryEntry saved = ws->history()[0];
    EXPECT_EQ(saved.total, 3700.39);

    clock.advance(std::chrono::seconds(1));
    // Loading the sample drops the link first, so the id seen after openEntry can only have been
    // set by opening the entry.
    ws->loadSample();
    EXPECT_EQ(ws->currentId(), std::nullopt);
    ws->openEntry(saved);
    EXPECT_EQ(ws->status(), QStringLiteral("Saved invoice opened."));
    EXPECT_EQ(ws->currentId(), saved.id);
    // Changed without markEdited: saveToList takes the document as it stands, and the link makes
    // it update the one entry instead of adding a second.
    ws->document().notes = "changed";
    ASSERT_TRUE(await(ws->saveToList()));
    ASSERT_EQ(ws->history().size(), 1u);
    EXPECT_EQ(ws->history()[0].data.notes, "changed");

    clock.advance(std::chrono::seconds(1));
    ws->duplicateEntry(ws->history()[0]);
    EXPECT_EQ(ws->status(), QStringLiteral("Invoice duplicated with a new number."));
    // The entry holds the sample's number, INV-0042, so the duplicate gets the next one.
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0043");
    ASSERT_TRUE(await(ws->saveToList()));
    ASSERT_EQ(ws->history().size(), 2u);
    EXPECT_NE(ws->history()[0].id, saved.id);

    // Deleting the current entry leaves the document on screen, unlinked.
    const HistoryEntry current = ws->history()[0];
    await(ws->deleteEntry(current));
    EXPECT_EQ(ws->status(), QStringLiteral("Saved invoice deleted."));
    EXPECT_EQ(ws->currentId(), std::nullopt);
    EXPECT_EQ(test::readStored("current"), "<absent>");
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0043");
    ASSERT_EQ(ws->history().size(), 1u);
    EXPECT_EQ(parseJsonText(test::readStored("history"))->size(), 1u);
    // The deleted id must not come back: the unlinked document is saved as a new entry, and the
    // advanced clock gives it a different id.
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(await(ws->saveToList()));
    EXPECT_NE(*ws->currentId(), current.id);
}

TEST_F(WorkspaceTest, NewAndDuplicatePassNumbersTheSavedListHas)
{
    auto ws = makeWorkspace();
    // Saved one second apart, the three end up as INV-0005, INV-0004, INV-0003 from front to back.
    for (const char *number : {"INV-0003", "INV-0004", "INV-0005"}) {
        clock.advance(std::chrono::seconds(1));
        InvoiceDocument doc = ready("Acme");
        doc.invoiceNumber = number;
        ws->replaceDocument(doc);
        ASSERT_TRUE(await(ws->saveToList()));
    }
    const HistoryEntry third = ws->history().back();
    ASSERT_EQ(third.data.invoiceNumber, "INV-0003");
    ws->openEntry(third);
    // Counting on from INV-0003 gives INV-0004, but that and INV-0005 are in the list, so the
    // number moves on to INV-0006. The duplicate gets INV-0006 as well, because the new document
    // holding it was not saved to the list.
    ws->newDocument();
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0006");
    ws->duplicateEntry(third);
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0006");
    // A free next number is the plain rule's.
    ws->openEntry(ws->history().front());
    ws->newDocument();
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0006");
}

TEST_F(WorkspaceTest, ActionsSetTheirMessagesAndTheRevision)
{
    auto ws = makeWorkspace();
    ws->document().businessName = "Northstar";
    // The revision tells the inputs to read the document again, so replacing the whole document
    // must raise it, here by exactly one.
    const int revision = ws->revision();
    ws->newDocument();
    // The typed business name made the replaced draft worth keeping.
    EXPECT_EQ(ws->status(), QStringLiteral("New invoice ready. Business details were kept. "
                                           "The previous draft is in your saved documents."));
    EXPECT_EQ(ws->document().businessName, "Northstar");
    EXPECT_EQ(ws->revision(), revision + 1);
    ws->loadSample();
    EXPECT_EQ(ws->status(), QStringLiteral("Sample invoice loaded. Replace it with your own details."));
    EXPECT_EQ(ws->document().invoiceNumber, "INV-0042");
    // The autosave then replaces the action's message.
    test::eventually([&] { return ws->status() == QStringLiteral("Draft saved on this device"); });
    // The wait's own result is ignored; on a timeout this comparison fails and prints the status
    // that was there instead.
    EXPECT_EQ(ws->status().toStdString(), "Draft saved on this device");
}

TEST_F(WorkspaceTest, RowLimitsAndLogoRemoval)
{
    auto ws = makeWorkspace();
    // Rows set directly skip addItem's limit check. From 49 rows the first addItem reaches 50
    // without complaint; the second is refused with a message and leaves the revision alone, as
    // nothing changed.
    ws->document().items.assign(49, LineItem{"x", 1, 1});
    ws->addItem();
    EXPECT_EQ(ws->document().items.size(), 50u);
    EXPECT_EQ(ws->validationMessage(), std::nullopt);
    const int revision = ws->revision();
    ws->addItem();
    EXPECT_EQ(ws->document().items.size(), 50u);
    EXPECT_EQ(ws->validationMessage(), QStringLiteral("Maximum 50 line items per invoice."));
    EXPECT_EQ(ws->revision(), revision);

    ws->document().items = {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}};
    // A successful removal also clears the message left by the refused row.
    ws->removeItem(1);
    EXPECT_EQ(ws->document().items, (std::vector<LineItem>{{"a", 1, 1}, {"c", 3, 3}}));
    EXPECT_EQ(ws->validationMessage(), std::nullopt);
    ws->removeItem(7); // out of range: nothing happens
    EXPECT_EQ(ws->document().items.size(), 2u);
    ws->document().items = {{"only", 5, 5}};
    // Removing the only row leaves a blank one in its place, so the document still has a row to
    // type into.
    ws->removeItem(0);
    EXPECT_EQ(ws->document().items, std::vector<LineItem>{LineItem{}});

    ws->document().logo = "QUJD";
    ws->removeLogo();
    EXPECT_EQ(ws->document().logo, "");
    EXPECT_EQ(ws->status(), QStringLiteral("Saving…"));
}

TEST_F(WorkspaceTest, ExportValidatesFirstAndSavesSilently)
{
    auto ws = makeWorkspace();
    ws->replaceDocument(ready(""));
    bool sawBusy = false;
    // Busy is over again by the time await returns, so the flag records whether it was set at any
    // change signal on the way.
    QObject::connect(ws.get(), &Workspace::changed, [&] { sawBusy = sawBusy || ws->busy(); });
    // Without a client name the export stops at validation: no PDF, no busy state and nothing
    // written to the saved list.
    EXPECT_EQ(await(ws->prepareExport()), std::nullopt);
    EXPECT_EQ(ws->validationMessage(), QStringLiteral("Add the client name."));
    EXPECT_FALSE(sawBusy);
    EXPECT_EQ(test::readStored("history"), "<absent>");

    ws->document().clientName = "Acme";
    ws->document().documentType = DocumentKind::estimate;
    const auto pdf = await(ws->prepareExport());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->left(5), QByteArray("%PDF-"));
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(ws->busy());
    // The export itself put this entry in the list; saveToList has not been called yet.
    ASSERT_EQ(ws->history().size(), 1u);
    EXPECT_EQ(ws->history()[0].id.rfind("invoice-", 0), 0u);               // an estimate too
    EXPECT_EQ(ws->status(), QStringLiteral("Draft saved on this device")); // silent: no list message

    EXPECT_TRUE(await(ws->saveToList()));
    EXPECT_EQ(ws->status(), QStringLiteral("Invoice saved on this device."));

    // The export is composed as a file (fennick-render writes the same
    // bytes); the preview with its faster compression.
    const InvoiceDocument copy = normalisedCopy(ws->document(), clock);
    EXPECT_TRUE(pdf->toStdString() == compose(copy, loadFontAssets(), clock, ComposePurpose::exportFile));
    await(ws->refreshPreview());
    ASSERT_TRUE(ws->previewPdf());
    EXPECT_TRUE(ws->previewPdf()->toStdString() == compose(copy, loadFontAssets(), clock, ComposePurpose::preview));
    EXPECT_NE(*ws->previewPdf(), *pdf);
}

TEST_F(WorkspaceTest, FailuresBecomeMessagesAndKeepTheOldFiles)
{
    auto ws = makeWorkspace();
    ws->document().clientName = "kept";
    await(ws->saveDraft());
    ASSERT_EQ(storedDraft().clientName, "kept");

    // Folders under the names of the temporary files make the writes fail before draft.json is
    // touched, so the earlier draft must survive.
    std::filesystem::create_directory(test::storeFolder() / "draft.json.tmp");
    std::filesystem::create_directory(test::storeFolder() / "history.json.tmp");
    ws->document().clientName = "lost";
    await(ws->saveDraft());
    EXPECT_EQ(ws->status(), QStringLiteral("Could not save on this device"));
    EXPECT_EQ(storedDraft().clientName, "kept");
    EXPECT_FALSE(await(ws->saveToList()));
    EXPECT_EQ(ws->status(), QStringLiteral("Could not save on this device."));
    EXPECT_EQ(ws->history().size(), 1u); // kept in memory for the next try

    // Editing goes on, and the next edit tries again.
    std::filesystem::remove(test::storeFolder() / "draft.json.tmp");
    // Only the draft's obstacle has been removed; history.json.tmp still blocks the list, so the
    // draft must recover without it.
    ws->document().clientName = "saved";
    ws->markEdited();
    test::eventually([&] { return ws->status() == QStringLiteral("Draft saved on this device"); });
    EXPECT_EQ(ws->status().toStdString(), "Draft saved on this device");
    EXPECT_EQ(storedDraft().clientName, "saved");
}

TEST_F(WorkspaceTest, FontsThatCannotBeReadEmptyThePreviewAndFailTheExport)
{
    // The loader's exception reaches the two callers differently: refreshPreview completes and
    // leaves no preview, while prepareExport passes it on. Busy must be cleared on that failing
    // path too, or it would stay set after the export ended.
    Workspace ws(DocumentProfile::invoice(), clock, []() -> FontSet { throw ComposeError("no fonts"); });
    ws.replaceDocument(ready("Acme"));
    await(ws.refreshPreview());
    EXPECT_EQ(ws.previewPdf(), std::nullopt);
    EXPECT_THROW(await(ws.prepareExport()), ComposeError);
    EXPECT_FALSE(ws.busy());
}

TEST_F(WorkspaceTest, AnOlderCompositionNeverReplacesANewerOne)
{
    DocumentProfile profile = DocumentProfile::invoice();
    // Declared before the workspace because the renderer refers to it; atomic because two
    // compositions can overlap.
    std::atomic<int> calls{0};
    profile.renderPdf = [&, render = profile.renderPdf](const InvoiceDocument &doc, const FontSet &fonts,
                                                        const Clock &c, ComposePurpose purpose, WriterMemo *memo) {
        if (++calls == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first one is slow
        return render(doc, fonts, c, purpose, memo);
    };
    Workspace ws(profile, clock, loadFontAssets);
    ws.document().clientName = "old";
    // Left running while the second refresh completes, then awaited last, so the late "old" result
    // has had its chance to overwrite the preview before it is checked.
    auto slow = ws.refreshPreview();
    ws.document().clientName = "new";
    await(ws.refreshPreview());
    await(std::move(slow));
    ASSERT_TRUE(ws.previewPdf());
    const std::string pdf = ws.previewPdf()->toStdString();
    const auto path = test::testHome() / "preview.pdf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pdftotext opens it.
    std::ofstream(path, std::ios::binary) << pdf;
    FILE *pipe = popen(("pdftotext -raw '" + path.string() + "' -").c_str(), "r");
    char buffer[65536];
    // The length from fread bounds the text, as the buffer has no terminating null. Text beyond
    // 65536 bytes would not be searched.
    const std::string text(buffer, fread(buffer, 1, sizeof buffer, pipe));
    pclose(pipe);
    EXPECT_NE(text.find("new"), std::string::npos);
    EXPECT_EQ(text.find("old"), std::string::npos);
}

// The history of edits: a typing run is one step, a step is one step, a
// replaced document is one step with its link to the saved list, and redo
// walks forward again until the next edit.
TEST_F(WorkspaceTest, UndoAndRedoOfTheDocumentAsAWhole)
{
    auto ws = makeWorkspace();
    EXPECT_FALSE(ws->canUndo());
    // Calls markEdited without an argument, which joins successive characters into one undo step;
    // Edit::step below starts a step of its own.
    const auto typeText = [&](const std::string &text) {
        for (char c : text) {
            ws->document().clientName += c;
            ws->markEdited();
        }
    };
    typeText("Acme");
    ws->document().dueDate = "2030-01-01";
    ws->markEdited(Workspace::Edit::step);
    ws->addItem();
    ASSERT_EQ(ws->document().items.size(), 2u);

    const int revision = ws->revision();
    ws->undo(); // the added row
    EXPECT_EQ(ws->document().items.size(), 1u);
    EXPECT_GT(ws->revision(), revision); // the inputs re-read the document
    ws->undo();                          // the picked date
    EXPECT_NE(ws->document().dueDate, "2030-01-01");
    EXPECT_EQ(ws->document().clientName, "Acme");
    ws->undo(); // the whole typing run
    EXPECT_EQ(ws->document().clientName, "");
    EXPECT_FALSE(ws->canUndo());
    // Three steps were undone and two are redone, the typing and the date, so the added row is
    // still waiting and canRedo stays true.
    ws->redo();
    ws->redo();
    EXPECT_EQ(ws->document().clientName, "Acme");
    EXPECT_EQ(ws->document().dueDate, "2030-01-01");
    EXPECT_TRUE(ws->canRedo());
    typeText("!"); // a new edit forgets what could be redone
    EXPECT_FALSE(ws->canRedo());

    // The sample is one step; undoing it brings the document and its link back.
    await(ws->saveToList());
    // The link belongs to the undo step: loading the sample clears it, and undo must restore the
    // id together with the text.
    const auto savedId = ws->currentId();
    ASSERT_TRUE(savedId);
    ws->loadSample();
    EXPECT_FALSE(ws->currentId());
    ws->undo();
    EXPECT_EQ(ws->document().clientName, "Acme!");
    EXPECT_EQ(ws->currentId(), savedId);
    ws->redo();
    EXPECT_EQ(ws->document().clientName, "Acme Creative Co.");

    // At least a hundred steps are kept.
    for (int i = 0; i < 150; ++i) {
        // The rate runs from 0 to 99 and then from 0 to 49, so neighbouring steps differ even at
        // the wrap and none repeats the value before it.
        ws->document().discountRate = i % 100;
        ws->markEdited(Workspace::Edit::step);
    }
    int steps = 0;
    while (ws->canUndo()) {
        ws->undo();
        ++steps;
    }
    // The walk back also passes steps made earlier in this test, so the count may exceed 150.
    EXPECT_GE(steps, 150);
}
