/*
 * Shows a single centred waiting label, its text translated once in the constructor. The label and
 * the layout are children of the panel, so Qt deletes them together with it.
 */
#include "PreviewPanel.h"

#include "shell/Translator.h"
#include "workspace/Workspace.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fennick {

PreviewPanel::PreviewPanel(Workspace &, Translator &translator, QWidget *parent)
    : QWidget(parent), m_waiting(new QLabel(translator.tr("Preparing preview\u2026"), this))
{
    setObjectName(QStringLiteral("previewPanel"));
    auto *layout = new QVBoxLayout(this);
    m_waiting->setObjectName(QStringLiteral("previewWaiting"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setProperty("muted", true);
    layout->addWidget(m_waiting);
}

} // namespace fennick
