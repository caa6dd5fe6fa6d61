#include "PreviewPanel.h"

#include "PagePreview.h"
#include "PdfExporter.h"
#include "kit/MaterialIcon.h"
#include "kit/MessageBanner.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace fennick {

PreviewPanel::PreviewPanel(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                           QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_translator(translator),
      m_export(exporter.makeButton(this, theme, QStringLiteral("previewExportButton"))),
      m_banner(new MessageBanner(translator, theme, this)), m_waiting(new QLabel(this))
{
    setObjectName(QStringLiteral("previewPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 0, 16, 0);
    actions->addWidget(m_export);
    actions->addStretch(1);
    column->addLayout(actions);
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(16, 0, 16, 0);
    bannerRow->addWidget(m_banner);
    column->addLayout(bannerRow);
    m_area = new QVBoxLayout;
    m_waiting->setObjectName(QStringLiteral("previewWaiting"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setProperty("muted", true);
    m_waiting->setWordWrap(true);
    m_waiting->setMargin(24);
    m_area->addWidget(m_waiting, 1);
    column->addLayout(m_area, 1);
    // A keystroke changes nothing of what the panel shows until its preview comes.
    connect(&workspace, &Workspace::changed, this, [this](Workspace::Changes what) {
        using Change = Workspace::Change;
        if (what & (Change::preview | Change::status | Change::busy))
            refresh();
    });
    refresh();
}

void PreviewPanel::refresh()
{
    m_export->setEnabled(!m_workspace.busy());
    const auto &message = m_workspace.validationMessage();
    m_banner->setVisible(message.has_value());
    if (message)
        m_banner->setMessage(m_translator.tr(*message)); // the e-invoice checks have translations
    const auto &pdf = m_workspace.previewPdf();
    // A hidden panel (a narrow window's, under the form) keeps no pages and
    // renders nothing: the rasteriser has one thread, and the page shown
    // over the window needs it. It takes the latest PDF when it is shown.
    if (!pdf || isHidden()) {
        // The view goes, and its images with it.
        delete m_pages;
        m_pages = nullptr;
    } else {
        if (!m_pages) {
            m_pages = new PagePreview(this);
            connect(m_pages, &PagePreview::pagesReplaced, this, &PreviewPanel::showPagesOrWaiting);
            m_area->addWidget(m_pages, 1);
        }
        m_pages->setComposition(*pdf, m_workspace.previewPages());
    }
    // In place of the pages: why there are none for this document.
    const auto &refusal = m_workspace.previewRefusal();
    const QString waiting =
        refusal ? m_translator.tr(PdfExporter::refusalText(*refusal)) : m_translator.tr("Preparing preview\u2026");
    if (m_waiting->text() != waiting) {
        m_waiting->setText(waiting);
        m_waiting->setAccessibleName(waiting);
    }
    showPagesOrWaiting();
}

void PreviewPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_pages && m_workspace.previewPdf())
        refresh();
}

void PreviewPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden by its own screen, not by the window being minimised.
    if (isHidden())
        refresh();
}

void PreviewPanel::showPagesOrWaiting()
{
    const bool havePages = m_pages && !m_pages->pages().empty();
    m_waiting->setVisible(!havePages);
    if (m_pages) {
        // The view stays laid out (it needs its width) but shows nothing until
        // its first pages are in.
        m_pages->setVisible(true);
        m_area->setStretchFactor(m_waiting, havePages ? 0 : 1);
        m_area->setStretchFactor(m_pages, havePages ? 1 : 0);
    }
}

} // namespace fennick
