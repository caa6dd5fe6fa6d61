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

// The register's catalogue of items over the whole window: a table of them,
// Edit, and Import from a CSV file. Documents keep their own rows: nothing
// here changes one. Escape closes it.
class ItemsScreen : public ModalLayer
{
    Q_OBJECT

public:
    ItemsScreen(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
                QWidget *window);

    QCoro::Task<> editChosen();
    QCoro::Task<> importFile();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fill();
    void say(const QString &text);

    Workspace &m_workspace;
    Translator &m_translator;
    TransientMessageBar *m_messages;
    QTableWidget *m_table;
    QLabel *m_empty;
    QPushButton *m_edit;
    quint64 m_revision = 0;
    bool m_busy = false;
};

} // namespace fennick
