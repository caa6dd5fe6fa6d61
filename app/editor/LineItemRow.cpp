/*
 * Builds one line-item row of the editor and keeps it in step with the workspace's document.
 * Inputs reach the item at the row's index through bindings, so the row has no data members for
 * item values. Moving an item by shortcut, menu or drop reorders the document's items while the
 * rows stay where they are; focus is then handed on by object name to the row at the target index.
 * syncFromDocument() and refreshAmount() bring the display back to the document and return early
 * when the index is past the last item, a check the bindings themselves don't make.
 */
#include "LineItemRow.h"

#include "FormTextField.h"
#include "NumberReader.h"
#include "SuggestionPopup.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"
#include "kit/FittedLabel.h"
#include "kit/LiveText.h"
#include "kit/Theme.h"
#include "kit/ThemedIcon.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>

namespace fennick {

namespace {
// The show step for plain text fields; std::string content is read as UTF-8.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

// A value of the item at this row's index.
template<typename Member, typename Store, typename Show>
TextBinding LineItemRow::itemBinding(Member member, Store store, Show show)
{
    // The item is looked up again on each access and returned by reference, since a stored
    // reference would dangle once the items vector reallocates or loses elements. The index isn't
    // checked here, so a caller must know that the item exists.
    return {m_workspace, [ this, member ]() -> auto &{return member(m_workspace.document().items[std::size_t(m_index)]);
}
, store, show
}; // namespace fennick
}

// The order of construction matters: refreshAmount() at the end uses the tax input and the extras
// button, so both must exist by then. The index is also baked into the object name, which is how
// moveBy() and dropEvent() find a row.
LineItemRow::LineItemRow(Workspace &workspace, const Translator &translator, const Theme &theme, int index,
                         QWidget *parent)
    : QFrame(parent), m_workspace(workspace), m_index(index), m_amount(new FittedLabel(this)), m_translator(translator)
{
    setObjectName(QStringLiteral("item-%1").arg(index));
    setProperty("itemRow", true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 8, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const NumberReader reader(workspace, translator);
    // The reader is captured by value, because the bindings go on using these closures after the
    // constructor has returned and its local reader is gone.
    const auto shown = [reader](double value) { return reader.text(value); };
    // Zero becomes an empty text, which lets the "0" placeholder of Rate and Discount show
    // through. Quantity uses the plain version above, so a quantity of zero appears as a real
    // value.
    const auto shownOrBlank = [reader](double value) { return value == 0 ? QString() : reader.text(value); };
    // The handle to drag the row by; a click opens its menu.
    m_handle = new QToolButton(this);
    // The parts have the same object names in each row, so a name taken in one row finds the
    // matching part in another; focusPart() relies on this.
    m_handle->setObjectName(QStringLiteral("itemHandle"));
    m_handle->setProperty("iconButton", true);
    m_handle->setCursor(Qt::OpenHandCursor);
    ThemedIcon::set(m_handle, QStringLiteral("drag_indicator"), ThemedIcon::Role::mutedText, 20, theme);
    LiveText::setToolTip(m_handle, translator, "Drag to move, or open the menu");
    LiveText::setAccessibleName(m_handle, translator, "Move item");
    // Presses and moves on the button go through eventFilter() first, which tells a drag from a
    // click.
    m_handle->installEventFilter(this);
    connect(m_handle, &QToolButton::clicked, this,
            [this] { showMoveMenu(m_handle->mapToGlobal(QPoint(0, m_handle->height()))); });
    grid->addWidget(m_handle, 0, 0, Qt::AlignBottom);
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showMoveMenu(mapToGlobal(at)); });
    // From any of the row's inputs.
    const auto shortcut = [this](QKeyCombination keys, int step) {
        auto *move = new QShortcut(QKeySequence(keys), this);
        // Every row registers the same two key combinations. Limiting them to the row and its
        // children means only the row with the focus responds, where a window-wide context would
        // make them ambiguous.
        move->setContext(Qt::WidgetWithChildrenShortcut);
        connect(move, &QShortcut::activated, this, [this, step] { moveBy(step); });
    };
    shortcut(QKeyCombination(Qt::AltModifier, Qt::Key_Up), -1);
    shortcut(QKeyCombination(Qt::AltModifier, Qt::Key_Down), 1);
    m_description = new FormTextField(
        translator, "Description", QString(), 140, 1, FormTextField::Keyboard::text,
        itemBinding([](LineItem &item) -> std::string & { return item.description; }, TextBinding::trimmedText, q),
        this);
    m_description->setObjectName(QStringLiteral("itemDescription"));
    LiveText::setPlaceholder(m_description->input(), translator, "Service or product");
    SuggestionPopup::forItems(m_description->input(), m_workspace, [this] { return m_index; });
    grid->addWidget(m_description, 0, 1, 1, 3);
    auto *remove = m_remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("itemRemove"));
    remove->setProperty("iconButton", true);
    ThemedIcon::set(remove, QStringLiteral("close"), ThemedIcon::Role::mutedText, 20, theme);
    // "Remove item {n}" with the row's number in it.
    const QByteArray removeText = QStringLiteral("Remove item %1").arg(index + 1).toUtf8();
    // The number is one-based for the reader: index 0 gives "Remove item 1".
    LiveText::setToolTip(remove, translator, removeText.constData());
    LiveText::setAccessibleName(remove, translator, removeText.constData());
    connect(remove, &QToolButton::clicked, this, [this] { m_workspace.removeItem(m_index); });
    grid->addWidget(remove, 0, 4, Qt::AlignBottom);

