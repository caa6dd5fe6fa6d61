#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QDialog;
class QFileDialog;

namespace fennick {

// Shows a prepared dialog without blocking the window and waits until it is
// answered: QDialog::Accepted or Rejected. The dialog stays alive for the
// caller to read its answer; the caller deletes it afterwards (deleteLater).
// It must not delete itself on closing: the wait is resumed through a queued
// call that dies with the dialog, so the answer would be lost.
QCoro::Task<int> runDialog(QDialog *dialog);

// Shows a prepared file dialog the same way and hands back the chosen path,
// or nothing when it was cancelled. The dialog is deleted afterwards.
QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog);

} // namespace fennick
