#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;

namespace fennick {

class Translator;

// A row of segments of which exactly one is selected. The labels are English
// and follow the language. For assistive technology each segment is a
// checkable button whose Press and Toggle actions both choose it.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    SegmentedChoice(const Translator &translator, const std::vector<const char *> &labels, int selected,
                    std::function<void(int)> onChoose, QWidget *parent = nullptr);
    int selected() const;
    void choose(int index); // as a click would
    // Shows `index` as selected without telling anyone (the document changed).
    void setSelected(int index);

private:
    QButtonGroup *m_group;
};

} // namespace fennick
