#include "RestoreState.h"

#include "Workspace.h"
#include "core/JsonText.h"

#include <QPointer>

namespace fennick {

QCoro::Task<> restoreState(Workspace &workspace)
{
    QPointer<Workspace> self(&workspace);
    DocumentStore &store = workspace.store();
    const DocumentProfile &profile = workspace.profile();
    bool failed = false;

    auto readingDraft = store.readText(QStringLiteral("draft"));
    const auto draft = co_await readingDraft;
    if (!self)
        co_return;
    if (draft) {
        const auto parsed = parseJsonText(draft->toStdString());
        if (parsed && parsed->is_object())
            workspace.restoreDocument(profile.fromJson(*parsed, workspace.clock()));
        else
            failed = true;
    }

    auto readingHistory = store.readText(QStringLiteral("history"));
    const auto history = co_await readingHistory;
    if (!self)
        co_return;
    if (history) {
        const auto parsed = parseJsonText(history->toStdString());
        if (parsed && parsed->is_array()) {
            std::vector<HistoryEntry> entries;
            for (const Json &element : *parsed) {
                if (entries.size() == std::size_t(profile.historyLimit))
                    break;
                if (auto entry = historyEntryFromJson(element, workspace.clock()))
                    entries.push_back(std::move(*entry));
            }
            workspace.restoreHistory(std::move(entries));
        } else {
            failed = true;
        }
    }

    auto readingCurrent = store.readText(QStringLiteral("current"));
    const auto current = co_await readingCurrent;
    if (!self)
        co_return;
    if (current)
        workspace.restoreCurrentId(current->toStdString());

    if (failed)
        workspace.setStatus(QStringLiteral("A saved draft could not be read and was skipped."));
    workspace.raiseRevision();
    workspace.notify();
    auto composing = workspace.refreshPreview();
    co_await composing;
}

} // namespace fennick
