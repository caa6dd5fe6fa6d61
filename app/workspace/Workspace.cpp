/*
 * Holds the document being edited together with its undo history, draft, preview, saved list and
 * link to the register. An edit changes `m_document` first and then passes through `settleEdit`,
 * which records it for undo, tells the screens and starts the autosave and preview timers; a
 * document put in place of another ends there too. Database work is sent to the register's worker
 * as a function that returns a Change, which is applied back here after the wait. The workspace
 * can be destroyed during a wait, so code that uses its members afterwards tests a QPointer first.
 */
#include "Workspace.h"

#include "RestorePlan.h"
#include "StoreError.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "pdf/CiiWriter.h"
#include "pdf/ComposeError.h"
#include "register/RegisterRecord.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace fennick {

namespace {
// A task nobody awaits runs to its end on its own; it must catch what it throws.
template<typename T>
void startDetached(QCoro::Task<T> &&task)
{
    [[maybe_unused]] QCoro::Task<T> dropped = std::move(task);
}

struct ComposedOrFailed
{
    QByteArray pdf;
    std::shared_ptr<const ComposedPages> pages;
    std::string error;
    // Stands for failures that bring no reason of their own, such as an exception that is not a
    // ComposeError.
    ComposeError::Reason reason = ComposeError::Reason::missingPart;
};
} // namespace

// The store and the blank document are made from `m_profile`, because `profile` has been moved
// from by then; `m_profile` must therefore stay declared before them in the class. The last two
// steps take the blank as the state the first undo returns to and as a document nobody has touched
// yet.
Workspace::Workspace(DocumentProfile profile, const Clock &clock, FontLoader fontLoader, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_clock(clock), m_store(QString::fromStdString(m_profile.slug)),
      m_fontLoader(std::move(fontLoader)), m_document(m_profile.blank(clock))
{
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(autosaveDelayMs);
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(previewDelayMs);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { startDetached(saveDraft()); });
    connect(&m_previewTimer, &QTimer::timeout, this, [this] { startDetached(refreshPreview()); });
    forgetHistoryOfEdits();
    m_placedText = toJsonText(documentToJson(m_document));
}

// The document as it stands becomes the settled state, the one the next edit will put on the undo
// list.
void Workspace::forgetHistoryOfEdits()
{
    m_settled = {m_document, m_currentId, m_lineage};
    m_undo.clear();
    m_redo.clear();
    m_typingRun = false;
}

// Called when `m_document` already holds the edit, so the state before it has to come from
// `m_settled`. That state goes on the undo list and the present one takes its place. Typing "abc"
// into one input without a long pause gives one undo step: "a" stores the state before it, while
// "b" and "c" only move `m_settled` along.
void Workspace::recordEdit(Edit edit)
{
    // A run of typing ends after a pause, and when the typing moves to another input.
    const bool continuesRun = edit.kind == Edit::typing && m_typingRun && edit.input == m_typingInput &&
                              m_lastTyping.isValid() && m_lastTyping.elapsed() < typingRunMs;
    Snapshot now{m_document, m_currentId, m_lineage};
    if (!continuesRun) {
        m_undo.push_back(std::move(m_settled));
        if (m_undo.size() > std::size_t(undoLimit))
            m_undo.pop_front();
    }
    // The undone states followed from a document that has now gone another way.
    m_redo.clear();
    m_settled = std::move(now);
    m_typingRun = edit.kind == Edit::typing;
    m_typingInput = edit.input;
    // Started again at each typed edit, so the run is ended by a pause between two keys and not by
    // its total length.
    if (m_typingRun)
        m_lastTyping.start();
}

// Puts a state from the history on screen. It does not go through `settleEdit`, which would record
// the undo itself as an edit and clear the redo list. The caller has already put the state being
// left on the opposite list.
void Workspace::restoreSnapshot(Snapshot snapshot)
{
    // Compared before the id is moved below. Only a changed link is written to the disk and makes
    // the saved list refresh.
    const bool relinked = snapshot.currentId != m_currentId;
    m_document = std::move(snapshot.document);
    m_currentId = std::move(snapshot.currentId);
    m_lineage = snapshot.lineage;
    m_copiedFrom.reset();
    m_settled = {m_document, m_currentId, m_lineage};
    m_typingRun = false;
    if (relinked)
        linkCurrent();
    ++m_revision;
    m_validationMessage.reset();
    m_status = QStringLiteral("Saving\u2026");
    notify(Change::document | Change::values | Change::structure | Change::status |
           (relinked ? Change::savedList : Changes()));
    scheduleAutosave();
    schedulePreview();
}

// With states A, B and C made in turn and C on screen, an undo moves C to the redo list and shows
// B, leaving A to undo.
void Workspace::undo()
{
    if (m_undo.empty())
        return;
    Snapshot previous = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back({m_document, m_currentId, m_lineage});
    restoreSnapshot(std::move(previous));
}

void Workspace::redo()
{
    if (m_redo.empty())
        return;
    Snapshot next = std::move(m_redo.back());
    m_redo.pop_back();
    // Needs no trimming: a redo only takes back what an undo moved over, so both lists together
    // stay within `undoLimit`.
    m_undo.push_back({m_document, m_currentId, m_lineage});
    restoreSnapshot(std::move(next));
}

// Brings the stored link in line with `m_currentId` without waiting for it. The store works in the
// order its operations were started, so after several quick changes the last link is the one that
// stays.
void Workspace::linkCurrent()
{
    if (m_currentId)
        startDetached(writeCurrentQuietly(*m_currentId));
    else
        startDetached(removeCurrentQuietly());
}

// The write blocks, since no coroutine could carry on in an object that is going away. An idle
// timer means that no edit is waiting, because `saveDraft` stops it before it takes the text.
Workspace::~Workspace()
{
    // Edits of the last 350 ms would be lost with the timer: write them now.
    if (m_autosaveTimer.isActive())
        m_store.writeTextNow(QStringLiteral("draft"), QString::fromStdString(toJsonText(documentToJson(m_document))));
}

void Workspace::notify(Changes what)
{
    Q_EMIT changed(what);
}

// Called after the change to `m_document`. Only a structure edit raises `m_revision`; typing
// leaves it alone.
void Workspace::markEdited(Edit edit)
{
    // The input that made the edit shows it; the others show the document still.
    Changes what = Change::document;
    if (edit.kind == Edit::structure) {
        ++m_revision;
        what |= Change::values | Change::structure;
    }
    // An issued document is not edited in place: the edit ends up in a copy. The copy is made
    // before `settleEdit`, so the new state is recorded without the link, while the undo step
    // still holds the issued document with its own.
    if (currentIssuedRow()) {
        copyIssuedDocument(); // another number, another link
        what |= Change::values | Change::structure | Change::savedList;
    }
    settleEdit(edit, what);
}

// The common end of an edit. It is recorded before the screens are told, so the undo history is up
// to date when they refresh. The validation message goes because it spoke of the document before
// the edit.
void Workspace::settleEdit(Edit edit, Changes what)
{
    recordEdit(edit);
    m_validationMessage.reset();
    m_status = QStringLiteral("Saving\u2026");
    notify(what | Change::status);
    scheduleAutosave();
    schedulePreview();
}

