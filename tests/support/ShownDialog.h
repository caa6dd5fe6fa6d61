#pragma once

#include "Eventually.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace fennick::test {

// Runs a user's action (a click) from inside a running event loop, where the
// program's own clicks arrive. From the test body directly, deletions queued
// by the action (deleteLater, WA_DeleteOnClose) would wait for QTest's own
// flush of them and hide faults of order, such as a dialog that is gone
// before its answer is read.
inline void asUser(const std::function<void()> &action)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        action();
        loop.quit();
    });
    loop.exec();
}

// The dialog of type T that the program has on screen (a shown top-level
// widget, named `objectName` when one is given), waited for while events
// run; nullptr when none appears.
template<typename T>
T *shownDialog(const QString &objectName = {}, int timeoutMs = 10000)
{
    T *found = nullptr;
    eventually(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<T *>(widget);
                if (dialog && dialog->isVisible() && (objectName.isEmpty() || dialog->objectName() == objectName)) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Types `path` into the file dialog's name field, in place of what it held
// (selectFile would not change the field while it has the focus).
inline bool typeFileName(QFileDialog *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!field)
        return false;
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, path);
    return field->text() == path;
}

// Clicks the dialog's button of `role` (Open, Save or OK for the accept
// role) once it is enabled, as a user would; false when it never is.
inline bool clickDialogButton(QDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    QAbstractButton *target = nullptr;
    const bool ready = eventually([&] {
        const auto *box = dialog->findChild<QDialogButtonBox *>();
        for (QAbstractButton *button : box ? box->buttons() : QList<QAbstractButton *>()) {
            if (box->buttonRole(button) == role && button->isEnabled()) {
                target = button;
                return true;
            }
        }
        return false;
    });
    if (ready)
        asUser([target] { target->click(); });
    return ready;
}

} // namespace fennick::test
