/*
 * Each setter stores the English source in a dynamic property of the widget and shows its
 * translation through apply(). retranslate() later walks the widget tree, finds those properties
 * and applies them again in the new language. The widgets themselves are the only record, so
 * nothing has to be registered or removed when one is destroyed.
 */
#include "LiveText.h"

#include "Translator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace fennick {

namespace {
// The English sources, one dynamic property per kind of text.
constexpr const char *textKey = "fennickLiveText";
constexpr const char *toolTipKey = "fennickLiveToolTip";
constexpr const char *nameKey = "fennickLiveName";
constexpr const char *descriptionKey = "fennickLiveDescription";
constexpr const char *placeholderKey = "fennickLivePlaceholder";
constexpr const char *itemsKey = "fennickLiveItems";
// Kept portable and written as the platform writes it at each translation:
// Qt's own translation of "Ctrl" changes with the language too.
constexpr const char *keysKey = "fennickLiveKeys";

void showText(QWidget *widget, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
}

void showPlaceholder(QWidget *widget, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setPlaceholderText(text);
    else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget))
        multi->setPlaceholderText(text);
}

// Keys are compared as pointers, so callers must pass the constants above, not equal text. A key
// without a branch here is taken for a placeholder.
void apply(QWidget *widget, const char *key, const QString &text)
{
    if (key == textKey)
        showText(widget, text);
    else if (key == toolTipKey) {
        // "Save" with Ctrl+S becomes "Save (Ctrl+S)"; without a shortcut the text stands alone.
        const QString keys = QKeySequence(widget->property(keysKey).toString(), QKeySequence::PortableText)
                                 .toString(QKeySequence::NativeText);
        widget->setToolTip(keys.isEmpty() ? text : text + QStringLiteral(" (") + keys + QLatin1Char(')'));
    } else if (key == nameKey)
        widget->setAccessibleName(text);
    else if (key == descriptionKey)
        widget->setAccessibleDescription(text);
    else
        showPlaceholder(widget, text);
}

void set(QWidget *widget, const Translator &translator, const char *key, const char *english)
{
    const QString source = QString::fromUtf8(english);
    // The source is kept, not the shown text, since the next language is looked up from English
    // again.
    widget->setProperty(key, source);
    apply(widget, key, translator.tr(source));
}

void translateItems(QWidget *widget, const Translator &translator)
{
    auto *combo = qobject_cast<QComboBox *>(widget);
    const QStringList english = widget->property(itemsKey).toStringList();
    if (!combo)
        return;
    // Entries are renamed in place, which keeps the current index. Entries beyond the shorter of
    // the two lists are left alone.
    for (int i = 0; i < english.size() && i < combo->count(); ++i)
        combo->setItemText(i, translator.tr(english[i]));
}

void retranslateOne(QWidget *widget, const Translator &translator)
{
    if (widget->property(itemsKey).isValid())
        translateItems(widget, translator);
    for (const char *key : {textKey, toolTipKey, nameKey, descriptionKey, placeholderKey}) {
        // Invalid when the setter was never called for this widget, whose text then stays
        // untouched. A text that was set here and later changed directly on the widget is replaced
        // by its stored source.
        const QVariant source = widget->property(key);
        if (source.isValid())
            apply(widget, key, translator.tr(source.toString()));
    }
}
} // namespace

void LiveText::setText(QWidget *widget, const Translator &translator, const char *english)
{
    set(widget, translator, textKey, english);
}
void LiveText::setToolTip(QWidget *widget, const Translator &translator, const char *english, const QKeySequence &keys)
{
    // Stored before the text, because apply() reads the shortcut back from this property.
    widget->setProperty(keysKey, keys.toString(QKeySequence::PortableText));
    set(widget, translator, toolTipKey, english);
}
void LiveText::setAccessibleName(QWidget *widget, const Translator &translator, const char *english)
{
    set(widget, translator, nameKey, english);
}
void LiveText::setAccessibleDescription(QWidget *widget, const Translator &translator, const char *english)
{
    set(widget, translator, descriptionKey, english);
}
void LiveText::setPlaceholder(QWidget *widget, const Translator &translator, const char *english)
{
    set(widget, translator, placeholderKey, english);
}

void LiveText::setItems(QWidget *widget, const Translator &translator, const QStringList &english)
{
    widget->setProperty(itemsKey, english);
    // An empty combo box is filled; one that has entries only gets them renamed, so 5 texts for 3
    // entries change those 3 and add none.
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->count() == 0) {
        for (const QString &text : english)
            combo->addItem(translator.tr(text));
        return;
    }
    translateItems(widget, translator);
}

void LiveText::retranslate(QWidget *root, const Translator &translator)
{
    // findChildren() covers all descendants but not the root itself.
    retranslateOne(root, translator);
    for (QWidget *child : root->findChildren<QWidget *>())
        retranslateOne(child, translator);
}

} // namespace fennick