void Workspace::scheduleAutosave()
{
    // Each edit puts the write off by the usual pause, but never past the
    // longest wait after the first unsaved edit: steady typing is saved too.
    if (!m_unsavedSince.isValid())
        m_unsavedSince.start();
    // If the usual pause is 350 ms but only 200 ms of the longest wait are left, the timer gets
    // 200. Once the longest wait has passed it gets 0, and the draft is written as soon as the
    // event loop runs again.
    const qint64 left = autosaveLongestWaitMs - m_unsavedSince.elapsed();
    m_autosaveTimer.start(int(std::clamp<qint64>(left, 0, autosaveDelayMs)));
}

void Workspace::schedulePreview()
{
    // Starting a running timer begins its wait again, so a burst of edits composes once, after the
    // last. Unlike the autosave it has no longest wait.
    m_previewTimer.start();
}

// Writes the draft and tells the outcome in the status. A failed write is not thrown, so the timer
// can start this without anyone awaiting it, and `saveToList` does not learn of the failure.
QCoro::Task<> Workspace::saveDraft()
{
    // Both are reset before the text is taken: an edit made while the write is under way then
    // starts a wait of its own and is saved by the next one.
    m_autosaveTimer.stop();
    m_unsavedSince.invalidate();
    QPointer<Workspace> self(this);
    const QString text = QString::fromStdString(toJsonText(documentToJson(m_document)));
    QString status = QStringLiteral("Draft saved on this device");
    try {
        auto writing = m_store.writeText(QStringLiteral("draft"), text);
        co_await writing;
    } catch (const std::exception &) {
        status = QStringLiteral("Could not save on this device");
    }
    if (!self)
        co_return;
    m_status = status;
    notify(Change::status);
}

QCoro::Task<FontSet> Workspace::loadFonts()
{
    // Loaded at the first composition and kept. A loader that throws leaves `m_fonts` empty, so
    // the next composition tries again.
    if (!m_fonts)
        m_fonts = m_fontLoader();
    // A copy: QCoro 0.8 moves from an lvalue given to co_return.
    co_return FontSet(*m_fonts);
}

// Composes a copy of the document on a pool thread. What goes wrong there comes back as text with
// a reason and is thrown here as ComposeError, so callers have one kind of failure to tell the
// user about.
QCoro::Task<Workspace::Composed> Workspace::composeCurrent(ComposePurpose purpose)
{
    // Later edits must not reach a composition already under way.
    const InvoiceDocument copy = normalisedCopy(m_document, m_clock);
    auto loading = loadFonts();
    const FontSet fonts = co_await loading;
    // Named, not a temporary of the co_await expression: g++ 12 destroys
    // such temporaries twice.
    auto composition = QtConcurrent::run([render = m_profile.renderPdf, copy, fonts, &clock = m_clock, purpose,
                                          memo = m_writerMemo]() -> ComposedOrFailed {
        try {
            Composition composed = render(copy, fonts, clock, purpose, memo.get());
            return {QByteArray(composed.pdf.data(), qsizetype(composed.pdf.size())), std::move(composed.pages), {}};
        } catch (const ComposeError &e) {
            return {{}, {}, e.what(), e.reason()};
        } catch (const std::exception &e) {
            return {{}, {}, e.what()};
        }
    });
    ComposedOrFailed composed = co_await composition;
    if (!composed.error.empty())
        throw ComposeError(composed.error, composed.reason);
    co_return Composed{std::move(composed.pdf), std::move(composed.pages)};
}

QCoro::Task<QByteArray> Workspace::composeCurrentPdf(ComposePurpose purpose)
{
    auto composing = composeCurrent(purpose);
    const Composed composed = co_await composing;
    co_return composed.pdf;
}

// Composes the preview and shows it unless it has been overtaken. It catches its own failures,
// since the timer starts it without awaiting it.
QCoro::Task<> Workspace::refreshPreview()
{
    QPointer<Workspace> self(this);
    // Each call takes the next number. If composition 4 is still running when 5 starts, the result
    // of 4 is dropped whichever of them ends first.
    const quint64 generation = ++m_previewGeneration;
    std::optional<Composed> composed;
    std::optional<ComposeError::Reason> refusal;
    try {
        auto composing = composeCurrent(ComposePurpose::preview);
        composed = co_await composing;
    } catch (const ComposeError &e) {
        refusal = e.reason();
    } catch (const std::exception &) {
        refusal = ComposeError::Reason::missingPart;
    }
    // A newer composition has started since: its result is the one to show.
    if (!self || generation != m_previewGeneration)
        co_return;
    // Set on success too, where it is empty and so clears an earlier refusal.
    m_previewRefusal = refusal;
    if (composed) {
        m_previewPdf = std::move(composed->pdf);
        m_previewPages = std::move(composed->pages);
    } else {
        // The old pages go as well: they would show a document that is no longer the one being
        // edited.
        m_previewPdf.reset();
        m_previewPages.reset();
    }
    notify(Change::preview);
}

// Catches everything because `linkCurrent` awaits neither this nor the removal below. A failure
// here costs only the link at the next start, not a document.
QCoro::Task<> Workspace::writeCurrentQuietly(std::string id)
{
    try {
        auto writing = m_store.writeText(QStringLiteral("current"), QString::fromStdString(id));
        co_await writing;
    } catch (const std::exception &) {
    }
}

QCoro::Task<> Workspace::removeCurrentQuietly()
{
    try {
        auto removing = m_store.removeCurrent();
        co_await removing;
    } catch (const std::exception &) {
    }
}

// Puts another document in place as one undo step. Its text is remembered as placed, so replacing
// it again untouched keeps no draft. The new lineage keeps `saveToList` from linking the undo
// states of the document before to this one's entry. Document, id and lineage must all be set
// before `settleEdit`, which takes them into the snapshot.
void Workspace::replaceDocument(InvoiceDocument document, std::optional<std::string> currentId)
{
    m_document = std::move(document);
    m_currentId = std::move(currentId);
    m_copiedFrom.reset();
    m_placedText = toJsonText(documentToJson(m_document));
    ++m_lineage;
    ++m_revision;
    linkCurrent();
    // Sets the status to "Saving…", so a caller with a message of its own sets it after this.
    settleEdit(Edit::step, everything);
}

// Whether replacing the document now would lose work. Documents are compared by their JSON text.
// Nothing is lost when the text is as it was placed, was kept once already, equals the saved entry
// it is linked to, or differs from a blank only in number and dates.
bool Workspace::draftNeedsKeeping() const
{
    const std::string text = toJsonText(documentToJson(m_document));
    if (text == m_placedText || m_keptTexts.contains(text))
        return false;
    if (m_currentId) {
        const auto listed = std::find_if(m_history.begin(), m_history.end(),
                                         [&](const HistoryEntry &e) { return e.id == *m_currentId; });
        if (listed != m_history.end() && toJsonText(documentToJson(listed->data)) == text)
            return false;
    }
    // A blank of any day (a draft restored at start-up has no placed text
    // of this run): only the number and the dates would differ.
    const auto withoutNumberAndDates = [](InvoiceDocument doc) {
        doc.invoiceNumber.clear();
        doc.issueDate.clear();
        doc.dueDate.clear();
        return toJsonText(documentToJson(doc));
    };
    // A blank restored from yesterday's draft has another date and perhaps another number, yet
    // compares equal to today's.
    return withoutNumberAndDates(m_document) != withoutNumberAndDates(m_profile.blank(m_clock));
}

