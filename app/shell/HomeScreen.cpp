#include "HomeScreen.h"

#include "TopBar.h"
#include "editor/InvoiceForm.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "preview/PreviewPanel.h"
#include "workspace/Workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace fennick {

HomeScreen::HomeScreen(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                       std::vector<TopBarAction> actions, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_translator(translator), m_theme(theme), m_actions(std::move(actions)),
      m_form(new InvoiceForm(workspace, translator, theme, exporter, this)), m_divider(new QFrame(this)),
      m_preview(new PreviewPanel(workspace, translator, theme, exporter, this))
{
    setObjectName(QStringLiteral("homeScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_divider->setObjectName(QStringLiteral("bodyDivider"));
    m_divider->setFixedWidth(1);
    body->addWidget(m_form);
    body->addWidget(m_divider);
    body->addWidget(m_preview, 1);
    column->addLayout(body, 1); // the top bar goes in front of it, see arrange()
    arrange(width() >= wideWidth);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideWidth;
    if (wide != m_wide)
        arrange(wide);
}

void HomeScreen::arrange(bool wide)
{
    const bool changed = m_arranged && wide != m_wide;
    m_wide = wide;
    m_arranged = true;
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The top bar differs between the two arrangements: build it anew.
    delete m_topBar;
    m_topBar = new TopBar(m_translator, m_theme, QString::fromStdString(m_workspace.profile().displayName),
                          QString::fromStdString(m_workspace.profile().slug), m_actions, wide, this);
    column->insertWidget(0, m_topBar);
    if (wide) {
        m_form->setFixedWidth(formWidth);
    } else {
        m_form->setMinimumWidth(0);
        m_form->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_form->setWide(wide);
    m_divider->setVisible(wide);
    m_preview->setVisible(wide);
    if (changed)
        Q_EMIT arrangementChanged(wide);
}

} // namespace fennick
