#pragma once

#include <QFrame>

class QGridLayout;

namespace fennick {

class Translator;
class Workspace;

// Subtotal, the discount and tax rows when their rates are set (one tax row
// per rate when rows are taxed at several), and the total, in the document's
// currency. The labels are not translated.
class TotalsCard : public QFrame
{
    Q_OBJECT

public:
    TotalsCard(Workspace &workspace, const Translator &translator, QWidget *parent = nullptr);
    void refresh();

private:
    Workspace &m_workspace;
    const Translator &m_translator;
    QGridLayout *m_rows;
};

} // namespace fennick
