#pragma once

#include <QDialog>

namespace fennick {

class Translator;

// Help (F1): every keyboard shortcut of the window and what it does, in the
// interface language, as ShortcutMap lists them.
class ShortcutsDialog : public QDialog
{
    Q_OBJECT

public:
    ShortcutsDialog(const Translator &translator, QWidget *parent);
};

} // namespace fennick
