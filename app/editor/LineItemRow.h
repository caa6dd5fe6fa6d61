#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace fennick {

class Translator;
class Workspace;

// One row of the Items section: description, Qty, Rate, the amount and the
// remove button. It reads its item when made and writes every edit into it.
class LineItemRow : public QWidget
{
    Q_OBJECT

public:
    LineItemRow(Workspace &workspace, Translator &translator, int index, QWidget *parent = nullptr);
    void refreshAmount();

private:
    Workspace &m_workspace;
    int m_index;
    QLabel *m_amount;
};

} // namespace fennick
