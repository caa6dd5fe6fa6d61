#include "WidgetMapProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace fennick {

namespace {
// An input without a name of its own is listed under its named container's
// path by what a screen reader calls it (the field's label), or else by its
// class, since the form names its sections, not each of their editors.
bool isInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractButton *>(widget);
}

void list(const QWidget *widget, const QString &path, QByteArray &out)
{
    for (const QObject *child : widget->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (!w || !w->isVisible())
            continue;
        QString name = w->objectName();
        if (name.isEmpty() && isInput(w))
            name =
                w->accessibleName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->accessibleName();
        const QString childPath = name.isEmpty() ? path : path + u'/' + name;
        if (!name.isEmpty()) {
            // Only what can be clicked: the part not clipped by a scrolled
            // parent.
            const QRect shown = w->visibleRegion().boundingRect();
            if (!shown.isEmpty()) {
                const QPoint at = w->mapToGlobal(shown.topLeft());
                out += QStringLiteral("%1\t%2 %3 %4 %5\n")
                           .arg(childPath)
                           .arg(at.x())
                           .arg(at.y())
                           .arg(shown.width())
                           .arg(shown.height())
                           .toUtf8();
            }
        }
        list(w, childPath, out);
    }
}
} // namespace

void WidgetMapProbe::installOn(QWidget *window)
{
    const QString path = qEnvironmentVariable("FENNICK_WIDGET_MAP");
    if (!path.isEmpty())
        new WidgetMapProbe(window, path);
}

WidgetMapProbe::WidgetMapProbe(QWidget *window, QString path) : QObject(window), m_path(std::move(path))
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &WidgetMapProbe::write);
    timer->start(200);
}

void WidgetMapProbe::write()
{
    QByteArray map;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            list(top, top->objectName().isEmpty() ? QStringLiteral("window") : top->objectName(), map);
    }
    if (map == m_last)
        return;
    // Replaced whole, so a reader never sees half a map.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(map) == map.size() && file.commit())
        m_last = map;
}

} // namespace fennick
