#pragma once

#include "EInvoiceInputs.h"
#include "FormTextField.h"
#include "core/InvoiceDocument.h"
#include "workspace/Workspace.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace fennick {

class AccentSwatches;
class CurrencyList;
class DateField;
class DocumentFormatRow;
class LineItemRow;
class MessageBanner;
class PdfExporter;
class SectionCard;
class SegmentedChoice;
class StagedFormBuild;
class TotalsCard;
class Translator;
class Workspace;
struct Theme;

// The editor: one scrolling column with the heading, the status line, the
// sections of the document, the totals, the validation banner, the preview
// and export buttons and the footer. It holds no document data: inputs write
// every edit into the workspace's document through their bindings, and when
// the document changed behind them (Workspace::Change::values) each input
// brings itself back to it (see TextBinding). Inputs are made
// once; only rows come and go, when the number of items changes. So a date
// pick, a kind switch or a new document never takes what the user typed, the
// focus or the scroll position.
class InvoiceForm : public QScrollArea
{
    Q_OBJECT

public:
    // What is made before the form is first shown: all of it, or (at
    // start-up) only the sections the window's height shows, the rest right
    // after the window's first frame, or before any input reaches the window
    // if that comes first. Either way the whole form is the same: the same
    // widgets in the same places and the same keyboard order.
    enum class Build
    {
        whole,
        visibleFirst,
    };

    InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                QWidget *parent = nullptr, Build build = Build::whole);

    // Makes what is still to be made; nothing when the form is whole.
    void completeBuild();
    bool isComplete() const;

    // The "Preview" button is there only in a narrow window.
    void setWide(bool wide);

    static QString idleStatus() { return QStringLiteral("Everything is saved on this device as you type."); }

    // How often the form looked at the whole document, and how often it
    // brought its inputs back to it: what a keystroke costs, for tests.
    struct RefreshCount
    {
        int full = 0;
        int inputSyncs = 0;
    };
    const RefreshCount &refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    void previewRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh(Workspace::Changes what);
    void refreshDocument(Workspace::Changes what);
    void showStatus();
    void showBanner();
    void syncInputs();
    void showIssuedNote();
    void syncRows();
    void relabel();
    EInvoiceInputs eInvoiceInputs();
    std::vector<QWidget *> buildTail();
    int madeHeight() const;
    // A part that makes one text field of a section (textField, later).
    std::function<QWidget *()> fieldPart(SectionCard *card, const char *label, std::string InvoiceDocument::*field,
                                         int maxLength, int lines, FormTextField::Keyboard keyboard);
    void followInTabOrder(QWidget *above, QWidget *row);
    void edited(Workspace::Edit edit);
    SectionCard *documentSection();
    SectionCard *fromSection();
    SectionCard *clientSection();
    SectionCard *itemsSection();
    SectionCard *ratesSection();
    SectionCard *paymentSection();
    SectionCard *notesSection();
    SectionCard *styleSection();
    FormTextField *textField(QWidget *parent, const char *label, TextBinding binding, int maxLength, int lines,
                             FormTextField::Keyboard keyboard, const QString &hint = QString());
    FormTextField *textField(QWidget *parent, const char *label, std::string InvoiceDocument::*field, int maxLength,
                             int lines, FormTextField::Keyboard keyboard);
    FormTextField *percentField(QWidget *parent, const char *label, double InvoiceDocument::*field);

    Workspace &m_workspace;
    Translator &m_translator;
    const Theme &m_theme;
    PdfExporter &m_exporter;
    QLabel *m_status;
    QLabel *m_issuedNote; // what the register's hold on the document means for editing it
    QVBoxLayout *m_column;
    QVBoxLayout *m_sections;
    // Made with the sections below the fold.
    TotalsCard *m_totals = nullptr;
    MessageBanner *m_banner = nullptr;
    QWidget *m_busy = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_export = nullptr;
    StagedFormBuild *m_build = nullptr;
    // Every input that follows the document.
    std::vector<FormTextField *> m_fields;
    FormTextField *m_number = nullptr;
    SegmentedChoice *m_kind = nullptr;
    SegmentedChoice *m_template = nullptr;
    SegmentedChoice *m_paymentKind = nullptr;
    QWidget *m_swissQrFields = nullptr; // shown while the Swiss QR-bill is chosen
    CurrencyList *m_currency = nullptr;
    DocumentFormatRow *m_documentFormat = nullptr;
    DateField *m_issue = nullptr;
    DateField *m_due = nullptr;
    DateField *m_delivery = nullptr;    // the date of supply
    DateField *m_periodStart = nullptr; // or the service period
    DateField *m_periodEnd = nullptr;
    QWidget *m_credited = nullptr; // what a credit note credits or a corrective invoice replaces
    FormTextField *m_creditedNumber = nullptr;
    DateField *m_creditedDate = nullptr;
    AccentSwatches *m_swatches = nullptr;
    SectionCard *m_client = nullptr;
    QVBoxLayout *m_rowList = nullptr;
    std::vector<LineItemRow *> m_rows;
    EInvoiceInputs::Shown m_eInvoice;
    RefreshCount m_refreshCount;
    bool m_wide = true;
};

} // namespace fennick