// Keeps the draft that is about to be replaced and says whether it did. It reads `m_document`, so
// it has to be called before `replaceDocument`.
bool Workspace::keepReplacedDraft()
{
    if (!draftNeedsKeeping())
        return false;
    // Remembered so that the same text, back on screen after an undo, is not kept a second time.
    m_keptTexts.insert(toJsonText(documentToJson(m_document)));
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now().time_since_epoch()).count();
    // An id of its own even when the draft was opened from a saved entry:
    // the entry keeps what was saved, the register the edits besides.
    std::string id = m_profile.noun + "-" + std::to_string(micros);
    const auto taken = [&](const std::string &candidate) {
        return m_register.row(candidate) || std::any_of(m_history.begin(), m_history.end(),
                                                        [&](const HistoryEntry &e) { return e.id == candidate; });
    };
    // With the noun "invoice" and a clock at 1700000000000000 the ids tried are
    // "invoice-1700000000000000", then the same with "-2" and "-3". The saved list and the
    // register are both searched, as either may hold an id the other lacks.
    for (int suffix = 2; taken(id); ++suffix)
        id = m_profile.noun + "-" + std::to_string(micros) + "-" + std::to_string(suffix);
    HistoryEntry entry{id, LocalDateTime::fromTimePoint(m_clock.now()), computeTotals(m_document).total,
                       normalisedCopy(m_document, m_clock)};
    // With a register the draft goes there alone and takes no place in the saved list. Without one
    // it goes to the front of that list, which may push the last entry out.
    if (m_register.isAvailable()) {
        startDetached(recordKeptDraft(currentRecord(entry)));
    } else {
        m_history.insert(m_history.begin(), std::move(entry));
        if (m_history.size() > std::size_t(m_profile.historyLimit))
            m_history.resize(std::size_t(m_profile.historyLimit));
        // The workspace and text are parameters, not captures: parameters are copied into the
        // coroutine and live as long as it does, while captures would die with this temporary
        // lambda at its first wait.
        startDetached([](Workspace *self, QString text) -> QCoro::Task<> {
            try {
                auto writing = self->m_store.writeText(QStringLiteral("history"), text);
                co_await writing;
            } catch (const std::exception &) {
            }
        }(this, QString::fromStdString(historyText())));
    }
    return true;
}

QCoro::Task<> Workspace::recordKeptDraft(RegisterRecord record)
{
    QPointer<Workspace> self(this);
    // Runs on the register's worker and works on its own copy of the record, so it touches nothing
    // of the workspace. The row is read back in the same job, and `apply` then brings the rows
    // held here in line with the database.
    auto recording = m_register.run([record](RegisterDatabase &db) {
        db.record(record);
        DocumentRegister::Change change;
        if (auto row = db.row(record.summary.id))
            change.rows.push_back(std::move(*row));
        return change;
    });
    const DocumentRegister::Change change = co_await recording;
    if (!self)
        co_return;
    // The user has been told that the draft was kept, so a failure is put in the status as well as
    // in the log.
    if (!m_register.apply(change)) {
        qWarning("fennick: the register did not keep the replaced draft: %s", change.error.c_str());
        m_status = QStringLiteral("The previous draft could not be kept: %1").arg(QString::fromStdString(change.error));
    }
    notify(Change::savedList | Change::status);
}

// Gives the final message after a replacement, in place of the "Saving…" that `replaceDocument`
// left. `draftKept` is sent last, when the status already speaks of the kept draft.
void Workspace::setReplacedStatus(const std::string &text, bool keptDraft)
{
    m_status = message(text);
    if (keptDraft)
        m_status += QStringLiteral(" The previous draft is in your saved documents.");
    notify(keptDraft ? Changes(Change::status) | Change::savedList : Changes(Change::status));
    if (keptDraft)
        Q_EMIT draftKept();
}

// The screens refresh synchronously on `changed`, so the actions below tell
// them again once their own message is set; otherwise "Saving…" would stay
// on screen until the autosave.
void Workspace::newDocument()
{
    const bool kept = keepReplacedDraft();
    // Built from the document still on screen, so it has to come before the replacement.
    InvoiceDocument next = m_profile.next(m_document, m_clock);
    giveFreeNumber(next);
    replaceDocument(std::move(next));
    setReplacedStatus("New " + m_profile.noun + " ready. Business details were kept.", kept);
}

void Workspace::loadSample()
{
    const bool kept = keepReplacedDraft();
    replaceDocument(m_profile.sample(m_clock));
    setReplacedStatus("Sample " + m_profile.noun + " loaded. Replace it with your own details.", kept);
}

void Workspace::openEntry(const HistoryEntry &entry)
{
    const bool kept = keepReplacedDraft();
    // The id links the document to its entry: the next save replaces that entry and does not add a
    // second one.
    replaceDocument(normalisedCopy(entry.data, m_clock), entry.id);
    setReplacedStatus("Saved " + m_profile.noun + " opened.", kept);
}

void Workspace::duplicateEntry(const HistoryEntry &entry)
{
    const bool kept = keepReplacedDraft();
    InvoiceDocument copy = m_profile.duplicate(normalisedCopy(entry.data, m_clock), m_clock);
    // The number `duplicate` gives may belong to a later document already, so it is checked
    // against the numbers in use.
    giveFreeNumber(copy);
    replaceDocument(std::move(copy));
    setReplacedStatus(m_profile.capitalisedNoun() + " duplicated with a new number.", kept);
}

// `rowsInFile` only shapes the message. The document is taken as it comes, and a count above
// `maxItems` adds the sentence about the rows left out.
void Workspace::openDocument(InvoiceDocument document, int rowsInFile)
{
    const bool kept = keepReplacedDraft();
    replaceDocument(std::move(document));
    std::string text = m_profile.capitalisedNoun() + " opened from a file.";
    if (rowsInFile > int(maxItems))
        text += " Only its first " + std::to_string(maxItems) + " of " + std::to_string(rowsInFile) +
                " line items were kept.";
    setReplacedStatus(text, kept);
}

void Workspace::reportUnreadableFile(const QString &reason)
{
    m_status = QStringLiteral("The file was not opened: %1").arg(reason);
    notify(Change::status);
}

// Merges a backup's entries into the saved list and writes it. The list in memory is the merged
// one even when the write fails; the result and the status tell that it is not on the disk.
QCoro::Task<bool> Workspace::addRestoredEntries(std::vector<HistoryEntry> entries)
{
    QPointer<Workspace> self(this);
    RestorePlan plan = RestorePlan::make(m_history, entries, m_profile.historyLimit);
    m_history = std::move(plan.list);
    bool saved = true;
    try {
        auto writing = m_store.writeText(QStringLiteral("history"), QString::fromStdString(historyText()));
        co_await writing;
    } catch (const std::exception &) {
        saved = false;
    }
    if (!self)
        co_return false;
    const std::string &noun = m_profile.noun;
    if (!saved)
        m_status = QStringLiteral("Could not save on this device.");
    else if (plan.added == 0 && plan.newer > 0)
        m_status = message("Nothing was restored: the saved list keeps the last " +
                           std::to_string(m_profile.historyLimit) + " " + noun + "s, and the backup's are older.");
    else if (plan.added == 0)
        m_status = QStringLiteral("Everything in the backup was already saved on this device.");
    else
        m_status = message(std::to_string(plan.added) + " saved " + noun + (plan.added == 1 ? "" : "s") +
                           " restored from the backup.");
    notify();
    co_return saved;
}

// The entries are written in the order of the list, newest save first, which is the order they are
// read back in at the next start.
std::string Workspace::historyText() const
{
    Json list = Json::array();
    for (const HistoryEntry &entry : m_history)
        list.push_back(historyEntryToJson(entry));
    return toJsonText(list);
}

