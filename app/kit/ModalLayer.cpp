/*
 * Covers its parent window with a child widget and keeps the keyboard focus in it until it closes.
 * open() remembers the focused widget, sizes and shows the layer, then moves the focus inside;
 * close() undoes this and schedules the deletion. In between, an event filter on the window
 * follows its size, and the application's focusChanged signal pulls back focus that strays to
 * another part of the same window.
 */
#include "ModalLayer.h"

#include <QApplication>
#include <QKeyEvent>

namespace fennick {

namespace {
bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(widget->window()) && widget->isEnabled() &&
           widget->isVisible();
}
} // namespace

ModalLayer::ModalLayer(QWidget *window) : QWidget(window)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepFocusInside(now); });
}

void ModalLayer::open()
{
    // Read before the focus moves; the QPointer turns null if that widget is deleted meanwhile.
    m_focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    placeContent();
    show();
    raise();
    QWidget *first = firstFocus();
    (first ? first : this)->setFocus(Qt::PopupFocusReason);
}

void ModalLayer::close()
{
    if (m_closing)
        return;
    // Set before hide(), because hiding can move the focus and so run keepFocusInside(), which
    // must not pull it back into a closing layer.
    m_closing = true;
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    deleteLater();
}

bool ModalLayer::isOpenOver(const QWidget *window)
{
    for (const ModalLayer *layer : window->findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly)) {
        if (layer->isVisible() && !layer->isClosing())
            return true;
    }
    return false;
}

QWidget *ModalLayer::firstFocus() const
{
    for (QWidget *child : findChildren<QWidget *>()) {
        if (takesTabFocus(child))
            return child;
    }
    return nullptr;
}

void ModalLayer::keepFocusInside(QWidget *now)
{
    // Only the topmost open layer holds on to the focus.
    if (m_closing || !isVisible() || !now || now == this || isAncestorOf(now) || now->window() != window())
        return;
    // raise() moves a widget to the end of its parent's child list, so a later open sibling lies
    // above this one and keeps the focus. Without this check two open layers would fight over it.
    for (QWidget *sibling : parentWidget()->findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != this && sibling->isVisible() && !static_cast<ModalLayer *>(sibling)->isClosing() &&
            parentWidget()->children().indexOf(sibling) > parentWidget()->children().indexOf(this))
            return;
    }
    QWidget *first = firstFocus();
    (first ? first : this)->setFocus(Qt::OtherFocusReason);
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    // Whatever the layer's widgets left unused ends here, not behind.
    event->accept();
}

void ModalLayer::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

bool ModalLayer::focusNextPrevChild(bool next)
{
    std::vector<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && takesTabFocus(w))
            chain.push_back(w);
    }
    // Returning true even with nothing to focus keeps Tab from leaving the layer.
    if (chain.empty())
        return true;
    QWidget *current = QApplication::focusWidget();
    auto at = std::find(chain.begin(), chain.end(), current);
    std::size_t index = 0;
    if (at != chain.end()) {
        const std::size_t i = std::size_t(at - chain.begin());
        // The index wraps at both ends: with three widgets, going back from index 0 gives (0 + 3 -
        // 1) % 3 = 2.
        index = next ? (i + 1) % chain.size() : (i + chain.size() - 1) % chain.size();
    } else if (!next) {
        index = chain.size() - 1;
    }
    chain[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fennick
