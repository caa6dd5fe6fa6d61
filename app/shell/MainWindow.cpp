#include "MainWindow.h"

#include "kit/TransientMessageBar.h"

#include <QVBoxLayout>

namespace fennick {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent), m_messages(new TransientMessageBar(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Fennick"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Logical pixels: Qt scales them by the screen's device pixel ratio.
    setGeometry(10, 10, 1280, 720);
}

void MainWindow::setScreen(QWidget *screen)
{
    if (m_screen) {
        // Detached now, deleted once any signal running inside it has returned.
        m_screen->hide();
        m_screen->setParent(nullptr);
        m_screen->deleteLater();
    }
    m_screen = screen;
    layout()->addWidget(screen);
    screen->show();
    m_messages->raise();
}

} // namespace fennick
