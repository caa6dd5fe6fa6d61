#pragma once

#include <QComboBox>

#include <functional>
#include <string>

namespace fennick {

// The currency drop-down: the eight long-standing currencies first, then
// every other active ISO 4217 code by code, each shown with its name in the
// interface language ("EUR · Euro"). Typing searches the list by any part of
// a code or a name, in any case; the field shows the code alone, and only a
// listed code is ever stored.
class CurrencyList : public QComboBox
{
    Q_OBJECT
public:
    CurrencyList(const std::string &current, std::function<void(const std::string &)> onChosen,
                 QWidget *parent = nullptr);

    // Shows the document's code after a change from elsewhere (a new,
    // opened or sample document); calls nothing back.
    void showCode(const std::string &code);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(const QString &text);
    // The one currency a text names: its code, or the only entry it is part of.
    std::string codeNamedBy(const QString &text) const;

    std::function<void(const std::string &)> m_onChosen;
    QString m_chosen;
};

} // namespace fennick
