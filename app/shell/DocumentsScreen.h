#pragma once

#include "kit/ModalLayer.h"

#include <QCoro/QCoroTask>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace fennick {

class RegisterTableModel;
class TransientMessageBar;
class Translator;
class Workspace;
struct RegisterRow;
struct Theme;

// Every document of the register over the whole window: a table, newest
// first, searched as the user types (number, client, line descriptions,
// notes), filtered by status, year and client, ordered by any column; the
// totals of what is in view per currency; and for the chosen document Open,
// Copy, Credit, Correct, Record payment, Mark sent and Save PDF, and Export
// CSV of the view. A credit note or corrective invoice and the invoice it
// cites each name the other.
// It follows the register while it is open. Escape closes it.
class DocumentsScreen : public ModalLayer
{
    Q_OBJECT

public:
    DocumentsScreen(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
                    QWidget *window);

    RegisterTableModel *model() const { return m_model; }
    // The chosen document, or nothing.
    const RegisterRow *chosen() const;

    QCoro::Task<> recordPayment();
    QCoro::Task<> exportCsv();
    QCoro::Task<> savePdf();
    // Asks which rows of the chosen invoice to credit and makes the credit
    // note of them the current draft.
    QCoro::Task<> creditChosen();
    QCoro::Task<> editNumberRanges();
    QCoro::Task<> editRecurrence();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QWidget *firstFocus() const override;

private:
    void follow();
    void refilter();
    void fillFilters();
    void showTotals();
    void showRangeFindings();
    void enableActions();
    void say(const QString &text);

    Workspace &m_workspace;
    Translator &m_translator;
    const Theme &m_theme;
    TransientMessageBar *m_messages;
    RegisterTableModel *m_model;
    QLineEdit *m_search;
    QComboBox *m_status;
    QComboBox *m_year;
    QComboBox *m_client;
    QTableView *m_table;
    QLabel *m_totals;
    QLabel *m_rangeFindings;
    QLabel *m_empty;
    QPushButton *m_open;
    QPushButton *m_copy;
    QPushButton *m_credit;
    QPushButton *m_correct;
    QPushButton *m_pay;
    QPushButton *m_sent;
    QPushButton *m_pdf;
    QPushButton *m_repeat;
    quint64 m_revision = 0;
    std::string m_chosenId;
    bool m_busy = false;
};

} // namespace fennick
