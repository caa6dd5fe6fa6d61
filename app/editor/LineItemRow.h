#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace fennick {

class FormTextField;
class Translator;
class Workspace;

// One row of the Items section: description, Qty, Rate, the amount and the
// remove button, and under them, when opened or in use, the row's unit, its
// own discount and its tax rate. It reads its item when made and writes
// every edit into it.
class LineItemRow : public QWidget
{
    Q_OBJECT

public:
    LineItemRow(Workspace &workspace, Translator &translator, int index, QWidget *parent = nullptr);
    // Follows edits elsewhere: the amount, and the tax rate of a row that
    // takes the document's.
    void refreshAmount();

private:
    bool extrasInUse() const;

    Workspace &m_workspace;
    int m_index;
    QLabel *m_amount;
    QToolButton *m_more = nullptr;
    QWidget *m_extras = nullptr;
    FormTextField *m_tax = nullptr;
    double m_shownDocumentRate = -1; // the document rate the tax input last showed
};

} // namespace fennick
