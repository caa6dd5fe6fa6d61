/*
 * Shows a row of checkable buttons in an exclusive QButtonGroup, where each button's id is its
 * index in `labels`. Clicks, choose() and the accessible actions all end in a button click, which
 * the group reports to `onChoose`; setSelected() changes the checked button without that report.
 * So that screen readers can operate the segments, a process-wide accessibility factory gives the
 * buttons marked with segmentKey an interface of their own.
 */
#include "SegmentedChoice.h"

#include "kit/LiveText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace fennick {

namespace {
// The dynamic property that tells segments from all other push buttons in the program.
constexpr const char *segmentKey = "fennickSegment";

// Qt's own button interface offers Toggle for a checkable button but does
// nothing when it is invoked; a screen-reader user toggling "Estimate" would
// change nothing. This one chooses the segment for Toggle and Press alike.
class SegmentAccessible : public QAccessibleWidget
{
public:
    explicit SegmentAccessible(QPushButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->accessibleName().isEmpty() ? button()->text() : button()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // The plain widget interface reports no checked state, so it is added here.
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        // A disabled segment offers neither action, in line with doAction(), which ignores both
        // for it.
        QStringList names;
        if (button()->isEnabled())
            names << toggleAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == toggleAction() || action == pressAction()) {
            // One segment is always chosen: toggling the chosen one keeps it.
            if (button()->isEnabled() && !button()->isChecked())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }
};

// Qt asks this for every kind of object. Returning nullptr for anything but a marked button leaves
// that object to the other factories.
QAccessibleInterface *segmentFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QPushButton") && object && object->property(segmentKey).toBool())
        return new SegmentAccessible(static_cast<QPushButton *>(object));
    return nullptr;
}
} // namespace

SegmentedChoice::SegmentedChoice(const Translator &translator, const std::vector<const char *> &labels, int selected,
                                 std::function<void(int)> onChoose, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    // A static initialiser, so the factory is installed once, with the first SegmentedChoice.
    static const bool installed = [] {
        QAccessible::installFactory(segmentFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < int(labels.size()); ++i) {
        auto *segment = new QPushButton(this);
        segment->setObjectName(QStringLiteral("segment-%1").arg(i));
        // Set before the texts: Qt keeps the first accessible interface made for an object, and
        // one made before the mark would be the standard one.
        segment->setProperty(segmentKey, true);
        segment->setCheckable(true);
        segment->setChecked(i == selected);
        LiveText::setText(segment, translator, labels[std::size_t(i)]);
        LiveText::setAccessibleName(segment, translator, labels[std::size_t(i)]);
        segment->setProperty("outlined", true);
        m_group->addButton(segment, i);
        row->addWidget(segment, 1);
    }
    // idClicked also fires for a click on the segment already chosen, so `onChoose` may be called
    // with an unchanged index.
    connect(m_group, &QButtonGroup::idClicked, this, [onChoose](int id) { onChoose(id); });
}

// -1 when no segment is checked, as after a `selected` outside the labels.
int SegmentedChoice::selected() const
{
    return m_group->checkedId();
}

// An index without a segment is ignored, here and in setSelected().
void SegmentedChoice::choose(int index)
{
    if (auto *button = m_group->button(index))
        button->click();
}

void SegmentedChoice::setSelected(int index)
{
    if (auto *button = m_group->button(index); button && !button->isChecked())
        button->setChecked(true); // checked, not clicked: idClicked stays silent
}

} // namespace fennick
