#pragma once

#include "DocumentProfile.h"
#include "DocumentRegister.h"
#include "DocumentStore.h"
#include "HistoryEntry.h"
#include "core/Clock.h"
#include "core/Numbering.h"
#include "pdf/ComposeError.h"
#include "pdf/WriterMemo.h"
#include "register/ClientImport.h"
#include "register/ItemImport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace fennick {

// The program's one state object: the current document, the saved list, the
// link between them, the status line, the validation message, the export's
// busy flag and the latest preview PDF. Every user action goes through one of
// its operations, and every change ends with `changed`, on which the screens
// refresh synchronously. It autosaves the draft 350 ms after the last edit
// (and at least every 2 s while edits keep coming) and recomposes the preview
// 400 ms after it.
//
// The status and validation texts are English; the screens translate them
// (the status sentence by sentence, kit's StatusText).
class Workspace : public QObject
{
    Q_OBJECT

public:
    using FontLoader = std::function<FontSet()>;

    static constexpr int autosaveDelayMs = 350;
    // While edits keep coming, the draft is still written this often.
    static constexpr int autosaveLongestWaitMs = 2000;
    static constexpr int previewDelayMs = 400;
    // Undo keeps this many steps; typing edits less than this far apart are
    // one step.
    static constexpr int undoLimit = 200;
    static constexpr int typingRunMs = 1000;

    // What an edit is. Typing merges with the typing just before it in the
    // same input; a step (a picked date, kind, currency, style) is always a
    // step of its own, and the input that made it shows it already; a
    // structural change (rows added or removed, a control whose effect other
    // inputs show) is a step after which every input re-reads the document.
    struct Edit
    {
        enum Kind
        {
            typing,
            step,
            structure
        };
        Kind kind = typing;
        const void *input = nullptr; // the input typed in, for typing
        Edit(Kind kind = typing, const void *input = nullptr) : kind(kind), input(input) {}
        static Edit typingIn(const void *input) { return {typing, input}; }
    };

    // What a `changed` is about, so a listener does only the work it needs.
    enum class Change
    {
        document = 0x01,  // the document's values; inputs that made the edit show it
        values = 0x02,    // values changed behind the inputs (undo, New, open, a structural change): they re-read
        structure = 0x04, // the revision rose: rows may have come or gone
        status = 0x08,    // the status line and the validation message
        preview = 0x10,   // previewPdf and previewPages
        busy = 0x20,
        savedList = 0x40, // the saved list, the current document's link to it, the register
    };
    Q_DECLARE_FLAGS(Changes, Change)
    static constexpr Changes everything = Changes(0x7f);

    Workspace(DocumentProfile profile, const Clock &clock, FontLoader fontLoader, QObject *parent = nullptr);
    ~Workspace() override;

    const DocumentProfile &profile() const { return m_profile; }
    DocumentStore &store() { return m_store; }
    const Clock &clock() const { return m_clock; }
    // The editor assigns fields in place, then calls markEdited().
    InvoiceDocument &document() { return m_document; }
    const InvoiceDocument &document() const { return m_document; }
    const std::vector<HistoryEntry> &history() const { return m_history; }
    const std::optional<std::string> &currentId() const { return m_currentId; }
    const QString &status() const { return m_status; }
    const std::optional<QString> &validationMessage() const { return m_validationMessage; }
    bool busy() const { return m_busy; }
    int revision() const { return m_revision; }
    const std::optional<QByteArray> &previewPdf() const { return m_previewPdf; }
    // The pages previewPdf was written from, set and cleared with it.
    const std::shared_ptr<const ComposedPages> &previewPages() const { return m_previewPages; }
    // Why the latest preview could not be composed; none when it was.
    const std::optional<ComposeError::Reason> &previewRefusal() const { return m_previewRefusal; }

    // Tells every listener, synchronously.
    void notify(Changes what = everything);

