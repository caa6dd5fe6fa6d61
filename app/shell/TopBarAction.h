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
    QKeySequence shortcut = {}; // none when empty; shown in the tooltip and the menu
};

} // namespace fennick