// Takes the entry by value, because a reference into `m_history` would lose its target at the
// erase. A failing write throws to the caller, after the entry has left the list in memory.
QCoro::Task<> Workspace::deleteEntry(HistoryEntry entry)
{
    QPointer<Workspace> self(this);
    std::erase_if(m_history, [&](const HistoryEntry &e) { return e.id == entry.id; });
    if (m_currentId == entry.id) {
        m_currentId.reset();
        // The link goes before the list is written, so a stop between the two leaves no stored
        // link to an entry that is gone from the list.
        auto removing = m_store.removeCurrent();
        co_await removing;
        if (!self)
            co_return;
    }
    auto writing = m_store.writeText(QStringLiteral("history"), QString::fromStdString(historyText()));
    co_await writing;
    if (!self)
        co_return;
    m_status = message("Saved " + m_profile.noun + " deleted.");
    notify();
}

QCoro::Task<> Workspace::undeleteEntry(HistoryEntry entry, std::size_t position, bool wasCurrent)
{
    QPointer<Workspace> self(this);
    // Makes sure the id is in the list only once, should it have come back in the meantime.
    std::erase_if(m_history, [&](const HistoryEntry &e) { return e.id == entry.id; });
    const std::string id = entry.id;
    // Linked again only while the document is still the one deleted: after
    // a New or an Open the link would tie another document to the entry.
    const bool stillCurrent =
        wasCurrent && !m_currentId && toJsonText(documentToJson(m_document)) == toJsonText(documentToJson(entry.data));
    // The old position may lie past the end of a list that has shrunk: position 5 in a list of 3
    // puts the entry last.
    m_history.insert(m_history.begin() + std::ptrdiff_t(std::min(position, m_history.size())), std::move(entry));
    if (m_history.size() > std::size_t(m_profile.historyLimit))
        m_history.resize(std::size_t(m_profile.historyLimit));
    if (stillCurrent) {
        m_currentId = id;
        // The settled state is linked too, so undoing the next edit comes back to a linked
        // document.
        m_settled.currentId = m_currentId;
        auto writingCurrent = m_store.writeText(QStringLiteral("current"), QString::fromStdString(id));
        co_await writingCurrent;
        if (!self)
            co_return;
    }
    auto writing = m_store.writeText(QStringLiteral("history"), QString::fromStdString(historyText()));
    co_await writing;
    if (!self)
        co_return;
    m_status = message("Saved " + m_profile.noun + " restored.");
    notify(Change::savedList | Change::status);
}

// Saves the document to the front of the list, then the link, the draft and the register's record.
// Returns whether the list and the link were written; a failure of the draft or the register does
// not change that. With `silent` the closing message is left out, for callers that go on and set
// their own.
QCoro::Task<bool> Workspace::saveToList(bool silent)
{
    QPointer<Workspace> self(this);
    if (!m_currentId) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now().time_since_epoch()).count();
        // A document saved for the first time gets its id from the clock's microseconds. Later
        // saves keep it and so replace the same entry.
        m_currentId = m_profile.noun + "-" + std::to_string(micros);
        // Every state of this document in the history of edits is now linked
        // to the entry, so an undo never unlinks it and a later save never
        // makes a second entry.
        for (Snapshot &s : m_undo)
            if (s.lineage == m_lineage)
                s.currentId = m_currentId;
        for (Snapshot &s : m_redo)
            if (s.lineage == m_lineage)
                s.currentId = m_currentId;
        m_settled.currentId = m_currentId;
    }
    HistoryEntry entry{*m_currentId, LocalDateTime::fromTimePoint(m_clock.now()), computeTotals(m_document).total,
                       normalisedCopy(m_document, m_clock)};
    std::vector<HistoryEntry> list{std::move(entry)};
    // With a limit of 3 and the list A, B, C, saving a new D gives D, A, B, while saving B again
    // gives B, A, C.
    for (HistoryEntry &old : m_history) {
        if (old.id != *m_currentId && list.size() < std::size_t(m_profile.historyLimit))
            list.push_back(std::move(old));
    }
    m_history = std::move(list);
    // From here on the document counts as untouched, so replacing it keeps no extra draft.
    m_placedText = toJsonText(documentToJson(m_document));
    // Taken before the first wait: the front of the list may be another entry afterwards. The id
    // is copied below for the same reason.
    const RegisterRecord record = currentRecord(m_history.front());

    bool saved = true;
    try {
        const std::string id = *m_currentId;
        // The list is written before the link, so the stored link does not name an entry the
        // stored list lacks.
        auto writingHistory = m_store.writeText(QStringLiteral("history"), QString::fromStdString(historyText()));
        co_await writingHistory;
        if (!self)
            co_return false;
        auto writingCurrent = m_store.writeText(QStringLiteral("current"), QString::fromStdString(id));
        co_await writingCurrent;
        if (!self)
            co_return false;
        auto savingDraft = saveDraft();
        co_await savingDraft;
    } catch (const std::exception &) {
        saved = false;
    }
    if (!self)
        co_return false;
    if (m_register.isAvailable()) {
        // The saved list stays as it was said to be; the register keeps
        // every document besides. A register that fails is told in the log.
        auto recording = m_register.run([record](RegisterDatabase &db) {
            db.record(record);
            DocumentRegister::Change change;
            if (auto row = db.row(record.summary.id))
                change.rows.push_back(std::move(*row));
            return change;
        });
        const DocumentRegister::Change change = co_await recording;
        if (!self)
            co_return false;
        if (!m_register.apply(change))
            qWarning("fennick: the register did not keep the save: %s", change.error.c_str());
    }
    if (!self)
        co_return false;
    if (!silent) {
        m_status = saved ? message(m_profile.capitalisedNoun() + " saved on this device.")
                         : QStringLiteral("Could not save on this device.");
    }
    notify();
    co_return saved;
}

// Built from the entry it is given and not from the document on screen, so it serves the whole
// saved list and restored entries as well.
RegisterRecord Workspace::currentRecord(const HistoryEntry &entry) const
{
    return registerRecordOf(entry.id, localIsoTimestamp(entry.savedAt), entry.data);
}

// The register's row of the document on screen, or null when the document is unlinked, unknown to
// the register or still a draft there. A state other than draft counts as issued.
const RegisterRow *Workspace::currentIssuedRow() const
{
    if (!m_currentId)
        return nullptr;
    const RegisterRow *row = m_register.row(*m_currentId);
    return row && row->state != RegisterState::draft ? row : nullptr;
}

// Looks in both places, because the register may be closed while the saved list goes on, and may
// hold documents the list has dropped. A document in both gives its number twice.
std::vector<std::string> Workspace::numbersTaken(const std::string &kind) const
{
    std::vector<std::string> taken;
    for (const RegisterRow &row : m_register.rows()) {
        if (row.kind == kind)
            taken.push_back(row.number);
    }
    for (const HistoryEntry &entry : m_history) {
        if (kindText(entry.data.documentType) == kind)
            taken.push_back(entry.data.invoiceNumber);
    }
    return taken;
}

// The same search with the issue date beside each number, which the choice of the next number in a
// range needs.
std::vector<NumberedDocument> Workspace::numberedDocuments(const std::string &kind) const
{
    std::vector<NumberedDocument> numbered;
    for (const RegisterRow &row : m_register.rows()) {
        if (row.kind == kind)
            numbered.push_back({row.number, row.issueDate});
    }
    for (const HistoryEntry &entry : m_history) {
        if (kindText(entry.data.documentType) == kind)
            numbered.push_back({entry.data.invoiceNumber, entry.data.issueDate});
    }
    return numbered;
}

