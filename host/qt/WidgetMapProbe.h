#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace fennick {

// For tests that drive the real window from outside (xdotool under Wine):
// keeps a file listing where each named widget is on the screen, so a test
// clicks "fieldBusinessName" instead of coordinates that move with every
// change of the form's layout. A line a widget: its path of names, a tab,
// then x y width height of its unclipped part in screen pixels. Installed
// only when FENNICK_WIDGET_MAP names the file.
class WidgetMapProbe : public QObject
{
    Q_OBJECT

public:
    static void installOn(QWidget *window);

private:
    WidgetMapProbe(QWidget *window, QString path);
    void write();

    QString m_path;
    QByteArray m_last;
};

} // namespace fennick
