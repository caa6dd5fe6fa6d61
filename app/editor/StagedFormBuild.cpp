#include "StagedFormBuild.h"

#include "SectionCard.h"
#include "kit/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace fennick {

namespace {
// The inputs of a tree of widgets made in one go, in the keyboard's order
// (its part of the focus chain is in one piece).
std::vector<QWidget *> tabStopsOf(QWidget *tree)
{
    std::vector<QWidget *> inputs;
    if (tree->focusPolicy() & Qt::TabFocus)
        inputs.push_back(tree);
    for (QWidget *w = tree->nextInFocusChain(); w != tree && tree->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            inputs.push_back(w);
    }
    return inputs;
}
} // namespace

StagedFormBuild::StagedFormBuild(QWidget *form, QVBoxLayout *sections, std::function<int()> madeHeight)
    : QObject(form), m_form(form), m_sections(sections), m_madeHeight(std::move(madeHeight))
{}

StagedFormBuild::~StagedFormBuild()
{
    if (m_guarding)
        QCoreApplication::instance()->removeEventFilter(this);
}

void StagedFormBuild::buildWhole(const std::vector<Section> &sections,
                                 const std::function<std::vector<QWidget *>()> &tail)
{
    // Made in reading order, which is the keyboard's: the totals and the
    // buttons after the sections.
    for (const Section &section : sections)
        m_sections->addWidget(section());
    tail();
}

void StagedFormBuild::buildVisibleFirst(const std::vector<Section> &sections,
                                        std::function<std::vector<QWidget *>()> tail, std::function<void()> completed)
{
    m_tail = std::move(tail);
    m_completed = std::move(completed);
    // The form is made inside its window, at the window's size: sections
    // are made while what is made is shorter than the window.
    m_fold = m_form->window()->height();
    std::size_t made = 0;
    while (made < sections.size() && m_pendingParts.empty() && (made == 0 || m_madeHeight() < m_fold))
        m_sections->addWidget(sections[made++]());
    m_fold = 0;
    m_pending.assign(sections.begin() + std::ptrdiff_t(made), sections.end());
    m_complete = false;
    // Nothing the user does reaches a form that is not whole: a key or a
    // click before the rest is made makes it first.
    QCoreApplication::instance()->installEventFilter(this);
    m_guarding = true;
    if (m_pending.empty() && m_pendingParts.empty() && m_madeHeight() < m_form->window()->height())
        complete(); // a window tall enough to show the buttons below the sections
    else
        FirstFrame::whenShown(m_form, [this] { complete(); });
}

bool StagedFormBuild::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_form->window())
            complete();
        break;
    default:
        break;
    }
    return false;
}

void StagedFormBuild::complete()
{
    if (m_complete)
        return;
    m_complete = true;
    QCoreApplication::instance()->removeEventFilter(this);
    m_guarding = false;
    // What is made now comes last in the keyboard's order; each part is put
    // where it stands in a form made whole: the sections after the ones
    // made before, the tail's buttons after them.
    QWidget *last = lastTabStop(m_sections->itemAt(m_sections->count() - 1)->widget());
    for (PendingPart &part : m_pendingParts) {
        QWidget *made = part.make();
        part.card->body()->addWidget(made);
        made->show();
        last = placeInTabOrder(last, made);
    }
    m_pendingParts.clear();
    // Shown now, not at the next turn of the event loop as a layout shows
    // what is added to a visible form: the key that asked for them moves
    // the focus to one of them.
    for (const Section &section : m_pending) {
        SectionCard *card = section();
        m_sections->addWidget(card);
        card->show();
        last = placeInTabOrder(last, card);
    }
    m_pending.clear();
    for (QWidget *part : m_tail()) {
        part->show(); // the form's refresh hides what the document does not ask for
        last = placeInTabOrder(last, part);
    }
    m_completed();
}

void StagedFormBuild::addParts(SectionCard *card, std::vector<Part> parts)
{
    // The card joins the column when it is done: until then it is measured
    // on its own, below what is made.
    const auto bottom = [this, card] {
        card->layout()->invalidate();
        return m_madeHeight() + m_sections->spacing() + card->sizeHint().height();
    };
    std::size_t made = 0;
    for (; made < parts.size(); ++made) {
        if (m_fold > 0 && made > 0 && bottom() >= m_fold)
            break;
        card->body()->addWidget(parts[made]());
    }
    for (; made < parts.size(); ++made)
        m_pendingParts.push_back({card, std::move(parts[made])});
}

QWidget *StagedFormBuild::lastTabStop(QWidget *tree)
{
    const std::vector<QWidget *> inputs = tabStopsOf(tree);
    return inputs.empty() ? nullptr : inputs.back();
}

QWidget *StagedFormBuild::placeInTabOrder(QWidget *after, QWidget *tree)
{
    for (QWidget *input : tabStopsOf(tree)) {
        QWidget::setTabOrder(after, input);
        after = input;
    }
    return after;
}

} // namespace fennick