QCoro::Task<bool> Workspace::setNumberRange(std::string kind, std::optional<NumberRange> range)
{
    QPointer<Workspace> self(this);
    auto setting = m_register.run([kind, range](RegisterDatabase &db) {
        db.setNumberRange(kind, range);
        DocumentRegister::Change change;
        // Read back in the same job, so the ranges shown are the ones the database holds after the
        // change.
        change.ranges = db.numberRanges();
        return change;
    });
    const DocumentRegister::Change change = co_await setting;
    if (!self)
        co_return false;
    const bool ok = m_register.apply(change);
    notify();
    co_return ok;
}

std::string Workspace::freeNumberAfter(const std::string &kind, const std::string &number) const
{
    // The search starts at the number after the given one, so the given number itself is not
    // offered.
    return freeDocumentNumber(nextDocumentNumber(number), numbersTaken(kind));
}

// Numbers a new document. A range set for its kind comes first, asked for the document's own issue
// date or for today when that date cannot be read. Without a range, or when the range yields no
// number, the search starts from the number the document already has.
void Workspace::giveFreeNumber(InvoiceDocument &document) const
{
    const std::string kind(kindText(document.documentType));
    if (const auto range = m_register.numberRange(kind)) {
        const auto date = parseIsoDate(document.issueDate);
        if (const auto next = nextNumberInRange(*range, numberedDocuments(kind),
                                                date ? date->normalised() : localDate(m_clock.now()))) {
            document.invoiceNumber = *next;
            return;
        }
    }
    document.invoiceNumber = freeDocumentNumber(document.invoiceNumber, numbersTaken(kind));
}

void Workspace::chooseClient(std::size_t index)
{
    // The index counts in the register's list as it is now; one past its end is ignored and the
    // document stays as it was.
    if (index >= m_register.clients().size())
        return;
    fillClient(m_document, m_register.clients()[index]);
    markStructureChanged();
}

void Workspace::chooseItem(int row, std::size_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (row < 0 || std::size_t(row) >= m_document.items.size() || index >= m_register.items().size())
        return;
    fillItem(m_document.items[std::size_t(row)], m_register.items()[index], m_document.documentLanguage);
    markStructureChanged();
}

// Turns the edited issued document into a new one with its own number and no link. Needs
// `currentIssuedRow` to be set, as `markEdited` checks before it calls this. `m_document` already
// holds the user's edit, so the edit lives on in the copy while the register's document stays as
// issued.
void Workspace::copyIssuedDocument()
{
    const RegisterRow *issued = currentIssuedRow();
    const std::string issuedNumber = issued->number;
    const std::string kind = issued->kind;
    InvoiceDocument copy = m_profile.duplicate(m_document, m_clock);
    // Also the starting point for `giveFreeNumber` below when the kind's range has no number to
    // give.
    copy.invoiceNumber = freeNumberAfter(kind, issuedNumber);
    if (m_register.numberRange(kind))
        giveFreeNumber(copy); // the kind's range numbers it
    m_document = std::move(copy);
    m_currentId.reset();
    m_copiedFrom = issuedNumber;
    // A lineage of its own keeps the first save of the copy from relinking the undo states that
    // belong to the issued document.
    ++m_lineage;
    ++m_revision;
    linkCurrent();
}

// Says whether the document is issued itself or was made from an issued one. Being issued comes
// first; the copy note lasts until another document or an earlier state is put in place.
Workspace::IssuedNote Workspace::issuedNote() const
{
    IssuedNote note;
    if (const RegisterRow *issued = currentIssuedRow()) {
        note.kind = IssuedNote::Kind::issued;
        note.number = QString::fromStdString(issued->number);
        note.issuedAt = QString::fromStdString(issued->issuedAt);
    } else if (m_copiedFrom) {
        note.kind = IssuedNote::Kind::copy;
        note.number = QString::fromStdString(*m_copiedFrom);
    }
    return note;
}

QCoro::Task<> Workspace::openRegister()
{
    // Never changes what the saved list, the draft or the link read.
    QPointer<Workspace> self(this);
    // The saved list goes along as records, so a newly made register can start with them.
    std::vector<RegisterRecord> saved;
    for (const HistoryEntry &entry : m_history)
        saved.push_back(currentRecord(entry));
    auto opening = m_register.open(std::move(saved), m_clock.now());
    const DocumentRegister::Change change = co_await opening;
    if (!self)
        co_return;
    const QString file = QDir::toNativeSeparators(m_register.path());
    // After what the restore said about the other files, if anything.
    const QString before = m_status.isEmpty() ? QString() : m_status + QLatin1Char(' ');
    // There are three outcomes to tell apart: `apply` fails when there is no register to work
    // with; an error on a successful change means the old file was put aside, with its new path in
    // `change.text`; without an error the register opened normally.
    if (!m_register.apply(change)) {
        qWarning("fennick: no register: %s", change.error.c_str());
        m_status = before + QStringLiteral("The register %1 could not be opened: %2. Documents are saved as before.")
                                .arg(file, QString::fromStdString(change.error));
    } else if (!change.error.empty()) {
        qWarning("fennick: the register was put aside: %s", change.error.c_str());
        m_status =
            before + QStringLiteral("The register %1 could not be read and is kept as %2. A new one was started.")
                         .arg(file, QDir::toNativeSeparators(QString::fromStdString(change.text)));
    } else if (!change.prepared.empty()) {
        // Nothing is issued without the user: the drafts wait in Documents.
        QStringList numbers;
        for (const RegisterDatabase::Prepared &draft : change.prepared)
            numbers << QStringLiteral("%1 (%2)").arg(QString::fromStdString(draft.number),
                                                     QString::fromStdString(draft.issueDate));
        // For several drafts the first `arg` fills %1 with their count and leaves %2 for the
        // numbers; for a single one %1 takes the numbers directly.
        m_status = before + (change.prepared.size() == 1
                                 ? QStringLiteral("A recurring invoice fell due and is ready as a draft: %1. Check "
                                                  "and issue it from Documents.")
                                 : QStringLiteral("%1 recurring invoices fell due and are ready as drafts: %2. Check "
                                                  "and issue them from Documents.")
                                       .arg(change.prepared.size()))
                                .arg(numbers.join(QStringLiteral(", ")));
    } else if (m_register.rows().empty()) {
        co_return; // nothing to show yet
    }
    notify();
}

QCoro::Task<bool> Workspace::saveClient(ClientRecord client)
{
    QPointer<Workspace> self(this);
    auto saving = m_register.run([client](RegisterDatabase &db) {
        db.saveClient(client);
        DocumentRegister::Change change;
        // The catalogue is read again as a whole in the same job, not patched with the one client,
        // so the lists here match the database after the save.
        DocumentRegister::readCatalogue(db, change);
        return change;
    });
    const DocumentRegister::Change change = co_await saving;
    if (!self)
        co_return false;
    const bool ok = m_register.apply(change);
    notify();
    co_return ok;
}