    // The one way to tell of an edit made in the document in place.
    void markEdited(Edit edit = Edit::typing);
    void markStructureChanged() { markEdited(Edit::structure); }

    // The document's history of edits: every edit above, and a document
    // replaced by New, Open, Duplicate or the sample, is undoable. Undo and
    // redo replace the document (and its link to the saved list) as a
    // whole, raise the revision and save the draft as an edit would.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();
    void schedulePreview();
    QCoro::Task<> saveDraft();
    QCoro::Task<FontSet> loadFonts();
    // Copies the document at once, then composes the copy on a worker.
    // Throws ComposeError.
    QCoro::Task<QByteArray> composeCurrentPdf(ComposePurpose purpose);
    QCoro::Task<> refreshPreview();

    void replaceDocument(InvoiceDocument document, std::optional<std::string> currentId = std::nullopt);
    // New, the sample, Open and Duplicate (of a saved or registered
    // document) and a document from a file first keep the draft they
    // replace in the register (or, without one, in the saved list) when it
    // holds work that is nowhere else, and their status then says so.
    void newDocument();
    void loadSample();
    void openEntry(const HistoryEntry &entry);
    void duplicateEntry(const HistoryEntry &entry);
    // Throws what the store throws; the entry is gone from the list by then.
    QCoro::Task<> deleteEntry(HistoryEntry entry);
    // Puts a deleted entry back where it was (and links it again when it was
    // the current one's); throws what the store throws.
    QCoro::Task<> undeleteEntry(HistoryEntry entry, std::size_t position, bool wasCurrent);
    QCoro::Task<bool> saveToList(bool silent = false);
    bool validateCurrent();
    // Nothing when the document does not validate; throws when it cannot be
    // composed.
    QCoro::Task<std::optional<QByteArray>> prepareExport();
    void addItem();
    void removeItem(int index);
    // The item at `from` goes to `to`, those between close up; one step.
    void moveItem(int from, int to);
    // A client or item of the register (an index into its copy) fills the
    // client fields, or the row.
    void chooseClient(std::size_t index);
    void chooseItem(int row, std::size_t index);
    void removeLogo();
    // A document read from a file: it becomes the current one, linked to no
    // entry of the saved list. `rowsInFile`: the rows the file listed when
    // more than a document holds, so the status can say some were left out.
    void openDocument(InvoiceDocument document, int rowsInFile = 0);
    // A document file that could not be read: the status says why
    // (`reason`, a sentence), and nothing else changes.
    void reportUnreadableFile(const QString &reason);
    // Adds documents from a backup to the saved list (see RestorePlan) and
    // writes it; true when the list was written.
    QCoro::Task<bool> addRestoredEntries(std::vector<HistoryEntry> entries);

    // The saved list as the "history" file holds it.
    std::string historyText() const;

