#include "Workspace.h"

#include "RestorePlan.h"
#include "StoreError.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "pdf/ComposeError.h"

#include <QCoro/QCoroFuture>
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
};
} // namespace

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
}

void Workspace::forgetHistoryOfEdits()
{
    m_settled = {m_document, m_currentId, m_lineage};
    m_undo.clear();
    m_redo.clear();
    m_typingRun = false;
}

void Workspace::recordEdit(Edit edit)
{
    const bool continuesRun =
        edit == Edit::typing && m_typingRun && m_lastTyping.isValid() && m_lastTyping.elapsed() < typingRunMs;
    Snapshot now{m_document, m_currentId, m_lineage};
    if (!continuesRun) {
        m_undo.push_back(std::move(m_settled));
        if (m_undo.size() > std::size_t(undoLimit))
            m_undo.pop_front();
    }
    m_redo.clear();
    m_settled = std::move(now);
    m_typingRun = edit == Edit::typing;
    if (m_typingRun)
        m_lastTyping.start();
}

void Workspace::restoreSnapshot(Snapshot snapshot)
{
    const bool relinked = snapshot.currentId != m_currentId;
    m_document = std::move(snapshot.document);
    m_currentId = std::move(snapshot.currentId);
    m_lineage = snapshot.lineage;
    m_settled = {m_document, m_currentId, m_lineage};
    m_typingRun = false;
    if (relinked)
        linkCurrent();
    ++m_revision;
    m_validationMessage.reset();
    m_status = QStringLiteral("Saving\u2026");
    notify();
    m_autosaveTimer.start();
    schedulePreview();
}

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
    m_undo.push_back({m_document, m_currentId, m_lineage});
    restoreSnapshot(std::move(next));
}

void Workspace::linkCurrent()
{
    if (m_currentId)
        startDetached(writeCurrentQuietly(*m_currentId));
    else
        startDetached(removeCurrentQuietly());
}

Workspace::~Workspace()
{
    // Edits of the last 350 ms would be lost with the timer: write them now.
    if (m_autosaveTimer.isActive())
        m_store.writeTextNow(QStringLiteral("draft"), QString::fromStdString(toJsonText(documentToJson(m_document))));
}

void Workspace::notify()
{
    Q_EMIT changed();
}

void Workspace::markEdited(Edit edit)
{
    recordEdit(edit);
    m_validationMessage.reset();
    m_status = QStringLiteral("Saving\u2026");
    notify();
    m_autosaveTimer.start();
    schedulePreview();
}

void Workspace::markStructureChanged()
{
    ++m_revision;
    markEdited(Edit::step);
}

void Workspace::schedulePreview()
{
    m_previewTimer.start();
}

QCoro::Task<> Workspace::saveDraft()
{
    m_autosaveTimer.stop();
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
    notify();
}

QCoro::Task<FontSet> Workspace::loadFonts()
{
    if (!m_fonts)
        m_fonts = m_fontLoader();
    // A copy: QCoro 0.8 moves from an lvalue given to co_return.
    co_return FontSet(*m_fonts);
}

QCoro::Task<Workspace::Composed> Workspace::composeCurrent(ComposePurpose purpose)
{
    // Later edits must not reach a composition already under way.
    const InvoiceDocument copy = normalisedCopy(m_document, m_clock);
    auto loading = loadFonts();
    const FontSet fonts = co_await loading;
    // Named, not a temporary of the co_await expression: g++ 12 destroys
    // such temporaries twice.
    auto composition =
        QtConcurrent::run([render = m_profile.renderPdf, copy, fonts, &clock = m_clock, purpose]() -> ComposedOrFailed {
            try {
                Composition composed = render(copy, fonts, clock, purpose);
                return {QByteArray(composed.pdf.data(), qsizetype(composed.pdf.size())), std::move(composed.pages), {}};
            } catch (const std::exception &e) {
                return {{}, {}, e.what()};
            }
        });
    ComposedOrFailed composed = co_await composition;
    if (!composed.error.empty())
        throw ComposeError(composed.error);
    co_return Composed{std::move(composed.pdf), std::move(composed.pages)};
}

QCoro::Task<QByteArray> Workspace::composeCurrentPdf(ComposePurpose purpose)
{
    auto composing = composeCurrent(purpose);
    const Composed composed = co_await composing;
    co_return composed.pdf;
}

