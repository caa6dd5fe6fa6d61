#pragma once

#include "FormTextField.h"
#include "core/InvoiceDocument.h"

#include <QScrollArea>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace fennick {

class MessageBanner;
class PdfExporter;
class SectionCard;
class TotalsCard;
class Translator;
class Workspace;
struct Theme;

// The editor: one scrolling column with the heading, the status line, the
// sections of the document, the totals, the validation banner, the preview
// and export buttons and the footer. It holds no document data: inputs write
// every edit into the workspace's document, and the whole column refreshes
// from the workspace on every change. Inputs are made anew only when the
// workspace's revision changes (or the kind relabels them), so typing is
// never interrupted.
class InvoiceForm : public QScrollArea
{
    Q_OBJECT

public:
    InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                QWidget *parent = nullptr);

    // The "Preview" button is there only in a narrow window.
    void setWide(bool wide);

    static QString idleStatus() { return QStringLiteral("Everything is saved on this device as you type."); }

private:
    void refresh();
    void buildSections();
    SectionCard *documentSection();
    SectionCard *fromSection();
    SectionCard *clientSection();
    SectionCard *itemsSection();
    SectionCard *ratesSection();
    SectionCard *paymentSection();
    SectionCard *notesSection();
    SectionCard *styleSection();
    FormTextField *textField(const QString &label, std::string InvoiceDocument::*field, int maxLength, int lines,
                             FormTextField::Keyboard keyboard);

    Workspace &m_workspace;
    Translator &m_translator;
    const Theme &m_theme;
    PdfExporter &m_exporter;
    QLabel *m_status;
    QVBoxLayout *m_sections;
    TotalsCard *m_totals;
    MessageBanner *m_banner;
    QWidget *m_busy;
    QPushButton *m_preview;
    QPushButton *m_export;
    int m_builtRevision = -1;
    bool m_builtEstimate = false;
    bool m_wide = true;
};

} // namespace fennick
