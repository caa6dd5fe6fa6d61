#include "FileDialogRun.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace fennick {

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> shown(dialog);
    // Not WA_DeleteOnClose: the coroutine resumes through a queued call, after
    // a self-deleting dialog would already be gone with its answer.
    dialog->open();
    auto finishing = qCoro(dialog, &QDialog::finished);
    const int result = co_await finishing;
    if (!shown)
        co_return std::nullopt;
    const QStringList chosen = shown->selectedFiles();
    shown->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace fennick
