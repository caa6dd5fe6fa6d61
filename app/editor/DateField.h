#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace fennick {

class FieldError;
class Translator;
struct Theme;

// A date: a caption, then one line with "Mar 05, 2025" (or "-"), cut with an
// ellipsis, and a calendar icon at its end. A click opens a date picker
// limited to 2000-01-01 .. 2100-01-01, where the date can be typed as the
// interface language writes it or picked; OK, Enter or a double-click on a
// day stores it, cancelling changes nothing. The form keeps it on the
// document's value with setValue().
class DateField : public QWidget
{
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(QDate initial)>;

    DateField(const Translator &translator, const Theme &theme, const char *label, const std::string &value,
              std::function<void(const std::string &)> onPick, QWidget *parent = nullptr);

    // An optional date gets a button that empties it (shown while it is set).
    void setClearable(const Translator &translator);
    void setLabel(const char *label);
    void setValue(const std::string &value);
    // What the line shows, before any cut.
    QString shownDate() const;
    QAbstractButton *button() const;
    // Why the date stops an export (""), said under the field once a date
    // was picked or cleared here; recheck() follows the other dates.
    void setCheck(std::function<QString(const QString &)> check);
    void recheck();
    QString error() const;

    // The dialog that asks; tests answer it themselves.
    static void setPickerForTests(Picker picker);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> pick();
    // The date as the interface language writes it.
    QString display(const std::string &value) const;
    void showValue();

    const Translator &m_translator;
    QLabel *m_caption;
    QAbstractButton *m_button;
    QAbstractButton *m_clear = nullptr;
    const char *m_label = nullptr;
    std::string m_value;
    std::function<void(const std::string &)> m_onPick;
    std::function<QString(const QString &)> m_check;
    FieldError *m_error = nullptr;
    bool m_picked = false; // the user set or cleared the date here
};

} // namespace fennick