QCoro::Task<> Workspace::refreshPreview()
{
    QPointer<Workspace> self(this);
    const quint64 generation = ++m_previewGeneration;
    std::optional<Composed> composed;
    try {
        auto composing = composeCurrent(ComposePurpose::preview);
        composed = co_await composing;
    } catch (const std::exception &) {
        composed.reset();
    }
    // A newer composition has started since: its result is the one to show.
    if (!self || generation != m_previewGeneration)
        co_return;
    if (composed) {
        m_previewPdf = std::move(composed->pdf);
        m_previewPages = std::move(composed->pages);
    } else {
        m_previewPdf.reset();
        m_previewPages.reset();
    }
    notify();
}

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

void Workspace::replaceDocument(InvoiceDocument document, std::optional<std::string> currentId)
{
    m_document = std::move(document);
    m_currentId = std::move(currentId);
    ++m_lineage;
    ++m_revision;
    linkCurrent();
    markEdited(Edit::step);
}

// The screens refresh synchronously on `changed`, so the actions below tell
// them again once their own message is set; otherwise "Saving…" would stay
// on screen until the autosave.
void Workspace::newDocument()
{
    replaceDocument(m_profile.next(m_document, m_clock));
    m_status = message("New " + m_profile.noun + " ready. Business details were kept.");
    notify();
}

void Workspace::loadSample()
{
    replaceDocument(m_profile.sample(m_clock));
    m_status = message("Sample " + m_profile.noun + " loaded. Replace it with your own details.");
    notify();
}

void Workspace::openEntry(const HistoryEntry &entry)
{
    replaceDocument(normalisedCopy(entry.data, m_clock), entry.id);
    m_status = message("Saved " + m_profile.noun + " opened.");
    notify();
}

void Workspace::duplicateEntry(const HistoryEntry &entry)
{
    replaceDocument(m_profile.duplicate(normalisedCopy(entry.data, m_clock), m_clock));
    m_status = message(m_profile.capitalisedNoun() + " duplicated with a new number.");
    notify();
}

void Workspace::openDocument(InvoiceDocument document)
{
    replaceDocument(std::move(document));
    m_status = message(m_profile.capitalisedNoun() + " opened from a file.");
    notify();
}

void Workspace::reportUnreadableFile()
{
    m_status = QStringLiteral("A saved draft could not be read and was skipped.");
    notify();
}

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

std::string Workspace::historyText() const
{
    Json list = Json::array();
    for (const HistoryEntry &entry : m_history)
        list.push_back(historyEntryToJson(entry));
    return toJsonText(list);
}

QCoro::Task<> Workspace::deleteEntry(HistoryEntry entry)
{
    QPointer<Workspace> self(this);
    std::erase_if(m_history, [&](const HistoryEntry &e) { return e.id == entry.id; });
    if (m_currentId == entry.id) {
        m_currentId.reset();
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

QCoro::Task<bool> Workspace::saveToList(bool silent)
{
    QPointer<Workspace> self(this);
    if (!m_currentId) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now().time_since_epoch()).count();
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
    for (HistoryEntry &old : m_history) {
        if (old.id != *m_currentId && list.size() < std::size_t(m_profile.historyLimit))
            list.push_back(std::move(old));
    }
    m_history = std::move(list);

    bool saved = true;
    try {
        const std::string id = *m_currentId;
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
    if (!silent) {
        m_status = saved ? message(m_profile.capitalisedNoun() + " saved on this device.")
                         : QStringLiteral("Could not save on this device.");
    }
    notify();
    co_return saved;
}

bool Workspace::validateCurrent()
{
    const auto issue = m_profile.validate(m_document);
    if (issue)
        m_validationMessage = QString::fromStdString(issue->message);
    else
        m_validationMessage.reset();
    notify();
    return !issue;
}

QCoro::Task<std::optional<QByteArray>> Workspace::prepareExport()
{
    QPointer<Workspace> self(this);
    if (const auto issue = m_profile.validate(m_document)) {
        m_validationMessage = QString::fromStdString(issue->message);
        notify();
        co_return std::nullopt;
    }
    m_busy = true;
    notify();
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
        if (self) {
            m_busy = false;
            notify();
        }
        throw;
    }
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    notify();
    co_return bytes;
}

void Workspace::addItem()
{
    if (m_document.items.size() < maxItems) {
        m_document.items.push_back(LineItem{});
        markStructureChanged();
        return;
    }
    m_validationMessage = message("Maximum " + std::to_string(maxItems) + " line items per " + m_profile.noun + ".");
    notify();
}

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

void Workspace::removeLogo()
{
    m_document.logo.clear();
    markEdited(Edit::step);
}

} // namespace fennick
