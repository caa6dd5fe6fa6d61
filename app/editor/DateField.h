#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPushButton>

#include <functional>
#include <optional>

namespace fennick {

// A date that cannot be typed: it shows "Mar 05, 2025" (or "-") and opens a
// date picker limited to 2000-01-01 .. 2100-01-01. Confirming stores the
// date; cancelling changes nothing.
class DateField : public QPushButton
{
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(QDate initial)>;

    DateField(const QString &label, const std::string &value, std::function<void(const std::string &)> onPick,
              QWidget *parent = nullptr);

    // The dialog that asks; tests answer it themselves.
    static void setPickerForTests(Picker picker);

private:
    QCoro::Task<> pick();
    std::string m_value;
    std::function<void(const std::string &)> m_onPick;
};

} // namespace fennick