QCoro::Task<bool> Workspace::mergeClients(std::int64_t keep, std::int64_t gone)
{
    QPointer<Workspace> self(this);
    auto merging = m_register.run([keep, gone](RegisterDatabase &db) {
        db.mergeClients(keep, gone);
        DocumentRegister::Change change;
        DocumentRegister::readCatalogue(db, change);
        return change;
    });
    const DocumentRegister::Change change = co_await merging;
    // False stands both for a workspace that is gone and for a change the register refused; only
    // in the second case are the screens told.
    if (!self)
        co_return false;
    const bool ok = m_register.apply(change);
    notify();
    co_return ok;
}

// Works in two stages: the file is parsed on a pool thread, then its clients are saved on the
// register's worker. A file that could not be read ends after the first stage with its problem in
// `read`, and the register is not touched.
QCoro::Task<Workspace::ClientsImported> Workspace::importClients(QByteArray bytes)
{
    QPointer<Workspace> self(this);
    ClientsImported imported;
    // Read on a worker: a file of thousands of cards takes a while.
    auto reading =
        QtConcurrent::run([bytes] { return ClientImport::fromFile(std::string_view(bytes.data(), bytes.size())); });
    imported.read = co_await reading;
    if (!self || imported.read.problem != ClientImport::Problem::none)
        co_return imported;
    // The clients are copied, not moved, because the caller gets them back in `imported.read`.
    auto saving = m_register.run([clients = imported.read.clients](RegisterDatabase &db) {
        DocumentRegister::Change change;
        change.count = db.importClients(clients);
        DocumentRegister::readCatalogue(db, change);
        return change;
    });
    const DocumentRegister::Change change = co_await saving;
    if (!self)
        co_return imported;
    imported.saved = m_register.apply(change);
    imported.added = change.count;
    notify();
    co_return imported;
}

QCoro::Task<bool> Workspace::saveItem(ItemRecord item)
{
    QPointer<Workspace> self(this);
    auto saving = m_register.run([item](RegisterDatabase &db) {
        db.saveItem(item);
        DocumentRegister::Change change;
        DocumentRegister::readCatalogue(db, change);
        return change;
    });
    const DocumentRegister::Change change = co_await saving;
    if (!self)
        co_return false;
    const bool ok = m_register.apply(change);
    notify();
    co_return ok;
}

// Takes the same two stages as `importClients`, with CSV rows in place of cards. `added` is the
// count the database gave, which need not be the number of rows read.
QCoro::Task<Workspace::ItemsImported> Workspace::importItems(QByteArray bytes)
{
    QPointer<Workspace> self(this);
    ItemsImported imported;
    auto reading =
        QtConcurrent::run([bytes] { return ItemImport::fromCsv(std::string_view(bytes.data(), bytes.size())); });
    imported.read = co_await reading;
    if (!self || imported.read.problem != ItemImport::Problem::none)
        co_return imported;
    auto saving = m_register.run([items = imported.read.items](RegisterDatabase &db) {
        DocumentRegister::Change change;
        change.count = db.importItems(items);
        DocumentRegister::readCatalogue(db, change);
        return change;
    });
    const DocumentRegister::Change change = co_await saving;
    if (!self)
        co_return imported;
    imported.saved = m_register.apply(change);
    imported.added = change.count;
    notify();
    co_return imported;
}

QCoro::Task<bool> Workspace::setRecurrence(std::string id, std::optional<Recurrence> recurrence)
{
    QPointer<Workspace> self(this);
    auto setting = m_register.run([id, recurrence](RegisterDatabase &db) {
        db.setRecurrence(id, recurrence);
        DocumentRegister::Change change;
        // All recurrences are read back, so one that was changed or taken away shows at once.
        change.recurrences = db.recurrences();
        return change;
    });
    const DocumentRegister::Change change = co_await setting;
    if (!self)
        co_return false;
    const bool ok = m_register.apply(change);
    notify();
    co_return ok;
}

// Issues the document on screen: it is checked, saved to the list, composed as PDF and then handed
// to the register with its files in one job. The register comes last, so a failure to save or to
// compose leaves nothing issued.
QCoro::Task<bool> Workspace::issueCurrent()
{
    QPointer<Workspace> self(this);
    if (currentIssuedRow()) {
        m_status = message("This " + m_profile.noun + " is issued already.");
        notify();
        co_return false;
    }
    // The refusals come before `m_busy` is set, so they can return without clearing it.
    if (isEstimate(m_document)) {
        m_validationMessage = QStringLiteral("An estimate is not issued: make it an invoice first.");
        notify();
        co_return false;
    }
    if (!m_register.isAvailable()) {
        m_status = QStringLiteral("The register is not open: nothing can be issued.");
        notify();
        co_return false;
    }
    if (const auto issue = m_profile.validate(m_document)) {
        m_validationMessage = QString::fromStdString(issue->message);
        notify();
        co_return false;
    }
    m_busy = true;
    notify();
    // From here on a return with the workspace still there goes through this, or the screens would
    // stay busy. It passes its first argument on as the result.
    const auto finish = [this](bool issued, QString status) {
        m_busy = false;
        m_status = std::move(status);
        notify();
        return issued;
    };
    auto saving = saveToList(true);
    // Silent, because the message that counts is the one about issuing. It also gives a document
    // that was never saved the id the register needs.
    const bool saved = co_await saving;
    if (!self)
        co_return false;
    if (!saved || !m_currentId)
        co_return finish(false, QStringLiteral("Could not save on this device."));
    // `saveToList` puts its entry first. Record and document are copied from it before the next
    // wait, during which the list may change and the reference lose its target.
    const HistoryEntry &entry = m_history.front();
    const RegisterRecord record = currentRecord(entry);
    const InvoiceDocument copy = entry.data;
    // The clock the PDF was made with is kept: made again with it, the
    // document gives the same bytes.
    const auto now = m_clock.now();
    // The same moment as `issuedAt` and the clock of the composition, so the three agree.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    auto loading = loadFonts();
    const FontSet fonts = co_await loading;
    if (!self)
        co_return false;
    auto composition =
        QtConcurrent::run([render = m_profile.renderPdf, copy, fonts, now, memo = m_writerMemo]() -> ComposedOrFailed {
            try {
                const FixedClock at(now);
                Composition composed = render(copy, fonts, at, ComposePurpose::exportFile, memo.get());
                return {QByteArray::fromStdString(composed.pdf), {}, {}};
            } catch (const std::exception &e) {
                return {{}, {}, e.what()};
            }
        });
    const ComposedOrFailed composed = co_await composition;
    if (!self)
        co_return false;
    if (!composed.error.empty())
        co_return finish(false, message("The " + m_profile.noun + " could not be composed: nothing was issued."));
    std::optional<std::string> xml;
    // Written from the same copy as the PDF, so both describe one document even if the one on
    // screen has been edited since.
    if (copy.eInvoice)
        xml = writeCii(copy);
    const std::string issuedAt = localIsoTimestamp(LocalDateTime::fromTimePoint(now));
    auto issuing =
        m_register.run([record, issuedAt, micros, pdf = composed.pdf.toStdString(), xml](RegisterDatabase &db) {
            db.issue(record, issuedAt, micros, pdf, xml);
            DocumentRegister::Change change;
            change.rows.push_back(*db.row(record.summary.id));
            // The invoice it credits or corrects is now marked so.
            for (RegisterRow &cited : db.citedRows(record.summary.id))
                change.rows.push_back(std::move(cited));
            DocumentRegister::readCatalogue(db, change);
            return change;
        });
    const DocumentRegister::Change change = co_await issuing;
    if (!self)
        co_return false;
    if (!m_register.apply(change))
        co_return finish(false, QStringLiteral("The register could not keep the issued %1: %2")
                                    .arg(message(m_profile.noun), QString::fromStdString(change.error)));
    co_return finish(true, message(m_profile.capitalisedNoun() + " " + record.summary.number + " issued."));
}

