#include "RestoreState.h"

#include "Workspace.h"
#include "core/JsonText.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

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
        // Up to 8 MiB of text: parsed on a worker, not on the event thread.
        auto reading = QtConcurrent::run([text = draft->toStdString(), fromJson = profile.fromJson,
                                          &clock = workspace.clock()]() -> std::optional<InvoiceDocument> {
            const auto parsed = parseJsonText(text);
            if (!parsed || !parsed->is_object())
                return std::nullopt;
            return fromJson(*parsed, clock);
        });
        auto document = co_await reading;
        if (!self)
            co_return;
        if (document)
            workspace.restoreDocument(std::move(*document));
        else
            failed = true;
    }

    auto readingHistory = store.readText(QStringLiteral("history"));
    const auto history = co_await readingHistory;
    if (!self)
        co_return;
    if (history) {
        auto reading = QtConcurrent::run([text = history->toStdString(), limit = std::size_t(profile.historyLimit),
                                          &clock = workspace.clock()]() -> std::optional<std::vector<HistoryEntry>> {
            const auto parsed = parseJsonText(text);
            if (!parsed || !parsed->is_array())
                return std::nullopt;
            std::vector<HistoryEntry> entries;
            for (const Json &element : *parsed) {
                if (entries.size() == limit)
                    break;
                if (auto entry = historyEntryFromJson(element, clock))
                    entries.push_back(std::move(*entry));
            }
            return entries;
        });
        auto entries = co_await reading;
        if (!self)
            co_return;
        if (entries)
            workspace.restoreHistory(std::move(*entries));
        else
            failed = true;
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
