#pragma once

#include <QString>

class QWidget;

namespace fennick {

struct Theme;

// Icons drawn in a colour of the theme. The icon's name, colour role and size
// stay on the widget, so a switch between light and dark redraws every icon
// in place (restyle) instead of making the screen anew.
class ThemedIcon
{
public:
    enum class Role
    {
        primary,
        onPrimary,
        onSurface,
        mutedText,
        danger
    };

    // A button's icon, or a label's pixmap.
    static void set(QWidget *widget, const QString &name, Role role, int size, const Theme &theme);
    // Every icon set above, on `root` and all its descendants.
    static void restyle(QWidget *root, const Theme &theme);
};

} // namespace fennick