    m_qty = new FormTextField(
        translator, "Qty", QString(), 32, 1, FormTextField::Keyboard::decimal,
        itemBinding([](LineItem &item) -> double & { return item.qty; }, reader.store(maxQuantity), shown), this);
    m_qty->setCheck(reader.check(maxQuantity));
    m_qty->setObjectName(QStringLiteral("itemQty"));
    m_qty->setFixedWidth(80);
    grid->addWidget(m_qty, 1, 1);
    m_rate = new FormTextField(
        translator, "Rate", QStringLiteral("0"), 32, 1, FormTextField::Keyboard::decimal,
        itemBinding([](LineItem &item) -> double & { return item.rate; }, reader.store(maxRate), shownOrBlank), this);
    m_rate->setCheck(reader.check(maxRate));
    m_rate->setObjectName(QStringLiteral("itemRate"));
    grid->addWidget(m_rate, 1, 2);
    m_amount->setObjectName(QStringLiteral("itemAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_amount->font();
    bold.setWeight(QFont::Bold);
    m_amount->setFont(bold);
    LiveText::setAccessibleDescription(m_amount, translator, "Amount");
    grid->addWidget(m_amount, 1, 3, Qt::AlignRight | Qt::AlignBottom);

    // Created after the inputs above, so the keyboard reaches them in the
    // order they are read.
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("itemMore"));
    m_more->setProperty("iconButton", true);
    m_more->setCheckable(true);
    // An icon, like the row's remove button: the text "\u22ef" is not in
    // Public Sans, and finding a font that has it cost start-up a fontconfig
    // query and a font of its own.
    ThemedIcon::set(m_more, QStringLiteral("more_horiz"), ThemedIcon::Role::mutedText, 20, theme);
    LiveText::setToolTip(m_more, translator, "Unit, discount and tax");
    LiveText::setAccessibleName(m_more, translator, "Unit, discount and tax");
    grid->addWidget(m_more, 1, 4, Qt::AlignBottom);

    m_extras = new QWidget(this);
    m_extras->setObjectName(QStringLiteral("itemExtras"));
    auto *extras = new QHBoxLayout(m_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(8);
    m_unit = new FormTextField(
        translator, "Unit", QString(), int(maxUnitLength), 1, FormTextField::Keyboard::text,
        itemBinding([](LineItem &item) -> std::string & { return item.unit; }, TextBinding::trimmedText, q), m_extras);
    m_unit->setObjectName(QStringLiteral("itemUnit"));
    LiveText::setPlaceholder(m_unit->input(), translator, "h, day, pcs");
    m_unit->setFixedWidth(80);
    m_discount =
        new FormTextField(translator, "Discount %", QStringLiteral("0"), 32, 1, FormTextField::Keyboard::decimal,
                          itemBinding([](LineItem &item) -> double & { return item.discountRate; },
                                      reader.store(maxPercent), shownOrBlank),
                          m_extras);
    m_discount->setCheck(reader.check(maxPercent));
    m_discount->setObjectName(QStringLiteral("itemDiscount"));
    // Emptied, or at the document's rate, the row takes the document's rate;
    // a text that is not a rate stores nothing.
    const auto ownRate = [this, rate = reader.store(maxPercent)](const QString &text) {
        using Own = std::optional<double>;
        if (trimmed(text.toStdString()).empty())
            return std::optional<Own>(Own());
        const std::optional<double> typed = rate(text);
        if (!typed)
            return std::optional<Own>();
        return std::optional<Own>(*typed == m_workspace.document().taxRate ? Own() : Own(*typed));
    };
    // The input shows the rate in effect, not just the stored one: an item without its own rate
    // shows 19 when the document's rate is 19.
    const auto shownRate = [this, reader](const std::optional<double> &own) {
        return reader.text(own.value_or(m_workspace.document().taxRate));
    };
    m_tax = new FormTextField(
        translator, "Tax %", reader.text(workspace.document().taxRate), 32, 1, FormTextField::Keyboard::decimal,
        itemBinding([](LineItem &item) -> std::optional<double> & { return item.taxRate; }, ownRate, shownRate),
        m_extras);
    m_tax->setObjectName(QStringLiteral("itemTax"));
    m_tax->setCheck(reader.check(maxPercent));
    extras->addWidget(m_unit);
    extras->addWidget(m_discount, 1);
    extras->addWidget(m_tax, 1);
    grid->addWidget(m_extras, 2, 1, 1, 4);

    // The initial state is set before the signal is connected, so the panel's visibility has to be
    // set by hand on the next line.
    m_more->setChecked(extrasInUse());
    m_extras->setVisible(m_more->isChecked());
    // Switching the button off doesn't hide the panel while it holds a unit, a discount or a
    // differing tax rate, so values that affect the row stay in view.
    connect(m_more, &QToolButton::toggled, this, [this](bool open) { m_extras->setVisible(open || extrasInUse()); });

    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    refreshAmount();
}

QWidget *LineItemRow::descriptionInput() const
{
    return m_description->input();
}

void LineItemRow::focusRemoveButton()
{
    m_remove->setFocus(Qt::TabFocusReason);
}

void LineItemRow::showMoveMenu(const QPoint &globalPosition)
{
    const int count = int(m_workspace.document().items.size());
    // popup() returns at once, so the menu must live on the heap; it deletes itself when closed.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("itemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto entry = [&](const char *label, const char *name, QKeyCombination keys, int step) {
        QAction *action = menu->addAction(m_translator.tr(label));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(keys)); // shown; the row's own shortcut runs it
        action->setShortcutContext(Qt::WidgetShortcut);
        // Entries that would leave the list are disabled. With three items, the row at index 0
        // can't move up (-1) and the row at index 2 can't move down (3 is not below 3).
        action->setEnabled(m_index + step >= 0 && m_index + step < count);
        connect(action, &QAction::triggered, this, [this, step] { moveBy(step); });
    };
    entry("Move up", "itemMoveUp", QKeyCombination(Qt::AltModifier, Qt::Key_Up), -1);
    entry("Move down", "itemMoveDown", QKeyCombination(Qt::AltModifier, Qt::Key_Down), 1);
    menu->popup(globalPosition);
}

