/*
 * Draws a named icon on a button or label in a theme colour and records name, role and size as
 * dynamic properties of the widget. set() writes the record and draws; restyle() later walks a
 * widget tree and draws again from the records with another theme, so no list of icons is kept
 * elsewhere.
 */
#include "ThemedIcon.h"

#include "MaterialIcon.h"
#include "Theme.h"

#include <QAbstractButton>
#include <QLabel>

namespace fennick {

namespace {
constexpr const char *nameKey = "fennickIcon";
constexpr const char *roleKey = "fennickIconRole";
constexpr const char *sizeKey = "fennickIconSize";

QColor colour(ThemedIcon::Role role, const Theme &theme)
{
    switch (role) {
    case ThemedIcon::Role::primary:
        return theme.primary;
    case ThemedIcon::Role::onPrimary:
        return theme.onPrimary;
    case ThemedIcon::Role::onSurface:
        return theme.onSurface;
    case ThemedIcon::Role::mutedText:
        return theme.mutedText;
    case ThemedIcon::Role::danger:
        return theme.danger;
    }
    // Reached only by a value outside the enum, which the cast from a stored integer in
    // restyleOne() could yield.
    return theme.onSurface;
}

void draw(QWidget *widget, const QString &name, ThemedIcon::Role role, int size, const Theme &theme)
{
    // On a widget of neither kind nothing is drawn.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setIcon(MaterialIcon::icon(name, colour(role, theme), size));
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setPixmap(MaterialIcon::pixmap(name, colour(role, theme), size, label->devicePixelRatioF()));
}

void restyleOne(QWidget *widget, const Theme &theme)
{
    const QVariant name = widget->property(nameKey);
    // A property that was never set reads as invalid, so widgets without a themed icon are passed
    // over.
    if (name.isValid())
        draw(widget, name.toString(), ThemedIcon::Role(widget->property(roleKey).toInt()),
             widget->property(sizeKey).toInt(), theme);
}
} // namespace

void ThemedIcon::set(QWidget *widget, const QString &name, Role role, int size, const Theme &theme)
{
    widget->setProperty(nameKey, name);
    widget->setProperty(roleKey, int(role));
    widget->setProperty(sizeKey, size);
    draw(widget, name, role, size, theme);
}

void ThemedIcon::restyle(QWidget *root, const Theme &theme)
{
    // findChildren() leaves out the root itself.
    restyleOne(root, theme);
    for (QWidget *child : root->findChildren<QWidget *>())
        restyleOne(child, theme);
}

} // namespace fennick
