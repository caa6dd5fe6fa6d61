#pragma once

#include "kit/ModalLayer.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QTableWidget;

namespace fennick {

class TransientMessageBar;
class Translator;
class Workspace;
struct Theme;

// The register's clients over the whole window: a table of them, and Edit,
// Merge (the first chosen keeps its name and takes what it lacks from the
// second) and Import from a CSV or vCard file. Documents keep their own
// copies of a client: nothing here changes one. Escape closes it.
class ClientsScreen : public ModalLayer
{
    Q_OBJECT

public:
    ClientsScreen(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
                  QWidget *window);

    QCoro::Task<> editChosen();
    QCoro::Task<> mergeChosen();
    QCoro::Task<> importFile();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fill();
    void enableActions();
    std::vector<int> chosenRows() const;
    void say(const QString &text);

    Workspace &m_workspace;
    Translator &m_translator;
    TransientMessageBar *m_messages;
    QTableWidget *m_table;
    QLabel *m_empty;
    QPushButton *m_edit;
    QPushButton *m_merge;
    quint64 m_revision = 0;
    bool m_busy = false;
};

} // namespace fennick
