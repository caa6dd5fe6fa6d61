#pragma once

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;

namespace fennick {

class FormTextField;
class Translator;
class Workspace;

// The inputs an e-invoice adds to the form: the switch in the Document
// section (invoices only), each party's country, postcode, city and VAT
// identifier (and the buyer reference), and the tax category of the rows at
// 0 %. They are made once with the form like every other input; the form
// shows them while the document is an e-invoice (refresh) and keeps their
// text fields on the document through `fields`. The inputs hold on to the
// workspace, not to this builder, which may be a temporary.
class EInvoiceInputs
{
public:
    // What the form shows or hides as the document asks.
    struct Shown
    {
        QCheckBox *toggle = nullptr;
        std::vector<QWidget *> boxes;
        QComboBox *category = nullptr;
        QWidget *reason = nullptr;
        QComboBox *profile = nullptr;
        QWidget *xrechnungHint = nullptr; // offered when a buyer reference is typed
    };

    EInvoiceInputs(Workspace &workspace, const Translator &translator, std::vector<FormTextField *> &fields,
                   Shown &shown)
        : m_workspace(workspace), m_translator(translator), m_fields(fields), m_shown(shown)
    {}

    // Each made inside `parent`, where the form puts it.
    // "E-invoice (Factur-X / ZUGFeRD)"; turning it on or off shows or hides
    // the fields below.
    QWidget *eInvoiceSwitch(QWidget *parent);
    QWidget *businessFields(QWidget *parent);
    QWidget *clientFields(QWidget *parent);
    // The category list, and "Reason for the exemption" (shown when exempt).
    QWidget *taxCategoryFields(QWidget *parent);

    // Shows what the document asks for: the e-invoice fields for an
    // e-invoice, the switch for an invoice, the reason for exempt rows; and
    // the switch and the list on the document's values.
    static void follow(const Shown &shown, const Workspace &workspace);

private:
    QWidget *partyFields(bool client, QWidget *parent);
    QWidget *profileFields(QWidget *parent);

    Workspace &m_workspace;
    const Translator &m_translator;
    std::vector<FormTextField *> &m_fields;
    Shown &m_shown;
};

} // namespace fennick
