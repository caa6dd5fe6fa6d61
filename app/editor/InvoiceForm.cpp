#include "InvoiceForm.h"

#include "shell/MessageBanner.h"
#include "shell/Theme.h"
#include "shell/Translator.h"
#include "workspace/Workspace.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fennick {

InvoiceForm::InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, QWidget *parent)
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

    m_banner = new MessageBanner(theme, content);
    column->addWidget(m_banner);
    column->addStretch(1);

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
}

} // namespace fennick
