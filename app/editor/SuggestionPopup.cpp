/*
 * Offers matches for the text of a line input in a list laid over its window. Typing, or Down
 * while the list is closed, leads to offer(), which asks m_suggest for texts, then fills and
 * places the list; a click or Enter leads to choose(), which hands the row to m_choose. One event
 * filter serves both the input's keys and the moves of its ancestors. forClients() and forItems()
 * let their two callbacks share the positions last offered, since a row number has meaning only
 * against that offer.
 */
#include "SuggestionPopup.h"

#include "workspace/Workspace.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace fennick {

SuggestionPopup::SuggestionPopup(QLineEdit *input, Suggest suggest, Choose chosen)
    : QObject(input), m_input(input), m_suggest(std::move(suggest)), m_choose(std::move(chosen))
{
    // textEdited is not emitted by setText(), so a text the program puts into the input opens no
    // list.
    connect(input, &QLineEdit::textEdited, this, &SuggestionPopup::offer);
    input->installEventFilter(this);
}

SuggestionPopup::~SuggestionPopup()
{
    // The pointer is a QPointer: if the window has already deleted the list with its other
    // children, it is null here and the delete does nothing.
    delete m_list; // the window outlives the input
}

SuggestionPopup *SuggestionPopup::forClients(QWidget *input, Workspace &workspace)
{
    auto *line = qobject_cast<QLineEdit *>(input);
    // Anything but a QLineEdit gets no popup, and the caller receives null.
    if (!line)
        return nullptr;
    // The positions offered, kept until one is chosen: the register's copy
    // only changes between offers when a document is issued.
    auto offered = std::make_shared<std::vector<std::size_t>>();
    // The popup becomes a child of the line and is deleted with it. Its callbacks refer to the
    // workspace, which must live as long.
    return new SuggestionPopup(
        line,
        [&workspace, offered](const QString &typed) {
            *offered = workspace.documentRegister().suggestClients(typed.toStdString(), maxShown);
            QStringList texts;
            for (const std::size_t i : *offered) {
                const ClientRecord &client = workspace.documentRegister().clients()[i];
                QString text = QString::fromStdString(client.name);
                if (!client.city.empty())
                    text += QStringLiteral(" · ") + QString::fromStdString(client.city);
                texts.push_back(text);
            }
            return texts;
        },
        [&workspace, offered](int row) { workspace.chooseClient((*offered)[std::size_t(row)]); });
}

SuggestionPopup *SuggestionPopup::forItems(QWidget *input, Workspace &workspace, std::function<int()> row)
{
    auto *line = qobject_cast<QLineEdit *>(input);
    if (!line)
        return nullptr;
    // Held by both callbacks: one refills it at each offer, the other looks up the chosen row in
    // it.
    auto offered = std::make_shared<std::vector<std::size_t>>();
    return new SuggestionPopup(
        line,
        [&workspace, offered](const QString &typed) {
            *offered = workspace.documentRegister().suggestItems(typed.toStdString(), maxShown);
            QStringList texts;
            for (const std::size_t i : *offered)
                texts.push_back(QString::fromStdString(workspace.documentRegister().items()[i].description));
            return texts;
        },
        [&workspace, offered, row = std::move(row)](int chosen) {
            // row() is asked at the moment of choosing, not when the popup is made, because the
            // row may have moved since.
            workspace.chooseItem(row(), (*offered)[std::size_t(chosen)]);
        });
}

bool SuggestionPopup::isShown() const
{
    return m_list && m_list->isVisible();
}

void SuggestionPopup::offer(const QString &typed)
{
    const QStringList texts = m_suggest(typed);
    // No matches also closes a list left open by the previous text.
    if (texts.isEmpty()) {
        hide();
        return;
    }
    if (!m_list) {
        // A child of the window, drawn over the form: a window of its own
        // would take the focus (or need a window manager that lets it not).
        // Made when first needed, so that a form of many rows makes none.
        m_list = new QListWidget(m_input->window());
        m_list->setObjectName(QStringLiteral("suggestions"));
        // If a click gave the list the focus, the input's FocusOut would hide it before the click
        // was complete.
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setUniformItemSizes(true);
        m_list->setFrameShape(QFrame::Box);
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    }
    // The input moves with the form as it scrolls (its ancestors move): the
    // list follows it.
    for (QWidget *ancestor = m_input->parentWidget(); ancestor && !ancestor->isWindow();
         ancestor = ancestor->parentWidget())
        ancestor->installEventFilter(this);
    m_list->clear();
    // Cut at the end only, so the rows still match the positions in the offer.
    m_list->addItems(texts.mid(0, maxShown));
    // With no row selected, Enter keeps its usual meaning in the input until the user moves into
    // the list.
    m_list->setCurrentRow(-1);
    place();
    m_list->show();
    m_list->raise();
}

void SuggestionPopup::place()
{
    QWidget *window = m_input->window();
    // setParent() also hides a widget, so offer() has to call show() after place().
    if (m_list->parentWidget() != window)
        m_list->setParent(window); // the input moved to another window
    const QPoint below = m_input->mapTo(window, QPoint(0, m_input->height()));
    const int rowHeight = qMax(m_list->sizeHintForRow(0), m_input->fontMetrics().height() + 6);
    // Three rows of 20 pixels with a frame 1 wide need 3 * 20 + 2 * 1 = 62.
    const int height = rowHeight * m_list->count() + 2 * m_list->frameWidth();
    // Above the input when the window has no room below it.
    const int top =
        below.y() + height <= window->height() ? below.y() : qMax(0, below.y() - m_input->height() - height);
    // In a window 600 high, an input 30 high that ends at 580 leaves no room for a list of 62, so
    // the top is 580 - 30 - 62 = 488 and the list ends at 550, where the input begins.
    m_list->setGeometry(below.x(), top, m_input->width(), height);
}

void SuggestionPopup::choose(int row)
{
    if (!m_list || row < 0 || row >= m_list->count())
        return;
    // Closed before the callback, so the list is out of the way while the choice is carried out.
    hide();
    m_choose(row);
}

void SuggestionPopup::hide()
{
    if (m_list)
        m_list->hide();
}

bool SuggestionPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the ancestors only move the list; they are passed on, not consumed.
    if (watched != m_input) {
        if (isShown() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            place();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys with Ctrl, Alt or Meta stay the input's. The keypad flag is let through because the
        // keypad's Enter carries it.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            break;
        switch (key->key()) {
        case Qt::Key_Down:
            if (!isShown()) {
                offer(m_input->text());
            } else {
                // From -1 the first Down selects row 0; at the last row it stays there and does
                // not wrap.
                m_list->setCurrentRow(qMin(m_list->currentRow() + 1, m_list->count() - 1));
            }
            // offer() may have found nothing, and then the key goes on to the input.
            return isShown();
        case Qt::Key_Up:
            if (!isShown())
                break;
            m_list->setCurrentRow(qMax(m_list->currentRow() - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without a selected row, Enter is left to the input.
            if (!isShown() || m_list->currentRow() < 0)
                break;
            choose(m_list->currentRow());
            return true;
        case Qt::Key_Escape:
            if (!isShown())
                break;
            hide();
            return true;
        default:
            break;
        }
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fennick
