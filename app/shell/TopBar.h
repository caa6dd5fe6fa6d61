#pragma once

#include "TopBarAction.h"

#include <QWidget>
#include <vector>

class QHBoxLayout;

namespace fennick {

class Translator;
struct Theme;

// The title block, the update button's place, the language picker and the
// document actions: buttons in a wide window, one "More" menu in a narrow one.
class TopBar : public QWidget
{
    Q_OBJECT

public:
    TopBar(Translator &translator, const Theme &theme, const QString &displayName, const QString &slug,
           const std::vector<TopBarAction> &actions, bool wide, QWidget *parent = nullptr);

    // Where the update button goes, before the language picker.
    QHBoxLayout *updateSlot() const { return m_updateSlot; }

private:
    QHBoxLayout *m_updateSlot;
};

} // namespace fennick
