/*
 * Presents register rows as table cells through two layers: m_rows points at the caller's full
 * list, and m_view holds the positions in that list that pass the filter, in display order. New
 * rows, a new filter or a new order each go through remake(), which builds the view again and then
 * emits viewChanged(). Cell texts are made on request in data(), so a change of language needs
 * signals but no new view.
 */
#include "RegisterTableModel.h"

#include "core/Money.h"
#include "kit/Translator.h"
#include "register/DocumentStatus.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace fennick {

namespace {
// Indexed by section, so the order has to match RegisterColumn. The strings are translation keys,
// looked up in headerData() on each request.
constexpr const char *heads[RegisterTableModel::columns] = {"Number", "Client",   "Issue date", "Due date",
                                                            "Total",  "Currency", "Status",     "Linked"};

// Text that does not parse as an ISO date is shown as it stands instead of leaving the cell blank.
QString dateText(const std::string &iso)
{
    const QDate date = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString::fromStdString(iso);
}
} // namespace

RegisterTableModel::RegisterTableModel(const Translator &translator, QObject *parent)
    : QAbstractTableModel(parent), m_translator(translator)
{}

void RegisterTableModel::setRows(const std::vector<RegisterRow> *rows, std::string today)
{
    m_rows = rows;
    m_today = std::move(today);
    remake();
}

void RegisterTableModel::setFilter(RegisterFilter filter)
{
    // An unchanged filter stops here, because a model reset makes attached views drop their
    // selection.
    if (filter == m_filter)
        return;
    m_filter = std::move(filter);
    remake();
}

void RegisterTableModel::sort(int column, Qt::SortOrder order)
{
    // Qt uses column -1 for "no sorting"; such a value leaves the present order in place.
    if (column < 0 || column >= columns)
        return;
    m_sort = {RegisterColumn(column), order == Qt::DescendingOrder};
    remake();
}

void RegisterTableModel::remake()
{
    // Any row may move or vanish, so the model is reset as a whole. viewChanged() comes after the
    // reset has ended, so its receivers already read the new rows.
    beginResetModel();
    m_view = m_rows ? RegisterView::make(*m_rows, m_filter, m_sort, m_today) : RegisterView{};
    endResetModel();
    Q_EMIT viewChanged();
}

void RegisterTableModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
    // An empty view has no last row to form a valid index from, so only the heads are announced.
    if (!m_view.shown.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_view.shown.size()) - 1, columns - 1));
}

// Maps a table row to a register row: with shown = {4, 1}, table row 0 is (*m_rows)[4]. The
// pointer leads into the caller's vector and lasts only as long as that vector is unchanged.
const RegisterRow *RegisterTableModel::rowAt(int row) const
{
    if (!m_rows || row < 0 || std::size_t(row) >= m_view.shown.size())
        return nullptr;
    // The register's copy may have grown since the view was made; the screen
    // makes it anew on the workspace's next notification.
    const std::size_t index = m_view.shown[std::size_t(row)];
    return index < m_rows->size() ? &(*m_rows)[index] : nullptr;
}

// Searches the view only, so a document hidden by the filter gives -1 as well.
int RegisterTableModel::rowOf(const std::string &id) const
{
    for (std::size_t i = 0; i < m_view.shown.size(); ++i) {
        if (const RegisterRow *row = rowAt(int(i)); row && row->id == id)
            return int(i);
    }
    return -1;
}

int RegisterTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_view.shown.size());
}

int RegisterTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant RegisterTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, which rowAt() answers with null.
    const RegisterRow *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == int(RegisterColumn::total) ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter)
                                                            : QVariant(Qt::AlignLeading | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == int(RegisterColumn::link)) {
        const QString link = linkText(*row);
        return link.isEmpty() ? QVariant() : QVariant(link);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (RegisterColumn(index.column())) {
    case RegisterColumn::number:
        return QString::fromStdString(row->number);
    case RegisterColumn::client:
        return QString::fromStdString(row->client);
    case RegisterColumn::issueDate:
        return dateText(row->issueDate);
    case RegisterColumn::dueDate:
        return dateText(row->dueDate);
    case RegisterColumn::total:
        // gross counts the currency's smallest units: 12345 with 2 digits becomes 123.45, with 0
        // digits it stays 12345.
        return QString::fromStdString(formatMoney(row->currency, double(row->gross) / std::pow(10.0, row->digits)));
    case RegisterColumn::currency:
        return QString::fromStdString(row->currency);
    case RegisterColumn::status:
        // The status is worked out against m_today, the day given to setRows(), not against the
        // clock.
        return m_translator.tr(std::string(statusText(statusOf(*row, m_today))).c_str());
    case RegisterColumn::link:
        return linkText(*row);
    }
    return {};
}

QString RegisterTableModel::linkText(const RegisterRow &row) const
{
    const auto said = [&](const char *text, const std::string &numbers) {
        return m_translator.tr(text, {{QStringLiteral("numbers"), QString::fromStdString(numbers)}});
    };
    // A row that cites another document shows just that link; the credited and corrected links
    // below are for rows that cite none, and both can appear, joined by a semicolon.
    if (!row.citesNumber.empty())
        return said(row.kind == "correctiveInvoice" ? "Corrects {numbers}" : "Credits {numbers}", row.citesNumber);
    QStringList links;
    if (!row.creditedBy.empty())
        links << said("Credited by {numbers}", row.creditedBy);
    if (!row.correctedBy.empty())
        links << said("Corrected by {numbers}", row.correctedBy);
    return links.join(QStringLiteral("; "));
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_translator.tr(heads[section]);
    return {};
}

} // namespace fennick
