/*
 * Keeps an editable combo box on a known currency code while letting the user type freely. A pick
 * from the list, a completion, Enter and loss of focus all lead to choose(), which either accepts
 * the code or puts m_chosen, the last accepted one, back into the field.
 */
#include "CurrencyList.h"

#include "core/CurrencyInfo.h"

#include <QCompleter>
#include <QLineEdit>

namespace fennick {

CurrencyList::CurrencyList(const std::string &current, std::function<void(const std::string &)> onChosen,
                           QWidget *parent)
    : QComboBox(parent), m_onChosen(std::move(onChosen)), m_chosen(QString::fromStdString(current))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    // In one insertion: item by item, every code told the combo box and its
    // completer about a change of the list.
    QStringList codes;
    for (const std::string &code : CurrencyInfo::listed())
        codes << QString::fromLatin1(code.data(), qsizetype(code.size()));
    addItems(codes);
    setCurrentText(m_chosen);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    lineEdit()->setMaxLength(3);
    connect(this, &QComboBox::activated, this, [this](int index) { choose(itemText(index)); });
    connect(completer(), qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) { choose(text); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { choose(currentText()); });
}

void CurrencyList::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // A half-typed search never stays in the field: it shows the stored code.
    if (currentText() != m_chosen)
        choose(currentText());
}

void CurrencyList::showCode(const std::string &code)
{
    m_chosen = QString::fromStdString(code);
    if (currentText() != m_chosen)
        setCurrentText(m_chosen);
}

void CurrencyList::choose(const QString &text)
{
    // "eur" becomes "EUR" before the look-up, so case and stray spaces at the ends do not matter.
    const std::string code = text.trimmed().toUpper().toStdString();
    if (!CurrencyInfo::isKnown(code)) {
        setCurrentText(m_chosen);
        return;
    }
    setCurrentText(QString::fromStdString(code));
    // Picking a code and then pressing Enter on it reaches choose() twice; the repeat stops here,
    // so the callback runs once for each change.
    if (QString::fromStdString(code) == m_chosen)
        return;
    // Stored before the callback, so a showCode() made from inside it with the same code finds
    // nothing to do.
    m_chosen = QString::fromStdString(code);
    m_onChosen(code);
}

} // namespace fennick
