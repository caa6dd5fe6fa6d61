#pragma once

#include "register/ClientRecord.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace fennick {

class Translator;

// One client of the register, edited: its name, e-mail, address, VAT
// identifier, buyer reference and payment terms. It only accepts a name.
class ClientDialog : public QDialog
{
    Q_OBJECT

public:
    ClientDialog(const Translator &translator, ClientRecord client, QWidget *parent);

    ClientRecord client() const;
    void accept() override;

private:
    ClientRecord m_client;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_street;
    QLineEdit *m_building;
    QLineEdit *m_postcode;
    QLineEdit *m_city;
    QLineEdit *m_country;
    QLineEdit *m_vat;
    QLineEdit *m_reference;
    QSpinBox *m_days;
};

} // namespace fennick
