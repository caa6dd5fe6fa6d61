#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace fennick {

class SectionCard;

// How the form is made at start-up: only the sections (and the parts of a
// section) the window's height shows are made before the first frame; the
// rest right after it, or before any input reaches the window if that comes
// first. Either way the whole form is the same: the same widgets in the same
// places and the same keyboard order. A form made whole at once goes
// through it too, with nothing left for later.
class StagedFormBuild : public QObject
{
public:
    using Part = std::function<QWidget *()>;
    using Section = std::function<SectionCard *()>;

    // `form` is the form's scroll area, `sections` the layout its sections
    // go into; `madeHeight()` measures what is made so far from the top.
    StagedFormBuild(QWidget *form, QVBoxLayout *sections, std::function<int()> madeHeight);
    ~StagedFormBuild() override;

    // Makes every section and then `tail()` (the widgets below the
    // sections, in their keyboard order).
    void buildWhole(const std::vector<Section> &sections, const std::function<std::vector<QWidget *>()> &tail);
    // Makes the sections the window shows now; the rest and the tail come
    // with complete(). `completed` runs once the form is whole.
    void buildVisibleFirst(const std::vector<Section> &sections, std::function<std::vector<QWidget *>()> tail,
                           std::function<void()> completed);
    // Makes what is still to be made; nothing when the form is whole.
    void complete();
    bool isComplete() const { return m_complete; }

    // The parts of a section that is a plain list: while the first sections
    // are made, only those above the fold are made now.
    void addParts(SectionCard *card, std::vector<Part> parts);

    // The last input of a tree of widgets made in one go, or null.
    static QWidget *lastTabStop(QWidget *tree);
    // Puts the inputs of `tree`, in their order, right after `after`; gives
    // the last of them (`after` when there is none).
    static QWidget *placeInTabOrder(QWidget *after, QWidget *tree);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PendingPart
    {
        SectionCard *card;
        Part make;
    };

    QWidget *m_form;
    QVBoxLayout *m_sections;
    std::function<int()> m_madeHeight;
    std::vector<Section> m_pending;          // sections still to be made, in order
    std::vector<PendingPart> m_pendingParts; // and before them, the rest of a section
    std::function<std::vector<QWidget *>()> m_tail;
    std::function<void()> m_completed;
    int m_fold = 0; // while the first sections are made: the window's height
    bool m_complete = true;
    bool m_guarding = false;
};

} // namespace fennick
