#pragma once

#include <QString>

class QWidget;

namespace fennick {

class Translator;
class Workspace;

// The inputs an e-invoice adds to the form: the switch in the Document
// section (invoices only), each party's country, postcode, city and VAT
// identifier (and the buyer reference), and the tax category of the rows at
// 0 %. Like every input of the form they take their value from the document
// when they are made and then only write into it. The inputs hold on to the
// workspace, not to this builder, which may be a temporary.
class EInvoiceInputs
{
public:
    EInvoiceInputs(Workspace &workspace, Translator &translator) : m_workspace(workspace), m_translator(translator) {}

    // "E-invoice (Factur-X / ZUGFeRD)"; turning it on or off shows or hides
    // the fields below, so it rebuilds the inputs.
    QWidget *eInvoiceSwitch();
    QWidget *businessFields();
    QWidget *clientFields();
    QWidget *taxCategoryFields();

private:
    QWidget *partyFields(bool client);

    Workspace &m_workspace;
    Translator &m_translator;
};

} // namespace fennick
