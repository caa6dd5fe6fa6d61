/*
 * Builds a tool button whose menu has one checkable entry per language option, all in one
 * exclusive group. Everything is set up in the constructor: the check mark is read from the
 * translator once, and choosing an entry hands that entry's language code to chooseLanguage.
 */
#include "LanguagePicker.h"

#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/Translator.h"

#include <QActionGroup>
#include <QMenu>

namespace fennick {

LanguagePicker::LanguagePicker(Translator &translator, const Theme &theme, QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("languagePicker"));
    setProperty("iconButton", true);
    setIcon(MaterialIcon::icon(QStringLiteral("translate"), theme.onSurface));
    setIconSize(QSize(24, 24));
    setToolTip(translator.tr("Language"));
    setAccessibleName(toolTip());
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("languageMenu"));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; padding: 4px 24px 4px 12px; }"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const LanguageOption &option : languageOptions) {
        QAction *action = menu->addAction(option.nativeNameText());
        action->setCheckable(true);
        action->setChecked(translator.currentLanguage() == option.codeText());
        action->setData(option.codeText());
        group->addAction(action);
        // A copy for the lambda, which runs long after the loop variable has gone.
        const QString code = option.codeText();
        connect(action, &QAction::triggered, &translator.notifier(), [&translator, code] {
            // The translator lives for the run; a detached task is fine.
            [[maybe_unused]] auto task = translator.chooseLanguage(code);
        });
    }
    setMenu(menu);
    // Without a choice to offer, the button stays hidden, though its menu is complete.
    setVisible(translator.choiceAvailable());
}

} // namespace fennick
