/*
 * Builds the whole bar in the constructor, in this order: badge and titles, a stretch, the update
 * button, the language picker and the actions. The flag for a wide window decides where an action
 * goes: a button of its own or an entry in the "More" menu. Titles, action texts and icon colours
 * are read once during construction, and nothing here refreshes them. ElidedLabel lets the title
 * give way when room is short.
 */
#include "TopBar.h"

#include "LanguagePicker.h"
#include "UpdateButton.h"
#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fennick {

namespace {
// A label that cuts its text with an ellipsis instead of growing.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout squeeze the label below its text's width; the height
    // stays that of the font.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Cut afresh at each paint from the full text, so the title grows back when the bar
        // widens.
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, width());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect(), int(alignment()), shown);
    }

public:
    void setFullText(const QString &text)
    {
        m_full = text;
        // The base class gets the full text as well, because its size hint is computed from it:
        // the label asks for the full width where there is room.
        setText(text);
    }

private:
    QString m_full;
};
} // namespace

TopBar::TopBar(Translator &translator, const Theme &theme, const QString &displayName, const QString &slug,
               const std::vector<TopBarAction> &actions, bool wide, QWidget *parent)
    : QWidget(parent), m_updateSlot(new QHBoxLayout)
{
    setObjectName(QStringLiteral("topBar"));
    // A QWidget subclass without its own painting shows a style sheet background only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(0);

    auto *badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("titleBadge"));
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(theme.badge.name()));
    // Rendered for the screen's pixel ratio, so the 20-pixel icon stays sharp on a scaled display.
    badge->setPixmap(MaterialIcon::pixmap(QStringLiteral("receipt_long"), Qt::white, 20, devicePixelRatioF()));
    row->addWidget(badge);
    row->addSpacing(12);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new ElidedLabel(this);
    title->setObjectName(QStringLiteral("appTitle"));
    title->setFullText(displayName);
    QFont titleFont = title->font();
    // Relative to the inherited size: at 10 pt the title becomes 11.5 pt and the line below it 8.5
    // pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    auto *maker = new QLabel(translator.tr("by {maker}", {{QStringLiteral("maker"), QStringLiteral("belrino")}}), this);
    maker->setObjectName(QStringLiteral("appMaker"));
    QFont makerFont = maker->font();
    makerFont.setPointSizeF(makerFont.pointSizeF() * 0.85);
    maker->setFont(makerFont);
    maker->setStyleSheet(QStringLiteral("color: %1;").arg(theme.outline.name()));
    titles->addWidget(title);
    titles->addWidget(maker);
    row->addLayout(titles);
    // Takes up the spare width and so pushes everything added later to the far end.
    row->addStretch(1);

    m_updateSlot->addWidget(new UpdateButton(translator, slug, this));
    // The slot was created without a parent; adding it to the row gives it one.
    row->addLayout(m_updateSlot);
    row->addWidget(new LanguagePicker(translator, theme, this));

    const bool anyMenuOnly =
        std::any_of(actions.begin(), actions.end(), [](const TopBarAction &action) { return action.menuOnly; });
    if (wide) {
        for (const TopBarAction &action : actions) {
            if (action.menuOnly)
                continue;
            auto *button = new QToolButton(this);
            const QString label = translator.tr(action.label);
            // An action with a shortcut reads like "Save (Ctrl+S)". Only icon buttons use this,
            // since a text button already shows its label.
            const QString tip = action.shortcut.isEmpty()
                                    ? label
                                    : label + QStringLiteral(" (") +
                                          action.shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')');
            // Made from the untranslated label, so the name is the same in every language.
            button->setObjectName(QStringLiteral("action-") + QString::fromLatin1(action.label));
            if (action.icon.isEmpty()) {
                button->setText(label);
                button->setProperty("textButton", true);
            } else {
                button->setIcon(MaterialIcon::icon(action.icon, theme.onSurface));
                button->setIconSize(QSize(24, 24));
                button->setToolTip(tip);
                button->setProperty("iconButton", true);
            }
            // An icon button carries no text, so a screen reader needs the name from here.
            button->setAccessibleName(label);
            // The connection keeps its own copy of the function, so the actions vector need not
            // outlive the constructor.
            connect(button, &QToolButton::clicked, this, action.action);
            row->addWidget(button);
        }
    }
    // A narrow window folds every action into the menu; a wide one keeps it
    // for the actions that live only there.
    if (wide ? anyMenuOnly : !actions.empty()) {
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("moreButton"));
        more->setProperty("iconButton", true);
        more->setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), theme.onSurface));
        more->setIconSize(QSize(24, 24));
        more->setToolTip(translator.tr("More"));
        more->setAccessibleName(more->toolTip());
        more->setPopupMode(QToolButton::InstantPopup);
        // setMenu does not take ownership, so the button is made the menu's parent.
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("moreMenu"));
        bool separated = false;
        for (const TopBarAction &action : actions) {
            if (wide && !action.menuOnly)
                continue;
            // One line at most, before the first menu-only entry and only if something stands
            // above it. Narrow, with Save, Open and a menu-only Help: Save, Open, line, Help.
            // Wide, the menu holds menu-only entries alone and gets no line.
            if (action.menuOnly && !separated && !menu->isEmpty())
                menu->addSeparator();
            separated = separated || action.menuOnly;
            QAction *entry = menu->addAction(translator.tr(action.menuLabel));
            entry->setObjectName(QStringLiteral("menu-") + QString::fromLatin1(action.label));
            if (!action.shortcut.isEmpty()) {
                // Shown beside the entry; only the open menu itself answers it,
                // so it never competes with the window's own shortcut.
                entry->setShortcut(action.shortcut);
                entry->setShortcutContext(Qt::WidgetShortcut);
            }
            connect(entry, &QAction::triggered, this, action.action);
        }
        more->setMenu(menu);
        row->addWidget(more);
    }
    row->addSpacing(8);
}

} // namespace fennick