// Keeps two times apart: `paidOn` is the day the caller names, `recordedAt` the moment of entry.
// The id has to be one the register holds, because its row is read back after the payment.
QCoro::Task<bool> Workspace::recordPayment(std::string id, std::string paidOn, std::int64_t amount)
{
    QPointer<Workspace> self(this);
    const std::string recordedAt = localIsoTimestamp(LocalDateTime::fromTimePoint(m_clock.now()));
    auto paying = m_register.run([id, paidOn, amount, recordedAt](RegisterDatabase &db) {
        db.addPayment(id, paidOn, amount, recordedAt);
        DocumentRegister::Change change;
        change.rows.push_back(*db.row(id));
        return change;
    });
    const DocumentRegister::Change change = co_await paying;
    if (!self)
        co_return false;
    const bool recorded = m_register.apply(change);
    m_status = recorded ? QStringLiteral("Payment recorded.") : QStringLiteral("The payment could not be recorded.");
    notify();
    co_return recorded;
}

QCoro::Task<bool> Workspace::markSent(std::string id)
{
    QPointer<Workspace> self(this);
    // The date is taken here, before the job is queued, so a wait for the worker past midnight
    // does not shift it.
    auto marking = m_register.run([id, today = todayIsoDate(m_clock)](RegisterDatabase &db) {
        db.markSent(id, today);
        DocumentRegister::Change change;
        change.rows.push_back(*db.row(id));
        return change;
    });
    const DocumentRegister::Change change = co_await marking;
    if (!self)
        co_return false;
    const bool marked = m_register.apply(change);
    m_status = marked ? message(m_profile.capitalisedNoun() + " marked as sent.")
                      : QStringLiteral("Could not save on this device.");
    notify();
    co_return marked;
}

// Reads a document as the register stores it. The Change only carries the text across and is not
// applied, as nothing in the register has changed.
QCoro::Task<std::optional<InvoiceDocument>> Workspace::readRegisterDocument(std::string id)
{
    QPointer<Workspace> self(this);
    auto reading = m_register.run([id](RegisterDatabase &db) {
        DocumentRegister::Change change;
        const auto data = db.documentData(id);
        change.ok = data.has_value();
        change.text = data.value_or(std::string());
        return change;
    });
    const DocumentRegister::Change change = co_await reading;
    if (!self)
        co_return std::nullopt;
    // No data, text that is not JSON and JSON that is not an object all end in the same message
    // and an empty result.
    const auto parsed = change.ok ? parseJsonText(change.text) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
        m_status = message("The " + m_profile.noun + " could not be read from the register.");
        notify();
        co_return std::nullopt;
    }
    co_return m_profile.fromJson(*parsed, m_clock);
}

// Works out what is left of an invoice after the credit notes issued for it. The notes are found
// by the number and date they cite, and drafts do not count.
QCoro::Task<std::optional<InvoiceDocument>> Workspace::readLeftToCredit(std::string id)
{
    QPointer<Workspace> self(this);
    auto reading = readRegisterDocument(id);
    std::optional<InvoiceDocument> invoice = co_await reading;
    if (!self || !invoice)
        co_return std::nullopt;
    // The ids are gathered first, because the register's rows may be replaced during the reads
    // that follow.
    std::vector<std::string> notes;
    for (const RegisterRow &row : m_register.rows()) {
        if (row.kind == kindText(DocumentKind::creditNote) && row.state == RegisterState::issued &&
            row.citesNumber == invoice->invoiceNumber && row.citesDate == invoice->issueDate)
            notes.push_back(row.id);
    }
    std::vector<InvoiceDocument> credited;
    for (const std::string &note : notes) {
        auto readingNote = readRegisterDocument(note);
        std::optional<InvoiceDocument> read = co_await readingNote;
        if (!self)
            co_return std::nullopt;
        if (read)
            credited.push_back(std::move(*read));
    }
    co_return leftToCredit(*invoice, credited);
}

QCoro::Task<bool> Workspace::openRegisterDocument(std::string id)
{
    QPointer<Workspace> self(this);
    const auto listed =
        std::find_if(m_history.begin(), m_history.end(), [&](const HistoryEntry &e) { return e.id == id; });
    const RegisterRow *row = m_register.row(id);
    // The saved list's copy is the one its panel opens; an issued document
    // is opened as the register keeps it.
    if (listed != m_history.end() && !(row && row->state != RegisterState::draft)) {
        openEntry(*listed);
        co_return true;
    }
    auto reading = readRegisterDocument(id);
    std::optional<InvoiceDocument> stored = co_await reading;
    if (!self || !stored)
        co_return false;
    const bool kept = keepReplacedDraft();
    // Linked to its id: a draft is then saved over itself, while the first edit of an issued
    // document makes a copy through `markEdited`.
    replaceDocument(std::move(*stored), id);
    setReplacedStatus("Saved " + m_profile.noun + " opened.", kept);
    co_return true;
}

QCoro::Task<bool> Workspace::copyRegisterDocument(std::string id)
{
    QPointer<Workspace> self(this);
    auto reading = readRegisterDocument(id);
    std::optional<InvoiceDocument> stored = co_await reading;
    if (!self || !stored)
        co_return false;
    InvoiceDocument copy = m_profile.duplicate(*stored, m_clock);
    // The next number after the original's may be taken by a later document.
    giveFreeNumber(copy);
    // Done after the wait, so edits made while the register was being read are kept as well.
    const bool kept = keepReplacedDraft();
    replaceDocument(std::move(copy));
    setReplacedStatus(m_profile.capitalisedNoun() + " duplicated with a new number.", kept);
    co_return true;
}

// An issued invoice or corrective invoice can be credited until a later one has corrected it.
// Drafts, estimates and credit notes cannot.
bool Workspace::canCredit(const RegisterRow &row)
{
    return row.state == RegisterState::issued && (row.kind == "invoice" || row.kind == "correctiveInvoice") &&
           row.correctedBy.empty();
}

// The same rule holds for correcting, so an invoice is corrected once and the next correction
// starts from its corrective invoice.
bool Workspace::canCorrect(const RegisterRow &row)
{
    return canCredit(row);
}

QCoro::Task<bool> Workspace::creditRegisterDocument(std::string id, std::vector<CreditedRow> rows)
{
    QPointer<Workspace> self(this);
    const RegisterRow *row = m_register.row(id);
    // Tested before the wait; the pointer is not used after it, when the row may have been
    // replaced.
    if (!row || !canCredit(*row))
        co_return false;
    auto reading = readRegisterDocument(id);
    std::optional<InvoiceDocument> invoice = co_await reading;
    if (!self || !invoice)
        co_return false;
    // Chosen after the wait, so a number used in the meantime is skipped. The default serves as
    // the start for a register without credit notes.
    const std::string number = m_register.nextFreeNumber({std::string(kindText(DocumentKind::creditNote))},
                                                         std::string(defaultCreditNoteNumber));
    InvoiceDocument credit = creditNoteFrom(*invoice, {}, m_clock, rows);
    credit.invoiceNumber = number;
    replaceDocument(std::move(credit));
    // Set after the replacement, which leaves "Saving…" in the status.
    m_status =
        message("Credit note " + number + " of " + invoice->invoiceNumber + " made: issue it to credit the invoice.");
    notify();
    co_return true;
}

