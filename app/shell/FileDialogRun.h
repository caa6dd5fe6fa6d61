#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QFileDialog;

namespace fennick {

// Shows a prepared file dialog without blocking the window and waits for its
// answer: the chosen path, or nothing when it was cancelled. The dialog is
// deleted once its answer has been read.
QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog);

} // namespace fennick
