#include "CurrencyList.h"

#include "core/CurrencyInfo.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>

#include <vector>

namespace fennick {

namespace {
// The codes with their names: the field and itemText() read the code (the
// edit role of an editable combo box), the list and the search the code
// with the name.
class CurrencyModel : public QAbstractListModel
{
public:
    explicit CurrencyModel(QObject *parent) : QAbstractListModel(parent)
    {
        for (const std::string &code : CurrencyInfo::listed())
            m_codes << QString::fromLatin1(code.data(), qsizetype(code.size()));
        nameIn(QLocale().name());
    }
    void nameIn(const QString &locale)
    {
        if (locale == m_locale && !m_shown.isEmpty())
            return;
        m_locale = locale;
        m_shown.clear();
        const std::string icuLocale = locale.toStdString();
        for (const QString &code : m_codes) {
            const QString name = QString::fromStdString(CurrencyInfo::name(code.toStdString(), icuLocale));
            m_shown << (name == code ? code : code + QStringLiteral(" \u00b7 ") + name);
        }
        if (!m_codes.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_codes.size()) - 1));
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_codes.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_codes.size())
            return {};
        if (role == Qt::EditRole)
            return m_codes[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_shown[index.row()];
        return {};
    }

private:
    QStringList m_codes;
    QStringList m_shown;
    QString m_locale;
};
} // namespace

CurrencyList::CurrencyList(const std::string &current, std::function<void(const std::string &)> onChosen,
                           QWidget *parent)
    : QComboBox(parent), m_onChosen(std::move(onChosen)), m_chosen(QString::fromStdString(current))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    // One model made whole: item by item, every code told the combo box and
    // its completer about a change of the list.
    setModel(new CurrencyModel(this));
    setCurrentText(m_chosen);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCompletionRole(Qt::DisplayRole);
    lineEdit()->setMaxLength(64);
    connect(this, &QComboBox::activated, this, [this](int index) { choose(itemText(index)); });
    // Queued: the line edit takes the entry's whole text ("KWD · Kuwaiti
    // Dinar") after this signal; the code replaces it then.
    connect(
        completer(), qOverload<const QString &>(&QCompleter::activated), this,
        [this](const QString &text) { choose(text); }, Qt::QueuedConnection);
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { choose(currentText()); });
}

void CurrencyList::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // A half-typed search never stays in the field: it shows the stored code.
    if (currentText() != m_chosen)
        choose(currentText());
}

void CurrencyList::changeEvent(QEvent *event)
{
    // The names follow the interface language (the default locale by now).
    if (event->type() == QEvent::LanguageChange)
        static_cast<CurrencyModel *>(model())->nameIn(QLocale().name());
    QComboBox::changeEvent(event);
}

void CurrencyList::showCode(const std::string &code)
{
    m_chosen = QString::fromStdString(code);
    if (currentText() != m_chosen)
        setCurrentText(m_chosen);
}

std::string CurrencyList::codeNamedBy(const QString &text) const
{
    const QString wanted = text.trimmed();
    // A code, alone or at the start of a listed entry ("eur", "EUR · Euro").
    const std::string code = wanted.left(3).toUpper().toStdString();
    if (CurrencyInfo::isKnown(code) && (wanted.size() == 3 || wanted.at(3).isSpace()))
        return code;
    if (wanted.isEmpty())
        return {};
    std::string only;
    for (int row = 0; row < count(); ++row) {
        if (itemData(row, Qt::DisplayRole).toString().contains(wanted, Qt::CaseInsensitive)) {
            if (!only.empty())
                return {};
            only = itemText(row).toStdString();
        }
    }
    return only;
}

void CurrencyList::choose(const QString &text)
{
    const std::string code = codeNamedBy(text);
    if (!CurrencyInfo::isKnown(code)) {
        setCurrentText(m_chosen);
        return;
    }
    setCurrentText(QString::fromStdString(code));
    if (QString::fromStdString(code) == m_chosen)
        return;
    m_chosen = QString::fromStdString(code);
    m_onChosen(code);
}

} // namespace fennick
