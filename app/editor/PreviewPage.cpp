/*
 * Lays a page over the whole of `window`, as a child that no layout manages. The constructor fits
 * it to the window, shows it and raises it above its siblings; from then on eventFilter() makes it
 * follow the window's size. The back button ends the page by deleting it, so a pointer kept
 * elsewhere has to be a guarded one.
 */
#include "PreviewPage.h"

#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "preview/PreviewPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

PreviewPage::PreviewPage(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                         QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("previewPage"));
    // Without this attribute a QWidget subclass does not paint the background that its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#previewPage { background: %1; }").arg(theme.background.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("previewBack"));
    back->setProperty("iconButton", true);
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    // Deleted later, since the click is still being delivered by a child of this page.
    connect(back, &QToolButton::clicked, this, &QObject::deleteLater);
    bar->addWidget(back);
    auto *title = new QLabel(translator.tr("Preview"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    column->addWidget(new PreviewPanel(workspace, translator, theme, exporter, this), 1);
    window->installEventFilter(this);
    setGeometry(window->rect());
    // A child added to a window that is already on screen stays hidden until it is shown.
    show();
    raise();
}

// The resize is only observed, not consumed, so the window still handles it itself.
bool PreviewPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace fennick