void LineItemRow::moveBy(int step)
{
    const int to = m_index + step;
    if (to < 0 || std::size_t(to) >= m_workspace.document().items.size())
        return;
    // The named part of the row that has the focus, to give it back in the
    // row the item moves to: rows stay, and show the item at their index.
    QString focused;
    // Walks up from the focused widget to this row. The walk stops at a text field because
    // focusPart() looks fields up by the field's own name; going on from the unit input would
    // reach the panel and overwrite "itemUnit" with "itemExtras". Focus outside this row leaves
    // the name empty, and the handle is used instead.
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (isAncestorOf(w) && !w->objectName().isEmpty()) {
            focused = w->objectName();
            if (qobject_cast<FormTextField *>(w))
                break;
        }
    }
    QWidget *list = parentWidget();
    m_workspace.moveItem(m_index, to);
    // A row's name and index are both set at construction, so the row called "item-2" is the one
    // that shows the item moved to index 2. Only direct children of the list are searched.
    if (auto *row = list->findChild<LineItemRow *>(QStringLiteral("item-%1").arg(to), Qt::FindDirectChildrenOnly))
        row->focusPart(focused.isEmpty() ? m_handle->objectName() : focused);
}

void LineItemRow::focusPart(const QString &name)
{
    // Text fields are tried first because the focus belongs on the input inside them, not on the
    // wrapping widget. Other parts, such as the buttons, take it themselves.
    if (auto *field = findChild<FormTextField *>(name)) {
        field->input()->setFocus(Qt::OtherFocusReason);
    } else if (auto *part = findChild<QWidget *>(name)) {
        part->setFocus(Qt::OtherFocusReason);
    }
}

