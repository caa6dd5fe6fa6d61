#pragma once

#include "TextBinding.h"

#include <QFrame>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QToolButton;

namespace fennick {

class FormTextField;
class Translator;
class Workspace;
struct Theme;

// One row of the Items section, a framed box: description and the remove
// button, then Qty, Rate and the amount, and under them, when opened or in
// use, the row's unit, its own discount and its tax rate. It writes every
// edit into the item
// at its index; syncFromDocument() brings its inputs back to that item when
// the document changed otherwise (a row removed above it, an undo, another
// document).
class LineItemRow : public QFrame
{
    Q_OBJECT

public:
    LineItemRow(Workspace &workspace, const Translator &translator, const Theme &theme, int index,
                QWidget *parent = nullptr);
    // Follows edits elsewhere: the amount, and the tax rate of a row that
    // takes the document's.
    void refreshAmount();
    void syncFromDocument();
    int index() const { return m_index; }
    QWidget *descriptionInput() const;
    void focusRemoveButton();
    // Moves the row's item up (-1) or down (+1); the focus goes with it.
    void moveBy(int step);

    // What a row's handle carries when dragged: the index of its item.
    static inline const QString dragFormat = QStringLiteral("application/x-fennick-item-index");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool extrasInUse() const;
    void showMoveMenu(const QPoint &globalPosition);
    void focusPart(const QString &name);
    template<typename Member, typename Store, typename Show>
    TextBinding itemBinding(Member member, Store store, Show show);

    Workspace &m_workspace;
    int m_index;
    FormTextField *m_description;
    FormTextField *m_qty;
    FormTextField *m_rate;
    QLabel *m_amount;
    QToolButton *m_remove = nullptr;
    QToolButton *m_handle = nullptr;
    const Translator &m_translator;
    QPoint m_pressedAt; // where a drag of the handle began
    QToolButton *m_more = nullptr;
    QWidget *m_extras = nullptr;
    FormTextField *m_unit = nullptr;
    FormTextField *m_discount = nullptr;
    FormTextField *m_tax = nullptr;
    double m_shownDocumentRate = -1; // the document rate the tax input last showed
};

} // namespace fennick
