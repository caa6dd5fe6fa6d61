#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

namespace fennick {

// One document action of the top bar.
struct TopBarAction
{
    const char *label; // English; through tr() on a button or as an icon button's tooltip
    QString menuLabel; // English; shown in the overflow menu through tr()
    QString icon;      // Material icon name, or empty for a text button
    std::function<void()> action;
    // Only in the overflow menu, which a wide window then also shows.
    bool menuOnly = false;
    QKeySequence shortcut; // shown in the menu; the window holds the shortcut itself
};

} // namespace fennick
