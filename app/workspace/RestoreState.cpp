#include "RestoreState.h"

#include "Workspace.h"
#include "core/IsoDate.h"
#include "core/JsonText.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace fennick {

QCoro::Task<> restoreState(Workspace &workspace)
{
    QPointer<Workspace> self(&workspace);
    DocumentStore &store = workspace.store();
    const DocumentProfile &profile = workspace.profile();
    const QString today = QString::fromStdString(todayIsoDate(workspace.clock()));
    bool failed = false;
    QStringList keptAside;
    // Files that are no files (a FIFO, a device): never read, and left where
    // they are until a write replaces them.
    QStringList notFiles;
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
        // Up to 8 MiB of text: parsed on a worker, not on the event thread.
        auto reading = QtConcurrent::run([text = draft.text->toStdString(), fromJson = profile.fromJson,
                                          &clock = workspace.clock()]() -> std::optional<InvoiceDocument> {
            const auto parsed = parseJsonText(text);
            if (!parsed || !parsed->is_object())
                return std::nullopt;
            return fromJson(*parsed, clock);
        });
        auto document = co_await reading;
        if (!self)
            co_return;
        if (document) {
            workspace.restoreDocument(std::move(*document));
            draftRead = true;
        }
    }
    if (draft.notRegular)
        notFiles << QDir::toNativeSeparators(store.filePath(QStringLiteral("draft")));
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
        struct ReadEntries
        {
            std::vector<HistoryEntry> entries;
            bool skipped = false;
        };
        auto reading = QtConcurrent::run([text = history.text->toStdString(), limit = std::size_t(profile.historyLimit),
                                          &clock = workspace.clock()]() -> std::optional<ReadEntries> {
            const auto parsed = parseJsonText(text);
            if (!parsed || !parsed->is_array())
                return std::nullopt;
            ReadEntries read;
            for (const Json &element : *parsed) {
                if (read.entries.size() == limit)
                    break;
                if (auto entry = historyEntryFromJson(element, clock))
                    read.entries.push_back(std::move(*entry));
                else
                    read.skipped = true;
            }
            return read;
        });
        auto read = co_await reading;
        if (!self)
            co_return;
        if (read) {
            workspace.restoreHistory(std::move(read->entries));
            entriesSkipped = read->skipped;
            historyRead = true;
        }
    }
    if (history.notRegular)
        notFiles << QDir::toNativeSeparators(store.filePath(QStringLiteral("history")));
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
        for (const QString &path : notFiles)
            status += QStringLiteral(" %1 is not a regular file.").arg(path);
        workspace.setStatus(status);
    }
    // Said at once, not at the first edit: a read-only or full data folder.
    auto probing = store.canWrite();
    const bool writable = co_await probing;
    if (!self)
        co_return;
    if (!writable) {
        const QString folder = QDir::toNativeSeparators(store.folderPath());
        const QString warning =
            QStringLiteral("Could not save on this device: %1 is read-only or full. Edits are not kept.").arg(folder);
        workspace.setStatus(failed ? workspace.status() + QLatin1Char(' ') + warning : warning);
    }
    workspace.raiseRevision();
    workspace.notify();
    // The register comes last, a new one taking in the saved list just read;
    // it checks its whole file on the store's worker while the preview is
    // composed, and the screen does not wait for it.
    auto openingRegister = workspace.openRegister();
    auto composing = workspace.refreshPreview();
    co_await composing;
    co_await openingRegister;
}

} // namespace fennick
