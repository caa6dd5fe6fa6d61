#pragma once

#include "register/RegisterView.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace fennick {

class Translator;

// The register's rows as the documents screen's table shows them: the
// filter and order are the register's own (RegisterView); this only turns
// the rows in view into cells, and a click on a column head into an order.
class RegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int columns = 8; // number, client, issue date, due date, total, currency, status, link

    RegisterTableModel(const Translator &translator, QObject *parent = nullptr);

    // The rows stay the caller's; they must outlive the next setRows.
    void setRows(const std::vector<RegisterRow> *rows, std::string today);
    void setFilter(RegisterFilter filter);
    const RegisterFilter &filter() const { return m_filter; }
    const RegisterView &view() const { return m_view; }
    const RegisterRow *rowAt(int row) const;
    // The row in view of a document, or -1.
    int rowOf(const std::string &id) const;
    const std::string &today() const { return m_today; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // After a change of language: the heads and the statuses anew.
    void retranslate();

    // "Credits INV-0003" for a credit note, "Credited by CN-0001" for the
    // invoice it credits; corrective invoices likewise.
    QString linkText(const RegisterRow &row) const;

Q_SIGNALS:
    void viewChanged();

private:
    void remake();

    const Translator &m_translator;
    const std::vector<RegisterRow> *m_rows = nullptr;
    std::string m_today;
    RegisterFilter m_filter;
    RegisterSort m_sort;
    RegisterView m_view;
};

} // namespace fennick
