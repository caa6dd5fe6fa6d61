#include "RestoreState.h"

#include "Workspace.h"
#include "core/IsoDate.h"
#include "core/JsonText.h"

#include <QDir>

#include <QPointer>

namespace fennick {

QCoro::Task<> restoreState(Workspace &workspace)
{
    QPointer<Workspace> self(&workspace);
    DocumentStore &store = workspace.store();
    const DocumentProfile &profile = workspace.profile();
    const QString today = QString::fromStdString(todayIsoDate(workspace.clock()));
    bool failed = false;
    QStringList keptAside;
    // What could not be read is kept beside the store before the first write
    // can replace it: moved when nothing of it was restored, copied when the
    // readable part was (the file stays until the next save replaces it).
    const auto keepAside = [&](QString name, bool move) -> QCoro::Task<> {
        auto keeping = store.keepAside(name, today, move);
        const std::optional<QString> aside = co_await keeping;
        if (aside)
            keptAside << QDir::toNativeSeparators(*aside);
    };

    auto readingDraft = store.readStoredText(QStringLiteral("draft"));
    const DocumentStore::StoredText draft = co_await readingDraft;
    if (!self)
        co_return;
    bool draftRead = false;
    if (draft.text) {
        const auto parsed = parseJsonText(draft.text->toStdString());
        if (parsed && parsed->is_object()) {
            workspace.restoreDocument(profile.fromJson(*parsed, workspace.clock()));
            draftRead = true;
        }
    }
    if (draft.unreadable || (draft.text && !draftRead)) {
        failed = true;
        auto keeping = keepAside(QStringLiteral("draft"), true);
        co_await keeping;
        if (!self)
            co_return;
    }

    auto readingHistory = store.readStoredText(QStringLiteral("history"));
    const DocumentStore::StoredText history = co_await readingHistory;
    if (!self)
        co_return;
    bool historyRead = false;
    bool entriesSkipped = false;
    if (history.text) {
        const auto parsed = parseJsonText(history.text->toStdString());
        if (parsed && parsed->is_array()) {
            std::vector<HistoryEntry> entries;
            for (const Json &element : *parsed) {
                if (entries.size() == std::size_t(profile.historyLimit))
                    break;
                if (auto entry = historyEntryFromJson(element, workspace.clock()))
                    entries.push_back(std::move(*entry));
                else
                    entriesSkipped = true;
            }
            workspace.restoreHistory(std::move(entries));
            historyRead = true;
        }
    }
    if (history.unreadable || (history.text && !historyRead) || entriesSkipped) {
        failed = true;
        auto keeping = keepAside(QStringLiteral("history"), !entriesSkipped);
        co_await keeping;
        if (!self)
            co_return;
    }

    auto readingCurrent = store.readText(QStringLiteral("current"));
    const auto current = co_await readingCurrent;
    if (!self)
        co_return;
    if (current)
        workspace.restoreCurrentId(current->toStdString());

    if (failed) {
        QString status = QStringLiteral("A saved draft could not be read and was skipped.");
        if (keptAside.size() == 1)
            status += QStringLiteral(" It is kept as %1.").arg(keptAside.first());
        else if (keptAside.size() > 1)
            status += QStringLiteral(" They are kept as %1 and %2.").arg(keptAside[0], keptAside[1]);
        workspace.setStatus(status);
    }
    workspace.raiseRevision();
    workspace.notify();
    auto composing = workspace.refreshPreview();
    co_await composing;
}

} // namespace fennick
