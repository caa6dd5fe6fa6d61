#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

namespace fennick {

// One document action of the top bar.
struct TopBarAction
{
    const char *label; // English; through tr() on a button or as an icon button's tooltip
    QString menuLabel; // shown in the overflow menu exactly as written
    QString icon;      // Material icon name, or empty for a text button
    std::function<void()> action;
    // Only in the overflow menu, which a wide window then also shows; the
    // menu shows menuLabel, so such actions pass it through tr() themselves.
    bool menuOnly = false;
    QKeySequence shortcut; // shown in the menu; the window holds the shortcut itself
};

} // namespace fennick
