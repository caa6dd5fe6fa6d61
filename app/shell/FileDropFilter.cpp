/*
 * Turns the drop of exactly one local file onto a window into a call of the callback given at
 * construction. The constructor switches drops on and starts watching the window's events;
 * hovering and dropping then go through the same test, so what is offered as droppable is also
 * what is taken.
 */
#include "FileDropFilter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace fennick {

namespace {
QString droppedFile(const QMimeData *data)
{
    // The order matters: first() needs a list that is not empty.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}
} // namespace

FileDropFilter::FileDropFilter(QWidget *window, std::function<void(const QString &)> open)
    : QObject(window), m_open(std::move(open))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!droppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            m_open(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fennick
