#include "FileDialogRun.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace fennick {

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> shown(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    auto finishing = qCoro(dialog, &QDialog::finished);
    const int result = co_await finishing;
    if (!shown || result != QDialog::Accepted || shown->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return shown->selectedFiles().first();
}

} // namespace fennick
