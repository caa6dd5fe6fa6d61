#pragma once

#include "core/Numbering.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;

namespace fennick {

class Translator;
struct InvoiceDocument;

// Asks which rows of an invoice a credit note credits, and how much of each:
// every row with a description, checked, at its invoiced quantity, which is
// also the most it can credit. Credit is offered while a row with a quantity
// is checked.
class CreditDialog : public QDialog
{
    Q_OBJECT

public:
    CreditDialog(const InvoiceDocument &invoice, const Translator &translator, QWidget *parent = nullptr);

    // The rows as they are checked now, by their place in the invoice.
    std::vector<CreditedRow> creditedRows() const;

private:
    struct Row
    {
        std::size_t index;
        double invoiced;
        QCheckBox *chosen;
        QDoubleSpinBox *qty;
    };
    void enableCredit();

    std::vector<Row> m_rows;
    QPushButton *m_credit = nullptr;
};

} // namespace fennick
