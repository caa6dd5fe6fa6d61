/*
 * Fills a modal layer over the window with a title row and a preview panel of its own, then opens
 * itself, so creating the object is enough to show the page. The back button leaves through the
 * layer's close().
 */
#include "PreviewPage.h"

#include "kit/LiveText.h"
#include "preview/PreviewPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

PreviewPage::PreviewPage(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                         QWidget *window)
    : ModalLayer(window)
{
    // The background comes from the theme's style sheet, so it follows a switch.
    setObjectName(QStringLiteral("previewPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("previewBack"));
    back->setProperty("iconButton", true);
    // The arrow points back in either direction of the layout.
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("\u2192") : QStringLiteral("\u2190"));
    // The button shows just an arrow, so these two give it a name in words, for the pointer and
    // for screen readers.
    LiveText::setToolTip(back, translator, "Back");
    LiveText::setAccessibleName(back, translator, "Back");
    connect(back, &QToolButton::clicked, this, &ModalLayer::close);
    bar->addWidget(back);
    auto *title = new QLabel(this);
    LiveText::setText(title, translator, "Preview");
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    column->addWidget(new PreviewPanel(workspace, translator, theme, exporter, this), 1);
    // Last, so that the bar and the panel exist before the page is shown.
    open();
}

} // namespace fennick
