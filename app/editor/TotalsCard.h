#pragma once

#include <QFrame>

class QGridLayout;

namespace fennick {

class Workspace;

// Subtotal, the discount and tax rows when their rates are set (one tax row
// per rate when rows are taxed at several), and the total, in the document's
// currency. The labels are not translated.
class TotalsCard : public QFrame
{
    Q_OBJECT

public:
    explicit TotalsCard(Workspace &workspace, QWidget *parent = nullptr);
    void refresh();

private:
    Workspace &m_workspace;
    QGridLayout *m_rows;
};

} // namespace fennick
