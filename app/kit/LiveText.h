#pragma once

#include <QKeySequence>

class QWidget;

namespace fennick {

class Translator;

// Texts that follow the interface language while their widget lives. Each
// setter shows the translation at once and keeps the English source on the
// widget, so that after a language change retranslate() looks every text up
// again in place: nothing is made anew, and what the user typed, the focus
// and the scroll positions stay.
class LiveText
{
public:
    // A QLabel's or a button's text.
    static void setText(QWidget *widget, const Translator &translator, const char *english);
    // `keys` (a shortcut, as the platform writes it) follows in brackets.
    static void setToolTip(QWidget *widget, const Translator &translator, const char *english,
                           const QKeySequence &keys = {});
    static void setAccessibleName(QWidget *widget, const Translator &translator, const char *english);
    static void setAccessibleDescription(QWidget *widget, const Translator &translator, const char *english);
    // A QLineEdit's or a QPlainTextEdit's hint.
    static void setPlaceholder(QWidget *widget, const Translator &translator, const char *english);
    // A QComboBox's entries, in order.
    static void setItems(QWidget *widget, const Translator &translator, const QStringList &english);

    // Every text set above, on `root` and all its descendants.
    static void retranslate(QWidget *root, const Translator &translator);
};

} // namespace fennick
