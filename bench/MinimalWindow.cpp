// The yardstick for start-up: a minimal Qt Widgets program with one label,
// reporting its first painted frame with fennick's own probe (then quitting).
#include "qt/FirstFrameProbe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello"));
    label.resize(1280, 800);
    fennick::FirstFrameProbe::watch(&label);
    label.show();
    return app.exec();
}