    // The register: every document saved, exported or issued. Its rows are
    // read on the event thread; changes run on the store's worker.
    const DocumentRegister &documentRegister() const { return m_register; }
    DocumentRegister &documentRegister() { return m_register; }
    // Opens the register; a new one takes in the saved list. The status
    // names a register file that could not be used and where it was kept.
    QCoro::Task<> openRegister();
    // Gives the current invoice its final state: saved, composed, and kept in
    // the register with its PDF (and e-invoice XML) and their SHA-256. False
    // when it does not validate, is an estimate, is issued already, or
    // could not be kept.
    QCoro::Task<bool> issueCurrent();
    // A payment of `amount` minor units of the document's currency.
    QCoro::Task<bool> recordPayment(std::string id, std::string paidOn, std::int64_t amount);
    QCoro::Task<bool> markSent(std::string id);
    // A document of the register becomes the current one, linked to its id;
    // Copy makes it a new draft under the next free number.
    QCoro::Task<bool> openRegisterDocument(std::string id);
    QCoro::Task<bool> copyRegisterDocument(std::string id);
    // Whether an issued invoice of the register may be credited or
    // corrected: a corrected one is replaced, and is corrected only once.
    static bool canCredit(const RegisterRow &row);
    static bool canCorrect(const RegisterRow &row);
    // A credit note of the chosen rows and quantities of an issued invoice
    // of the register, or a corrective invoice replacing it, as the current
    // document: a new draft citing the invoice, numbered next in its range.
    // Issuing it marks the invoice credited or corrected.
    QCoro::Task<bool> creditRegisterDocument(std::string id, std::vector<CreditedRow> rows);
    QCoro::Task<bool> correctRegisterDocument(std::string id);
    // A register document's stored form, read on the store's worker; none,
    // with the status saying so, when it cannot be read.
    QCoro::Task<std::optional<InvoiceDocument>> readRegisterDocument(std::string id);
    // An issued invoice of the register with what its issued credit notes
    // already credit taken off its rows' quantities.
    QCoro::Task<std::optional<InvoiceDocument>> readLeftToCredit(std::string id);
    // The bytes an issued document was issued with: "pdf" or "xml".
    QCoro::Task<std::optional<QByteArray>> issuedFile(std::string id, std::string kind);
    // A consistent copy of the register file, for the backup.
    QCoro::Task<std::optional<QByteArray>> registerCopy();
    // Merges a register (from a backup) and the documents of a saved list
    // into this one, without duplicates. The documents added.
    QCoro::Task<std::optional<int>> mergeIntoRegister(std::optional<QByteArray> registerBytes,
                                                      std::vector<HistoryEntry> entries);

    // The numbers documents of a kind have, in the register and the saved
    // list, with their issue dates.
    std::vector<NumberedDocument> numberedDocuments(const std::string &kind) const;
    // A kind's number range; none: numbered after the previous document.
    // New and Duplicate number from it. False when the register refused it.
    QCoro::Task<bool> setNumberRange(std::string kind, std::optional<NumberRange> range);

    // Makes an issued invoice of the register repeat (none: stop); due
    // repeats are prepared as drafts when the register opens.
    QCoro::Task<bool> setRecurrence(std::string id, std::optional<Recurrence> recurrence);

    // The register's clients: one saved (added, or replacing the one of its
    // id), two merged into the first, or those of a CSV or vCard file added.
    // False, or an import with its problem, when nothing changed.
    QCoro::Task<bool> saveClient(ClientRecord client);
    QCoro::Task<bool> mergeClients(std::int64_t keep, std::int64_t gone);
    struct ClientsImported
    {
        ClientImport read;  // what the file gave, or its problem
        int added = 0;      // new clients; the rest updated those held
        bool saved = false; // the register took them
    };
    QCoro::Task<ClientsImported> importClients(QByteArray bytes);
    // The catalogue's items: one saved, or those of a CSV file added.
    QCoro::Task<bool> saveItem(ItemRecord item);
    struct ItemsImported
    {
        ItemImport read;
        int added = 0;
        bool saved = false;
    };
    QCoro::Task<ItemsImported> importItems(QByteArray bytes);

    // What the form says about the register's hold on the current document.
    struct IssuedNote
    {
        enum class Kind
        {
            none,
            issued, // the current document is issued: editing makes a copy
            copy    // the current document is such a copy
        } kind = Kind::none;
        QString number;   // the issued document's number
        QString issuedAt; // its local ISO time
    };
    IssuedNote issuedNote() const;

Q_SIGNALS:
    void changed(fennick::Workspace::Changes what);
    // A replacement kept the draft it replaced (see newDocument); the status
    // says so too, until the autosave's word replaces it.
    void draftKept();

private:
    // The restore at start-up fills the workspace from the store behind every
    // operation's back; nothing else may, so only it gets these.
    friend QCoro::Task<> restoreState(Workspace &workspace);
    void restoreDocument(InvoiceDocument document)
    {
        m_document = std::move(document);
        forgetHistoryOfEdits();
    }
    void restoreHistory(std::vector<HistoryEntry> history) { m_history = std::move(history); }
    void restoreCurrentId(std::optional<std::string> id)
    {
        m_currentId = std::move(id);
        m_settled.currentId = m_currentId;
    }
    void setStatus(QString status) { m_status = std::move(status); }
    void raiseRevision() { ++m_revision; }

