/*
 * Holds callbacks back until a widget is first painted. whenShown() collects them in pending() and
 * installs one event filter on the application, which must already exist; the first paint removes
 * the filter and hands each callback to a zero timer. The state is plain globals without a lock,
 * so calls belong on the GUI thread.
 */
#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace fennick {

namespace {
bool painted = false;
FirstFrame *watcher = nullptr;

struct Pending
{
    // Becomes null if the object dies while waiting; its callback is then skipped.
    QPointer<QObject> context;
    std::function<void()> run;
};
std::vector<Pending> &pending()
{
    static std::vector<Pending> list;
    return list;
}

void later(QObject *context, std::function<void()> run)
{
    QTimer::singleShot(0, context, std::move(run));
}
} // namespace

void FirstFrame::whenShown(QObject *context, std::function<void()> run)
{
    if (painted) {
        later(context, std::move(run));
        return;
    }
    pending().push_back({context, std::move(run)});
    if (!watcher) {
        watcher = new FirstFrame(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && !painted) {
        painted = true;
        // Deleted later: this filter is being called right now.
        QCoreApplication::instance()->removeEventFilter(this);
        watcher = nullptr;
        deleteLater();
        // Queued behind the paint that is being delivered.
        for (Pending &entry : pending()) {
            if (entry.context)
                later(entry.context, std::move(entry.run));
        }
        pending().clear();
    }
    // The paint itself must still reach its widget.
    return false;
}

} // namespace fennick
