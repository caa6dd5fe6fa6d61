#include "SegmentedChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace fennick {

SegmentedChoice::SegmentedChoice(const QStringList &labels, int selected, std::function<void(int)> onChoose,
                                 QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = new QPushButton(labels[i], this);
        segment->setObjectName(QStringLiteral("segment-%1").arg(i));
        segment->setCheckable(true);
        segment->setChecked(i == selected);
        segment->setAccessibleName(labels[i]);
        segment->setProperty("outlined", true);
        m_group->addButton(segment, i);
        row->addWidget(segment, 1);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [onChoose](int id) { onChoose(id); });
}

int SegmentedChoice::selected() const
{
    return m_group->checkedId();
}

void SegmentedChoice::choose(int index)
{
    if (auto *button = m_group->button(index))
        button->click();
}

} // namespace fennick
