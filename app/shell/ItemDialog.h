#pragma once

#include "register/ItemRecord.h"

#include <QDialog>

#include <map>

class QLabel;
class QLineEdit;

namespace fennick {

class Translator;

// One catalogue item, edited: its description, unit price, unit, tax rate
// (empty: the document's) and its description in the other document
// languages. It only accepts a description and numbers it can read.
class ItemDialog : public QDialog
{
    Q_OBJECT

public:
    ItemDialog(const Translator &translator, ItemRecord item, QWidget *parent);

    ItemRecord item() const;
    void accept() override;

private:
    const Translator &m_translator;
    ItemRecord m_item;
    QLineEdit *m_description;
    QLineEdit *m_price;
    QLineEdit *m_unit;
    QLineEdit *m_tax;
    std::map<std::string, QLineEdit *> m_translations;
    QLabel *m_problem;
};

} // namespace fennick
