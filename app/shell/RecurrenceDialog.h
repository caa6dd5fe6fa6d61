#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace fennick {

class Translator;
struct Recurrence;

// How an issued invoice repeats: every N weeks or months, until a date or
// a number of times. Accepted with a recurrence to keep, or with none when
// the user stops the repeating (stopRequested()).
class RecurrenceDialog : public QDialog
{
    Q_OBJECT

public:
    RecurrenceDialog(const Translator &translator, const std::optional<Recurrence> &current, QWidget *parent);

    std::optional<Recurrence> recurrence() const;
    bool stopRequested() const { return m_stop; }

    void accept() override;

private:
    const Translator &m_translator;
    QSpinBox *m_every;
    QComboBox *m_unit;
    QLineEdit *m_end;
    QSpinBox *m_count;
    QLabel *m_problem;
    bool m_stop = false;
};

} // namespace fennick
