#include "InvoiceForm.h"

#include "AccentSwatches.h"
#include "DateField.h"
#include "EInvoiceInputs.h"
#include "FormTextField.h"
#include "LineItemRow.h"
#include "LogoPicker.h"
#include "PreviewPage.h"
#include "SectionCard.h"
#include "SegmentedChoice.h"
#include "TotalsCard.h"
#include "core/Bic.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceFields.h"
#include "core/EpcQrPayload.h"
#include "core/Iban.h"
#include "core/Money.h"
#include "core/UnicodeText.h"
#include "kit/MaterialIcon.h"
#include "kit/MessageBanner.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

InvoiceForm::InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                         QWidget *parent)
    : QScrollArea(parent), m_workspace(workspace), m_translator(translator), m_theme(theme), m_exporter(exporter)
{
    setObjectName(QStringLiteral("invoiceForm"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

    m_sections = new QVBoxLayout;
    m_sections->setSpacing(12);
    column->addLayout(m_sections);
    m_totals = new TotalsCard(workspace, content);
    column->addWidget(m_totals);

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
    m_preview = new QPushButton(translator.tr("Preview"), content);
    m_preview->setObjectName(QStringLiteral("formPreviewButton"));
    m_preview->setProperty("outlined", true);
    m_preview->setIcon(MaterialIcon::icon(QStringLiteral("visibility"), theme.primary, 20));
    m_preview->setAccessibleName(m_preview->text());
    connect(m_preview, &QPushButton::clicked, this,
            [this] { new PreviewPage(m_workspace, m_translator, m_theme, m_exporter, window()); });
    column->addWidget(m_preview);
    m_export = exporter.makeButton(this, theme, QStringLiteral("formExportButton"));
    column->addWidget(m_export);

    auto *footer = new QLabel(translator.tr("Invoices are made on this device and never uploaded."), content);
    footer->setObjectName(QStringLiteral("formFooter"));
    footer->setProperty("muted", true);
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    column->addWidget(footer);
    column->addStretch(1);
    setWidget(content);

    connect(&workspace, &Workspace::changed, this, &InvoiceForm::refresh);
    refresh();
}

void InvoiceForm::setWide(bool wide)
{
    m_wide = wide;
    m_preview->setVisible(!wide);
}

void InvoiceForm::refresh()
{
    const bool estimate = isEstimate(m_workspace.document());
    if (m_workspace.revision() != m_builtRevision || estimate != m_builtEstimate)
        buildSections();
    const QString status = m_workspace.status().isEmpty() ? idleStatus() : m_workspace.status();
    m_status->setText(status);
    m_status->setAccessibleName(status);
    for (LineItemRow *row : findChildren<LineItemRow *>())
        row->refreshAmount();
    m_totals->refresh();
    const auto &message = m_workspace.validationMessage();
    m_banner->setVisible(message.has_value());
    if (message)
        m_banner->setMessage(m_translator.tr(*message)); // the e-invoice checks have translations
    m_busy->setVisible(m_workspace.busy());
    m_export->setEnabled(!m_workspace.busy());
    m_preview->setVisible(!m_wide);
}

void InvoiceForm::buildSections()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The rebuild may run inside a signal of one of these inputs:
            // take them out now, delete them once that signal has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_builtRevision = m_workspace.revision();
    m_builtEstimate = isEstimate(m_workspace.document());
    for (SectionCard *card : {documentSection(), fromSection(), clientSection(), itemsSection(), ratesSection(),
                              paymentSection(), notesSection(), styleSection()})
        m_sections->addWidget(card);
}

// A text input bound to one text field of the document.
FormTextField *InvoiceForm::textField(const QString &label, std::string InvoiceDocument::*field, int maxLength,
                                      int lines, FormTextField::Keyboard keyboard)
{
    return new FormTextField(label, QString(), q(m_workspace.document().*field), maxLength, lines, keyboard,
                             [this, field](const QString &text) {
                                 m_workspace.document().*field = text.toStdString();
                                 m_workspace.markEdited();
                             });
}

SectionCard *InvoiceForm::documentSection()
{
    Translator &t = m_translator;
    InvoiceDocument &doc = m_workspace.document();
    const bool estimate = isEstimate(doc);
    auto *card = new SectionCard(t.tr("Document"));
    card->setObjectName(QStringLiteral("sectionDocument"));
    auto *kind = new SegmentedChoice({t.tr("Invoice"), t.tr("Estimate")}, estimate ? 1 : 0, [this](int index) {
        m_workspace.document().documentType = index == 1 ? DocumentKind::estimate : DocumentKind::invoice;
        m_workspace.markEdited();
    });
    kind->setObjectName(QStringLiteral("kindSwitch"));
    card->body()->addWidget(kind);
    auto *number = textField(estimate ? t.tr("Estimate number") : t.tr("Invoice number"),
                             &InvoiceDocument::invoiceNumber, 60, 1, FormTextField::Keyboard::text);
    number->setObjectName(QStringLiteral("fieldInvoiceNumber"));
    card->body()->addWidget(number);

    auto *currencyLabel = new QLabel(t.tr("Currency"));
    currencyLabel->setProperty("muted", true);
    card->body()->addWidget(currencyLabel);
    auto *currency = new QComboBox;
    currency->setObjectName(QStringLiteral("currencyList"));
    for (std::string_view code : currencyCodes)
        currency->addItem(QString::fromLatin1(code.data(), qsizetype(code.size())));
    currency->setCurrentText(q(doc.currency));
    currency->setAccessibleName(t.tr("Currency"));
    currency->setAccessibleDescription(t.tr("Currency"));
    currencyLabel->setBuddy(currency);
    connect(currency, &QComboBox::activated, this, [this, currency](int) {
        const std::string code = currency->currentText().toStdString();
        m_workspace.document().currency = isCurrencyCode(code) ? code : "USD";
        m_workspace.markEdited();
    });
    card->body()->addWidget(currency);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    auto *issue = new DateField(estimate ? t.tr("Estimate date") : t.tr("Issue date"), doc.issueDate,
                                [this](const std::string &date) {
                                    m_workspace.document().issueDate = date;
                                    m_workspace.markStructureChanged(); // the field shows the new date
                                });
    issue->setObjectName(QStringLiteral("fieldIssueDate"));
    auto *due =
        new DateField(estimate ? t.tr("Valid until") : t.tr("Due date"), doc.dueDate, [this](const std::string &date) {
            m_workspace.document().dueDate = date;
            m_workspace.markStructureChanged();
        });
    due->setObjectName(QStringLiteral("fieldDueDate"));
    dates->addWidget(issue, 1);
    dates->addWidget(due, 1);
    card->body()->addLayout(dates);
    auto *reference =
        textField(t.tr("Reference / PO (optional)"), &InvoiceDocument::reference, 80, 1, FormTextField::Keyboard::text);
    reference->setObjectName(QStringLiteral("fieldReference"));
    card->body()->addWidget(reference);
    if (!estimate)
        card->body()->addWidget(EInvoiceInputs(m_workspace, m_translator).eInvoiceSwitch());
    return card;
}

SectionCard *InvoiceForm::fromSection()
{
    Translator &t = m_translator;
    auto *card = new SectionCard(t.tr("From"));
    card->setObjectName(QStringLiteral("sectionFrom"));
    card->body()->addWidget(
        textField(t.tr("Business name"), &InvoiceDocument::businessName, 120, 1, FormTextField::Keyboard::text));
    card->body()->addWidget(
        textField(t.tr("Email"), &InvoiceDocument::businessEmail, 120, 1, FormTextField::Keyboard::email));
    card->body()->addWidget(
        textField(t.tr("Phone"), &InvoiceDocument::businessPhone, 60, 1, FormTextField::Keyboard::phone));
    card->body()->addWidget(
        textField(t.tr("Address"), &InvoiceDocument::businessAddress, 300, 3, FormTextField::Keyboard::text));
    if (isEInvoice(m_workspace.document()))
        card->body()->addWidget(EInvoiceInputs(m_workspace, m_translator).businessFields());
    card->body()->addWidget(
        textField(t.tr("Tax ID (optional)"), &InvoiceDocument::businessTaxId, 80, 1, FormTextField::Keyboard::text));
    card->body()->addWidget(new LogoPicker(m_workspace, m_translator, m_exporter.messages()));
    return card;
}

SectionCard *InvoiceForm::clientSection()
{
    Translator &t = m_translator;
    auto *card = new SectionCard(isEstimate(m_workspace.document()) ? t.tr("Prepared for") : t.tr("Bill to"));
    card->setObjectName(QStringLiteral("sectionClient"));
    card->body()->addWidget(
        textField(t.tr("Client name"), &InvoiceDocument::clientName, 120, 1, FormTextField::Keyboard::text));
    card->body()->addWidget(
        textField(t.tr("Client email"), &InvoiceDocument::clientEmail, 120, 1, FormTextField::Keyboard::email));
    card->body()->addWidget(
        textField(t.tr("Client address"), &InvoiceDocument::clientAddress, 300, 3, FormTextField::Keyboard::text));
    if (isEInvoice(m_workspace.document()))
        card->body()->addWidget(EInvoiceInputs(m_workspace, m_translator).clientFields());
    return card;
}

SectionCard *InvoiceForm::itemsSection()
{
    auto *card = new SectionCard(m_translator.tr("Items"));
    card->setObjectName(QStringLiteral("sectionItems"));
    const int count = int(m_workspace.document().items.size());
    for (int i = 0; i < count; ++i)
        card->body()->addWidget(new LineItemRow(m_workspace, m_translator, i));
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addItem"));
    add->setProperty("textButton", true);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setIcon(MaterialIcon::icon(QStringLiteral("add"), m_theme.primary, 20));
    add->setText(m_translator.tr("Add item"));
    add->setAccessibleName(add->text());
    connect(add, &QToolButton::clicked, this, [this] { m_workspace.addItem(); });
    card->body()->addWidget(add, 0, Qt::AlignLeading);
    return card;
}

SectionCard *InvoiceForm::ratesSection()
{
    Translator &t = m_translator;
    auto *card = new SectionCard(t.tr("Discount and tax"));
    card->setObjectName(QStringLiteral("sectionRates"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const auto percent = [this](const QString &label, double value, double InvoiceDocument::*field) {
        // Empty for 0, with the hint "0" (not translated).
        auto *input = new FormTextField(
            label, QStringLiteral("0"), value == 0 ? QString() : QString::fromStdString(numberFieldText(value)), 32, 1,
            FormTextField::Keyboard::decimal, [this, field](const QString &text) {
                m_workspace.document().*field = readNumber(std::string_view(text.toStdString()), maxPercent);
                m_workspace.markEdited();
            });
        return input;
    };
    const InvoiceDocument &doc = m_workspace.document();
    auto *discount = percent(t.tr("Discount %"), doc.discountRate, &InvoiceDocument::discountRate);
    discount->setObjectName(QStringLiteral("fieldDiscount"));
    auto *tax = percent(t.tr("Tax %"), doc.taxRate, &InvoiceDocument::taxRate);
    tax->setObjectName(QStringLiteral("fieldTax"));
    // Stored only when it is not the "Tax" every document starts with.
    auto *label = new FormTextField(
        t.tr("Tax label"), QStringLiteral("Tax"), doc.taxLabel == defaultTaxLabel ? QString() : q(doc.taxLabel),
        int(maxTaxLabelLength), 1, FormTextField::Keyboard::text, [this](const QString &text) {
            const std::string label = trimmed(text.toStdString());
            m_workspace.document().taxLabel = label.empty() ? std::string(defaultTaxLabel) : label;
            m_workspace.markEdited();
        });
    label->setObjectName(QStringLiteral("fieldTaxLabel"));
    row->addWidget(discount, 1);
    row->addWidget(tax, 1);
    row->addWidget(label, 1);
    card->body()->addLayout(row);
    if (isEInvoice(doc))
        card->body()->addWidget(EInvoiceInputs(m_workspace, m_translator).taxCategoryFields());
    return card;
}

SectionCard *InvoiceForm::paymentSection()
{
    Translator &t = m_translator;
    auto *card = new SectionCard(t.tr("Payment"));
    card->setObjectName(QStringLiteral("sectionPayment"));
    const InvoiceDocument &doc = m_workspace.document();
    const auto field = [&](const QString &label, const QString &hint, const std::string &value, int maxLength,
                           const char *name, std::function<void(const QString &)> store) {
        auto *input = new FormTextField(label, hint, q(value), maxLength, 1, FormTextField::Keyboard::text,
                                        [this, store = std::move(store)](const QString &text) {
                                            store(text);
                                            m_workspace.markEdited();
                                        });
        input->setObjectName(QLatin1String(name));
        card->body()->addWidget(input);
    };
    // At most what the payment QR code carries of the name and the reference.
    field(t.tr("Payee name"), t.tr("Defaults to the business name"), doc.payeeName,
          int(EpcQrPayload::maxNameCharacters), "fieldPayeeName",
          [this](const QString &text) { m_workspace.document().payeeName = text.toStdString(); });
    // The longest IBAN has 34 characters; room for the blanks of groups of four.
    field(t.tr("IBAN"), QString(), doc.iban, 42, "fieldIban",
          [this](const QString &text) { m_workspace.document().iban = Iban::compact(text.toStdString()); });
    field(t.tr("BIC"), QString(), doc.bic, 14, "fieldBic",
          [this](const QString &text) { m_workspace.document().bic = Bic::compact(text.toStdString()); });
    field(t.tr("Payment reference"), t.tr("Defaults to the document number"), doc.paymentReference,
          int(EpcQrPayload::maxRemittanceCharacters), "fieldPaymentReference",
          [this](const QString &text) { m_workspace.document().paymentReference = text.toStdString(); });
    return card;
}

SectionCard *InvoiceForm::notesSection()
{
    Translator &t = m_translator;
    auto *card = new SectionCard(t.tr("Notes and payment"));
    card->setObjectName(QStringLiteral("sectionNotes"));
    card->body()->addWidget(textField(t.tr("Notes"), &InvoiceDocument::notes, 600, 2, FormTextField::Keyboard::text));
    card->body()->addWidget(textField(t.tr("Payment instructions"), &InvoiceDocument::paymentInstructions, 600, 2,
                                      FormTextField::Keyboard::text));
    return card;
}

SectionCard *InvoiceForm::styleSection()
{
    Translator &t = m_translator;
    InvoiceDocument &doc = m_workspace.document();
    auto *card = new SectionCard(t.tr("Style"));
    card->setObjectName(QStringLiteral("sectionStyle"));
    auto *style = new SegmentedChoice({t.tr("Classic"), t.tr("Modern"), t.tr("Minimal")}, int(doc.templateStyle),
                                      [this](int index) {
                                          m_workspace.document().templateStyle = TemplateStyle(index);
                                          m_workspace.markEdited();
                                      });
    style->setObjectName(QStringLiteral("templateSwitch"));
    card->body()->addWidget(style);
    card->body()->addWidget(
        new AccentSwatches(q(validAccentColor(doc)).toLower(), m_theme.onSurface, [this](const QString &hex) {
            m_workspace.document().accentColor = hex.toStdString();
            m_workspace.markStructureChanged();
        }));
    auto *hex = new FormTextField(t.tr("Accent colour (hex)"), QStringLiteral("#036efc"), q(doc.accentColor), 7, 1,
                                  FormTextField::Keyboard::text, [this](const QString &text) {
                                      m_workspace.document().accentColor = trimmed(text.toStdString());
                                      m_workspace.markEdited();
                                  });
    hex->setObjectName(QStringLiteral("fieldAccent"));
    card->body()->addWidget(hex);
    return card;
}

} // namespace fennick
