#pragma once

#include <QDialog>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace fennick {

class Translator;
class Workspace;
struct NumberRange;

// A number pattern and its reset for each kind (invoice, estimate, credit
// note), with the number the next document would get as it is typed. An
// empty pattern numbers the kind after its previous document. It only
// accepts patterns that can number; what the user set is in ranges().
class NumberRangesDialog : public QDialog
{
    Q_OBJECT

public:
    NumberRangesDialog(const Workspace &workspace, const Translator &translator, QWidget *parent);

    // Each kind's range as set in the dialog; none for an empty pattern.
    std::map<std::string, std::optional<NumberRange>> ranges() const;

    void accept() override;

private:
    struct Row
    {
        std::string kind;
        QLineEdit *pattern;
        QComboBox *reset;
        QLabel *next;
    };
    void showNext(const Row &row);

    const Workspace &m_workspace;
    const Translator &m_translator;
    std::vector<Row> m_rows;
    QLabel *m_problem;
};

} // namespace fennick
