/*
 * Builds a two-column grid from ShortcutMap's table, one row per entry with the translated label
 * and its keys, above a Close button. It reads the table directly, so a new entry there appears
 * here without a change.
 */
#include "ShortcutsDialog.h"

#include "ShortcutMap.h"
#include "kit/Translator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace fennick {

ShortcutsDialog::ShortcutsDialog(const Translator &translator, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(translator.tr("Keyboard shortcuts"));
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const ShortcutMap::Entry &entry : ShortcutMap::entries()) {
        QStringList keys;
        // Several sequences share one label: redo reads "Ctrl+Y, Ctrl+Shift+Z" where the native
        // names are those.
        for (const QKeySequence &sequence : entry.keys)
            keys << sequence.toString(QKeySequence::NativeText);
        auto *what = new QLabel(translator.tr(entry.label), this);
        auto *how = new QLabel(keys.join(QStringLiteral(", ")), this);
        what->setObjectName(QStringLiteral("shortcutAction"));
        how->setObjectName(QStringLiteral("shortcutKeys"));
        // Key names read left to right in every language.
        how->setLayoutDirection(Qt::LeftToRight);
        // The direction asked here is the dialog's, not the label's. The keys hug the outer edge
        // of the second column, which lies on the left in a right-to-left language.
        how->setAlignment(Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
        grid->addWidget(what, row, 0);
        grid->addWidget(how, row, 1);
        ++row;
    }
    column->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace fennick