QCoro::Task<bool> Workspace::correctRegisterDocument(std::string id)
{
    QPointer<Workspace> self(this);
    const RegisterRow *row = m_register.row(id);
    if (!row || !canCorrect(*row))
        co_return false;
    auto reading = readRegisterDocument(id);
    std::optional<InvoiceDocument> invoice = co_await reading;
    if (!self || !invoice)
        co_return false;
    // Corrective invoices are invoices: they take the invoices' next number.
    const std::string number = m_register.nextFreeNumber(
        {std::string(kindText(DocumentKind::invoice)), std::string(kindText(DocumentKind::correctiveInvoice))},
        std::string(defaultInvoiceNumber));
    // The register is not changed here: the invoice counts as corrected only once this new
    // document is issued.
    replaceDocument(correctiveInvoiceFrom(*invoice, number, m_clock));
    m_status = message("Corrective invoice " + number + " of " + invoice->invoiceNumber +
                       " made: issue it to replace the invoice.");
    notify();
    co_return true;
}

// Gives one stored file of an issued document, by its kind. `ok` starts as false and turns true on
// a match, so an id without such a file gives nothing. No member is used after the wait, so no
// QPointer is needed.
QCoro::Task<std::optional<QByteArray>> Workspace::issuedFile(std::string id, std::string kind)
{
    auto reading = m_register.run([id, kind](RegisterDatabase &db) {
        DocumentRegister::Change change;
        change.ok = false;
        for (RegisterDatabase::IssuedFile &file : db.issuedFiles(id)) {
            if (file.kind == kind) {
                change.ok = true;
                change.text = std::move(file.bytes);
            }
        }
        return change;
    });
    const DocumentRegister::Change change = co_await reading;
    if (!change.ok)
        co_return std::nullopt;
    co_return QByteArray::fromStdString(change.text);
}

// Gives the register's bytes for a backup. The database writes the copy to a file beside itself on
// its worker, so no other register job runs in the middle of it; the copy is then read whole and
// deleted, whether or not it worked.
QCoro::Task<std::optional<QByteArray>> Workspace::registerCopy()
{
    if (!m_register.isAvailable())
        co_return std::nullopt;
    const QString target = m_register.path() + QStringLiteral(".backup-copy");
    auto copying = m_register.run([target = std::filesystem::path(target.toStdU16String())](RegisterDatabase &db) {
        db.backupTo(target);
        DocumentRegister::Change change;
        return change;
    });
    const DocumentRegister::Change change = co_await copying;
    std::optional<QByteArray> bytes;
    QFile file(target);
    if (change.ok && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Closed before the removal, as Windows does not delete a file that is open.
    file.close();
    QFile::remove(target);
    co_return bytes;
}

// Takes a backup's documents into the register and gives the number taken in, or nothing when that
// failed. The backup's own register is merged first, then the records of its saved list.
QCoro::Task<std::optional<int>> Workspace::mergeIntoRegister(std::optional<QByteArray> registerBytes,
                                                             std::vector<HistoryEntry> entries)
{
    QPointer<Workspace> self(this);
    if (!m_register.isAvailable())
        co_return std::nullopt;
    std::vector<RegisterRecord> records;
    for (const HistoryEntry &entry : entries)
        records.push_back(currentRecord(entry));
    const QString copy = m_register.path() + QStringLiteral(".restored");
    if (registerBytes) {
        // `mergeFrom` wants a path, so the bytes go to a file beside the register. The end of this
        // block closes it, and the worker finds it complete. If it cannot be written in full, only
        // the entries are merged.
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(*registerBytes) != registerBytes->size())
            registerBytes.reset();
    }
    auto merging = m_register.run([records, copy = std::filesystem::path(copy.toStdU16String()),
                                   withRegister = registerBytes.has_value()](RegisterDatabase &db) {
        DocumentRegister::Change change;
        // Says that `rows` is the full list and not just the rows that changed.
        change.allRows = true;
        if (withRegister)
            change.count = db.mergeFrom(copy).documents;
        change.count += db.importRecords(records);
        change.rows = db.rows();
        return change;
    });
    const DocumentRegister::Change change = co_await merging;
    QFile::remove(copy);
    // SQLite may leave these two beside a database it opened; they belong to the copy and go with
    // it.
    QFile::remove(copy + QStringLiteral("-wal"));
    QFile::remove(copy + QStringLiteral("-shm"));
    if (!self || !m_register.apply(change)) {
        if (!change.ok)
            qWarning("fennick: the backup's register was not merged: %s", change.error.c_str());
        co_return std::nullopt;
    }
    co_return change.count;
}

// True when the document passes. The message is set or cleared either way, so an old complaint
// does not outlive its cause.
bool Workspace::validateCurrent()
{
    const auto issue = m_profile.validate(m_document);
    if (issue)
        m_validationMessage = QString::fromStdString(issue->message);
    else
        m_validationMessage.reset();
    notify(Change::status);
    return !issue;
}

// Checks, saves and composes the document for a file. An empty result means it was refused, with
// the reason in the validation message; a failed composition throws instead.
QCoro::Task<std::optional<QByteArray>> Workspace::prepareExport()
{
    QPointer<Workspace> self(this);
    if (const auto issue = m_profile.validate(m_document)) {
        m_validationMessage = QString::fromStdString(issue->message);
        notify(Change::status);
        co_return std::nullopt;
    }
    m_busy = true;
    notify(Change::busy);
    // An export goes on even when the list could not be saved.
    auto saving = saveToList(true);
    co_await saving;
    if (!self)
        co_return std::nullopt;
    QByteArray bytes;
    try {
        auto composing = composeCurrentPdf(ComposePurpose::exportFile);
        bytes = co_await composing;
    } catch (...) {
        // The busy mark has to go on this way out too, and the exception then goes on to the
        // caller, who tells the user.
        if (self) {
            m_busy = false;
            notify(Change::busy);
        }
        throw;
    }
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    notify(Change::busy);
    co_return bytes;
}

void Workspace::addItem()
{
    if (m_document.items.size() < maxItems) {
        m_document.items.push_back(LineItem{});
        markStructureChanged();
        return;
    }
    // At the limit the document stays as it is, so no undo step is made and no save is started.
    m_validationMessage = message("Maximum " + std::to_string(maxItems) + " line items per " + m_profile.noun + ".");
    notify(Change::status);
}

// The last remaining row is emptied, not removed, so the document keeps a row to type into. An
// index outside the list does nothing.
void Workspace::removeItem(int index)
{
    auto &items = m_document.items;
    if (index < 0 || std::size_t(index) >= items.size())
        return;
    if (items.size() >= 2)
        items.erase(items.begin() + index);
    else
        items[0] = LineItem{};
    markStructureChanged();
}

void Workspace::moveItem(int from, int to)
{
    auto &items = m_document.items;
    const int count = int(items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    LineItem moved = std::move(items[std::size_t(from)]);
    items.erase(items.begin() + from);
    // `to` is the place the row ends up in, counted after its removal: moving A from 0 to 2 in A,
    // B, C, D leaves B, C, D and then gives B, C, A, D.
    items.insert(items.begin() + to, std::move(moved));
    markStructureChanged();
}

void Workspace::removeLogo()
{
    m_document.logo.clear();
    // An undo step of its own that does not raise `m_revision`, as the rows and fields stay as
    // they were.
    markEdited(Edit::step);
}

} // namespace fennick