    struct Snapshot
    {
        InvoiceDocument document;
        std::optional<std::string> currentId;
        // Which document this is a state of: New, Open, Duplicate and the
        // sample begin another.
        quint64 lineage = 0;
    };
    struct Composed
    {
        QByteArray pdf;
        std::shared_ptr<const ComposedPages> pages;
    };
    QCoro::Task<Composed> composeCurrent(ComposePurpose purpose);
    void forgetHistoryOfEdits();
    void scheduleAutosave();
    void settleEdit(Edit edit, Changes what);
    void recordEdit(Edit edit);
    void restoreSnapshot(Snapshot snapshot);
    void linkCurrent();
    // An edit of an issued document goes into a copy under the next free number.
    void copyIssuedDocument();
    const RegisterRow *currentIssuedRow() const;
    // The numbers documents of a kind have, in the register and the saved list.
    std::vector<std::string> numbersTaken(const std::string &kind) const;
    std::string freeNumberAfter(const std::string &kind, const std::string &number) const;
    // A number another document has gives way to the one after the highest.
    void giveFreeNumber(InvoiceDocument &document) const;
    RegisterRecord currentRecord(const HistoryEntry &entry) const;
    QCoro::Task<> writeCurrentQuietly(std::string id);
    QCoro::Task<> removeCurrentQuietly();
    QString message(const std::string &text) const { return QString::fromStdString(text); }
    // Whether the current document holds work kept nowhere else: edited since
    // it was put in place or saved, not a blank, not what its saved entry
    // holds, not kept already in this run.
    bool draftNeedsKeeping() const;
    // Keeps the current document before it is replaced; true when it did.
    bool keepReplacedDraft();
    QCoro::Task<> recordKeptDraft(RegisterRecord record);
    // An action's status, with the word about the draft it kept.
    void setReplacedStatus(const std::string &text, bool keptDraft);

    DocumentProfile m_profile;
    const Clock &m_clock;
    DocumentStore m_store;
    DocumentRegister m_register{m_store};
    std::optional<std::string> m_copiedFrom; // the number of the issued document this is a copy of
    FontLoader m_fontLoader;
    std::optional<FontSet> m_fonts;
    // What the last composition wrote, for the next; shared with the
    // compositions under way, which may outlive the workspace.
    std::shared_ptr<WriterMemo> m_writerMemo = std::make_shared<WriterMemo>();
    InvoiceDocument m_document;
    std::vector<HistoryEntry> m_history;
    std::optional<std::string> m_currentId;
    QString m_status;
    std::optional<QString> m_validationMessage;
    bool m_busy = false;
    int m_revision = 0;
    std::optional<QByteArray> m_previewPdf;
    std::shared_ptr<const ComposedPages> m_previewPages;
    std::optional<ComposeError::Reason> m_previewRefusal;
    QTimer m_autosaveTimer;
    QElapsedTimer m_unsavedSince; // since the first edit the draft file does not hold
    QTimer m_previewTimer;
    quint64 m_previewGeneration = 0;
    // The state after the latest edit: the one to keep when the next edit
    // begins a step, since inputs write into the document before they tell.
    Snapshot m_settled;
    std::deque<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
    QElapsedTimer m_lastTyping;
    bool m_typingRun = false;
    const void *m_typingInput = nullptr;
    quint64 m_lineage = 0;
    // The stored form of the document as it was put in place or last saved,
    // and those of the drafts kept in this run.
    std::string m_placedText;
    std::unordered_set<std::string> m_keptTexts;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Workspace::Changes)

} // namespace fennick