bool LineItemRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is only noted and then passed on, so the button still handles an ordinary
            // click.
            m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove &&
                   (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton) &&
                   (static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressedAt).manhattanLength() >=
                       QApplication::startDragDistance()) {
            auto *drag = new QDrag(this);
            auto *data = new QMimeData;
            data->setData(dragFormat, QByteArray::number(m_index));
            drag->setMimeData(data);
            drag->setPixmap(grab());
            // The picture is the whole row and the handle's geometry is in row coordinates, so its
            // centre can serve as the hot spot unchanged.
            drag->setHotSpot(m_handle->geometry().center());
            // Released by hand before exec(), which runs its own event loop until the drop; the
            // button may never see the mouse release and would stay drawn as pressed.
            m_handle->setDown(false);
            drag->exec(Qt::MoveAction);
            return true; // a drag is not a click
        }
    }
    return QFrame::eventFilter(watched, event);
}

void LineItemRow::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers no drop to a widget that didn't accept the enter event, so other kinds of data
    // are turned away here.
    if (event->mimeData()->hasFormat(dragFormat))
        event->acceptProposedAction();
}

void LineItemRow::dropEvent(QDropEvent *event)
{
    bool read = false;
    // Absent or non-numeric data fails the conversion and the drop is ignored.
    const int from = event->mimeData()->data(dragFormat).toInt(&read);
    if (!read)
        return;
    event->acceptProposedAction();
    QWidget *list = parentWidget();
    const int to = m_index;
    // The dragged item takes this row's position: item 0 dropped on the row at index 2 is moved
    // from 0 to 2.
    m_workspace.moveItem(from, to);
    if (auto *row = list->findChild<LineItemRow *>(QStringLiteral("item-%1").arg(to), Qt::FindDirectChildrenOnly))
        row->focusPart(m_handle->objectName());
}

bool LineItemRow::extrasInUse() const
{
    const InvoiceDocument &doc = m_workspace.document();
    if (std::size_t(m_index) >= doc.items.size())
        return false;
    const LineItem &item = doc.items[std::size_t(m_index)];
    // The item's effective rate is compared with that of a blank item, so an own rate that comes
    // to the same as the document's doesn't count as in use.
    return rowTaxRate(item, doc.taxRate) != rowTaxRate(LineItem{}, doc.taxRate) || item.discountRate != 0 ||
           !item.unit.empty();
}

void LineItemRow::syncFromDocument()
{
    // Must come before the loop, since each field's binding indexes the items unchecked.
    if (std::size_t(m_index) >= m_workspace.document().items.size())
        return;
    for (FormTextField *field : {m_description, m_qty, m_rate, m_unit, m_discount, m_tax})
        field->syncFromDocument();
    refreshAmount();
}

void LineItemRow::refreshAmount()
{
    const auto &items = m_workspace.document().items;
    if (std::size_t(m_index) >= items.size())
        return;
    const InvoiceDocument &doc = m_workspace.document();
    const LineItem &item = items[std::size_t(m_index)];
    const QString text =
        QString::fromStdString(formatMoney(doc.currency, rowAmount(item, amountDigits(doc)), amountDigits(doc)));
    // The label is touched only when the text differs, so repeated refreshes cause no needless
    // layout or accessibility updates.
    if (m_amount->text() != text) {
        m_amount->setText(text);
        m_amount->setAccessibleName(text);
    }
    // A row that takes the document's rate shows the rate as it changes;
    // emptied, its input shows the rate as the hint.
    if (doc.taxRate != m_shownDocumentRate) {
        m_shownDocumentRate = doc.taxRate;
        const QString documentRate = NumberReader(m_workspace, m_translator).text(doc.taxRate);
        auto *tax = qobject_cast<QLineEdit *>(m_tax->input());
        tax->setPlaceholderText(documentRate);
        // An item with its own rate keeps its text, and an input being typed in is left alone;
        // only its placeholder changes.
        if (!item.taxRate && !tax->hasFocus())
            tax->setText(documentRate);
    }
    // Checking the button emits toggled, which opens the panel. This covers values that arrive
    // from outside the row, such as a moved item with a discount.
    if (extrasInUse() && !m_more->isChecked())
        m_more->setChecked(true);
}

} // namespace fennick
