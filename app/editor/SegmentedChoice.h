#pragma once

#include <QWidget>

#include <functional>

class QButtonGroup;

namespace fennick {

// A row of segments of which exactly one is selected.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    SegmentedChoice(const QStringList &labels, int selected, std::function<void(int)> onChoose,
                    QWidget *parent = nullptr);
    int selected() const;
    void choose(int index); // as a click would

private:
    QButtonGroup *m_group;
};

} // namespace fennick
