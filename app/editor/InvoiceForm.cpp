#include "InvoiceForm.h"

#include "pdf/PdfExporter.h"
#include "shell/MaterialIcon.h"
#include "shell/MessageBanner.h"
#include "shell/Theme.h"
#include "shell/Translator.h"
#include "workspace/Workspace.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennick {

InvoiceForm::InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                         QWidget *parent)
    : QScrollArea(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("invoiceForm"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);

    auto *heading = new QLabel(translator.tr("Invoices that look professional"), content);
    heading->setObjectName(QStringLiteral("formHeading"));
    heading->setWordWrap(true);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.7);
    headingFont.setWeight(QFont::ExtraBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setProperty("muted", true);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAccessibleDescription(QStringLiteral("Save status"));
    column->addWidget(m_status);

    column->addStretch(1);
    m_banner = new MessageBanner(theme, content);
    column->addWidget(m_banner);
    auto *busy = new QProgressBar(content);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    busy->setRange(0, 0); // indeterminate
    busy->setTextVisible(false);
    busy->setMaximumHeight(4);
    busy->setAccessibleName(QStringLiteral("Exporting"));
    m_busy = busy;
    column->addWidget(m_busy);
    m_export = new QPushButton(translator.tr("Export PDF"), content);
    m_export->setObjectName(QStringLiteral("formExportButton"));
    m_export->setProperty("filled", true);
    m_export->setIcon(MaterialIcon::icon(QStringLiteral("picture_as_pdf"), theme.onPrimary, 20));
    m_export->setAccessibleName(m_export->text());
    connect(m_export, &QPushButton::clicked, this,
            [this, &exporter] { [[maybe_unused]] auto exporting = exporter.exportPdf(this); });
    column->addWidget(m_export);

    auto *footer = new QLabel(translator.tr("Invoices are made on this device and never uploaded."), content);
    footer->setObjectName(QStringLiteral("formFooter"));
    footer->setProperty("muted", true);
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    column->addWidget(footer);
    setWidget(content);

    connect(&workspace, &Workspace::changed, this, &InvoiceForm::refresh);
    refresh();
}

void InvoiceForm::setWide(bool) {}

void InvoiceForm::refresh()
{
    const QString status = m_workspace.status().isEmpty() ? idleStatus() : m_workspace.status();
    m_status->setText(status);
    m_status->setAccessibleName(status);
    const auto &message = m_workspace.validationMessage();
    m_banner->setVisible(message.has_value());
    if (message)
        m_banner->setMessage(*message);
    m_busy->setVisible(m_workspace.busy());
    m_export->setEnabled(!m_workspace.busy());
}

} // namespace fennick
