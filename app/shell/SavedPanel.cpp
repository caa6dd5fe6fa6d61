/*
 * Shows the workspace's saved entries as cards in a sheet that rises from the bottom of the
 * window, each with buttons to open, duplicate or delete. The cards are not updated in place:
 * rebuild() makes them all anew from the workspace's history at construction, when the saved list
 * changes and when the language changes. Deleting and undoing run as coroutines that nobody awaits
 * and that report failure on the message bar. The undo holds the workspace and the bar but not the
 * panel, so it still works once the panel is gone. Dragging the handle changes the share of the
 * height the sheet takes, and a small enough share closes it.
 */
#include "SavedPanel.h"

#include "core/Money.h"
#include "kit/FittedLabel.h"
#include "kit/LiveText.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <map>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace fennick {

namespace {
// The entry and the message are taken by value, so they live in the coroutine's frame while it is
// suspended and the caller's own may be gone. The workspace is only referred to and has to outlive
// the deletion. The failure is caught here because no caller awaits the task.
QCoro::Task<> deleteQuietly(Workspace &workspace, HistoryEntry entry, QPointer<TransientMessageBar> messages,
                            QString failure)
{
    try {
        auto deleting = workspace.deleteEntry(std::move(entry));
        co_await deleting;
    } catch (const std::exception &) {
        // The bar may have been destroyed during the wait, in which case the QPointer is null and
        // the failure goes unreported.
        if (messages)
            messages->showMessage(failure);
    }
}

// Counterpart of deleteQuietly(): position and wasCurrent were noted before the deletion and are
// handed back with the entry.
QCoro::Task<> undeleteQuietly(Workspace &workspace, HistoryEntry entry, std::size_t position, bool wasCurrent,
                              QPointer<TransientMessageBar> messages, QString failure)
{
    try {
        auto restoring = workspace.undeleteEntry(std::move(entry), position, wasCurrent);
        co_await restoring;
    } catch (const std::exception &) {
        if (messages)
            messages->showMessage(failure);
    }
}

QToolButton *textButton(const Translator &translator, const char *text, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    LiveText::setText(button, translator, text);
    LiveText::setAccessibleName(button, translator, text);
    button->setProperty("textButton", true);
    return button;
}

// Up to `lines` lines of plain text, the last one cut with an ellipsis.
class ElidedText : public QWidget
{
public:
    ElidedText(QString text, int lines, QWidget *parent) : QWidget(parent), m_text(std::move(text)), m_lines(lines)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(m_text);
    }
    QString text() const { return m_text; }
    // What is drawn, line by line.
    QStringList shownLines(int width) const
    {
        // Both the height and the painting come from this computation, so for the same width they
        // agree on the number of lines.
        QStringList shown;
        QTextLayout layout(m_text, font());
        QTextOption option;
        // Breaks at word boundaries where it can, and inside a word that is wider than a line by
        // itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        for (int i = 0; i < m_lines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before textStart() and textLength() are read, as it decides
            // how much text the line takes.
            line.setLineWidth(width);
            const QString part = m_text.mid(line.textStart(), line.textLength());
            // On the last permitted line with text still left over, everything from that line's
            // start is passed to elidedText(), not just the part that fits; otherwise there would
            // be nothing to cut and no ellipsis. With two lines allowed this can happen at i == 1
            // only.
            if (i == m_lines - 1 && line.textStart() + line.textLength() < m_text.size())
                shown << fontMetrics().elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
            else
                shown << part.trimmed();
        }
        layout.endLayout();
        return shown;
    }
    // Makes layouts ask heightForWidth(), so a title takes one line or more depending on the
    // card's width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The width is raised to at least 1, as a layout may ask with 0 before it has settled.
        return int(shownLines(std::max(1, width)).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        int y = 0;
        for (const QString &line : shownLines(width())) {
            painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()),
                             int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    QString m_text;
    int m_lines;
};
} // namespace

// Joins number and client, each with a fallback, as in "INV-0003 · No client". The fallback for
// the number is a key built from the noun, such as "Untitled invoice", so each noun needs its own
// translation.
QString SavedPanel::entryTitle(const HistoryEntry &entry, const std::string &noun, const Translator &translator)
{
    const QString number = QString::fromStdString(entry.data.invoiceNumber);
    const QString client = QString::fromStdString(entry.data.clientName);
    const QString untitled = translator.tr(QStringLiteral("Untitled ") + QString::fromStdString(noun));
    return (number.isEmpty() ? untitled : number) + QStringLiteral(" \u00b7 ") +
           (client.isEmpty() ? translator.tr("No client") : client);
}

namespace {
// CLDR's skeleton "MMMEd": abbreviated weekday, abbreviated month and day, in
// the language's own order ("Fri, Jul 14", "Fr., 14. Juli"), in UTC and the
// proleptic Gregorian calendar the stored date is in (ICU's default turns
// Julian before 1582). Made once per language: the pattern generator loads
// the locale's data, and the cards are refreshed with every change. Used on
// the event thread only.
icu::SimpleDateFormat *savedDateFormat(const QString &languageCode)
{
    // A failed language is stored as null too, so it is not tried again on every refresh and
    // savedDate() goes straight to its fallback.
    static std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const auto found = formats.find(languageCode);
    if (found != formats.end())
        return found->second.get();
    // ICU calls take this status along and do nothing once it holds an error, so the later checks
    // cover several calls at once.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::unique_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMEd"), status);
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
        // The format takes ownership of the calendar, hence release().
        format->adoptCalendar(calendar.release());
        if (U_FAILURE(status))
            format.reset();
    }
    // The map keeps ownership. Its nodes do not move and none is erased, so the returned pointer
    // stays valid for later calls.
    return formats.emplace(languageCode, std::move(format)).first->second.get();
}
} // namespace

// UDate is milliseconds since 1970-01-01 UTC, so toDays() has to count from that same day. Day 1
// gives (86400 + 43200) * 1000 = 129600000, which is noon on 2 January 1970.
QString SavedPanel::savedDate(const HistoryEntry &entry, const QString &languageCode)
{
    // The day as it was saved, as a noon in UTC formatted in UTC, so no time
    // zone can move it and any year 1 to 9999 shows its own weekday.
    const double millis = (double(entry.savedAt.date.toDays()) * 86400.0 + 43200.0) * 1000.0;
    if (icu::SimpleDateFormat *format = savedDateFormat(languageCode)) {
        icu::UnicodeString text;
        format->format(UDate(millis), text);
        // The length is passed along because the ICU buffer need not end in a null character.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getBuffer()), text.length());
    }
    // Reached when ICU could make no format for the language: Qt supplies the language's names,
    // but the order stays weekday, month, day.
    const QDate date(entry.savedAt.date.year, entry.savedAt.date.month, entry.savedAt.date.day);
    return QLocale(languageCode).toString(date, QStringLiteral("ddd, MMM d"));
}

SavedPanel::SavedPanel(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
                       QWidget *window)
    : ModalLayer(window), m_workspace(workspace), m_translator(translator), m_theme(theme), m_messages(messages),
      m_sheet(new QFrame(this)), m_handle(new QWidget(m_sheet))
{
    setObjectName(QStringLiteral("savedPanel"));
    LiveText::setAccessibleName(this, translator, "Saved on this device");
    // Its colours come from the theme's style sheet, so they follow a switch.
    m_sheet->setObjectName(QStringLiteral("savedSheet"));
    m_sheet->setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 8, 0, 0);
    m_handle->setObjectName(QStringLiteral("savedHandle"));
    m_handle->setFixedSize(48, 16);
    m_handle->setCursor(Qt::SizeVerCursor);
    // The handle is a plain QWidget; eventFilter() does both its dragging and its painting.
    // Without mouse tracking, move events arrive only while a button is held.
    m_handle->installEventFilter(this);
    column->addWidget(m_handle, 0, Qt::AlignHCenter);

    auto *scroll = new QScrollArea(m_sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(0);
    auto *heading = new QLabel(content);
    LiveText::setText(heading, translator, "Saved on this device");
    heading->setObjectName(QStringLiteral("savedHeading"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    list->addWidget(heading);
    const DocumentProfile &profile = workspace.profile();
    // The number and noun are filled in before the lookup: a limit of 20 and the noun "invoice"
    // give the key "The last 20 invoices you saved or exported." The plural is a bare "s" added to
    // the noun.
    auto *intro = new QLabel(content);
    // "The last {n} invoices …": the translations hold the number's place.
    const QByteArray introText = QStringLiteral("The last %1 %2s you saved or exported.")
                                     .arg(profile.historyLimit)
                                     .arg(QString::fromStdString(profile.noun))
                                     .toUtf8();
    LiveText::setText(intro, translator, introText.constData());
    intro->setObjectName(QStringLiteral("savedIntro"));
    intro->setProperty("muted", true);
    intro->setWordWrap(true);
    list->addWidget(intro);
    list->addSpacing(12);
    // The cards have a layout of their own, so rebuild() can empty it without touching the heading
    // and the introduction above it.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    list->addLayout(m_cards);
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // The changes arrive as flags, and the cards are made again only if the saved list is among
    // them. With this as context, the connection ends with the panel.
    connect(&workspace, &Workspace::changed, this, [this](Workspace::Changes what) {
        if (what & Workspace::Change::savedList)
            rebuild();
    });
    rebuild();
    open();
    // Rise from the bottom edge.
    auto *rise = new QPropertyAnimation(m_sheet, "pos", this);
    rise->setDuration(200);
    // A top edge at height() puts the whole sheet just below the panel, out of sight.
    rise->setStartValue(QPoint(0, height()));
    // The end is the sheet's present position, so the sheet must have been placed before this is
    // read.
    rise->setEndValue(m_sheet->pos());
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

void SavedPanel::rebuild()
{
    // takeAt(0) shifts the remaining items down, so the loop runs until it returns null.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            // A card's own button may be what changed the list: delete it later.
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
        // takeAt() gives up the layout item to the caller, and deleting the item does not delete
        // its widget; that is why the two are disposed of separately.
        delete item;
    }
    const auto &history = m_workspace.history();
    if (history.empty()) {
        auto *empty = new QLabel;
        LiveText::setText(empty, m_translator, "Nothing saved yet.");
        empty->setObjectName(QStringLiteral("savedEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(24, 24, 24, 24);
        m_cards->addWidget(empty);
        return;
    }
    for (std::size_t position = 0; position < history.size(); ++position) {
        const HistoryEntry &entry = history[position];
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("savedCard"));
        card->setProperty("card", true);
        const QString title = entryTitle(entry, m_workspace.profile().noun, m_translator);
        card->setAccessibleDescription(title);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 8);
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        auto *titleLabel = new ElidedText(title, 2, card);
        titleLabel->setObjectName(QStringLiteral("savedTitle"));
        QFont bold = titleLabel->font();
        bold.setWeight(QFont::Bold);
        titleLabel->setFont(bold);
        texts->addWidget(titleLabel);
        // A finished string, not a live text, which is why a change of language has to rebuild the
        // cards.
        auto *date = new QLabel(savedDate(entry, m_translator.currentLanguage()), card);
        date->setObjectName(QStringLiteral("savedDate"));
        date->setProperty("muted", true);
        texts->addWidget(date);
        row->addLayout(texts, 1);
        // An entry without a total shows no amount, and the texts take the full row. The width
        // limit below has a floor of 80: a panel 600 wide allows 200, while one 210 wide allows 80
        // and not 70.
        if (entry.total) {
            row->addSpacing(8);
            auto *total = new FittedLabel(QString::fromStdString(formatMoney(entry.data.currency, *entry.total)), card);
            total->setObjectName(QStringLiteral("savedTotal"));
            total->setFont(bold);
            total->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
            // At most a third of the card, then the amount is drawn smaller.
            total->setMaximumWidth(std::max(80, width() / 3));
            row->addWidget(total, 0, Qt::AlignTop);
        }
        column->addLayout(row);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(4);
        auto *open = textButton(m_translator, "Open", "savedOpen", card);
        auto *duplicate = textButton(m_translator, "Duplicate", "savedDuplicate", card);
        auto *remove = textButton(m_translator, "Delete", "savedDelete", card); // danger colour: the style sheet
        buttons->addWidget(open);
        buttons->addWidget(duplicate);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        column->addLayout(buttons);
        // The handlers keep their own copy, because entry refers into the workspace's history,
        // which may change before a button is clicked.
        const HistoryEntry copy = entry;
        connect(open, &QToolButton::clicked, this, [this, copy] {
            m_workspace.openEntry(copy);
            close();
        });
        connect(duplicate, &QToolButton::clicked, this, [this, copy] {
            m_workspace.duplicateEntry(copy);
            close();
        });
        // position is the index at the time of this rebuild. It stays right because a change to
        // the saved list makes new cards with new positions.
        connect(remove, &QToolButton::clicked, this, [this, copy, position] { deleteOfferingUndo(copy, position); });
        m_cards->addWidget(card);
    }
}

// entry refers to the copy held by the clicked button's handler. That copy survives a rebuild
// during the deletion only because rebuild() defers deleting the cards.
void SavedPanel::deleteOfferingUndo(const HistoryEntry &entry, std::size_t position)
{
    // Read before the deletion starts, since deleting may change which document is current.
    const bool wasCurrent = m_workspace.currentId() == entry.id;
    // A QCoro task starts at once and runs on when its handle is dropped, so the deletion goes
    // ahead without being awaited.
    [[maybe_unused]] auto task =
        deleteQuietly(m_workspace, entry, m_messages, m_translator.tr("The saved invoice could not be deleted."));
    if (!m_messages)
        return;
    // The bar outlives the sheet: its Undo works after the sheet has closed.
    Workspace *workspace = &m_workspace;
    // The handler is stored in the bar itself, so a QPointer is used in case the bar is gone by
    // the time restoring fails.
    QPointer<TransientMessageBar> messages(m_messages);
    const QString failure = m_translator.tr("The saved invoice could not be restored.");
    // Shown without waiting for the deletion to finish. The handler captures no panel pointer, but
    // the workspace is a raw pointer and has to live as long as the offer.
    m_messages->showMessage(m_translator.tr("Saved invoice deleted."), m_translator.tr("Undo"),
                            [workspace, entry, position, wasCurrent, messages, failure] {
                                [[maybe_unused]] auto undoing =
                                    undeleteQuietly(*workspace, entry, position, wasCurrent, messages, failure);
                            });
}

bool SavedPanel::event(QEvent *event)
{
    // Ctrl+Z is the window's undo of edits, which waits while the sheet is
    // open: here it takes back a deletion the bar still offers.
    if (event->type() == QEvent::ShortcutOverride && m_messages && m_messages->offersAction() &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of triggering a shortcut; keyPressEvent() then carries out the undo.
        event->accept();
        return true;
    }
    return ModalLayer::event(event);
}

void SavedPanel::keyPressEvent(QKeyEvent *event)
{
    // If runAction() returns false, the key goes on to the base class like any other.
    if (event->matches(QKeySequence::Undo) && m_messages && m_messages->runAction()) {
        event->accept();
        return;
    }
    ModalLayer::keyPressEvent(event);
}

void SavedPanel::placeContent()
{
    // The sheet keeps to the bottom edge: at a height of 800 and a share of 0.5 it is 400 high
    // with its top at 400.
    const int sheetHeight = int(height() * m_share);
    m_sheet->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
}

void SavedPanel::dragTo(double share)
{
    // Dragging down to the minimum or below dismisses the sheet and leaves m_share as it was;
    // above the maximum the share is held at the limit.
    if (share <= minimumShare) {
        close();
        return;
    }
    m_share = std::min(share, maximumShare);
    placeContent();
}

// Card titles are finished strings as well, with translated fallbacks for a missing number or
// client, so they too depend on this rebuild.
void SavedPanel::changeEvent(QEvent *event)
{
    // The dates follow the language; the other texts retranslate in place.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    ModalLayer::changeEvent(event);
}

void SavedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90)); // the dimmed window behind the sheet
}

void SavedPanel::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the dimmed area closes the panel; one that reaches here from within the
    // sheet does nothing.
    if (!m_sheet->geometry().contains(event->position().toPoint()))
        close();
}

bool SavedPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        // The handle moves with the sheet, so the pointer is converted to panel coordinates first.
        // At a height of 800, a pointer at y = 200 gives a share of 600 / 800 = 0.75.
        const double y = m_handle->mapTo(this, move->position().toPoint()).y();
        dragTo((height() - y) / double(height()));
        return true;
    } else if (watched == m_handle && event->type() == QEvent::Paint) {
        // Painting on another widget is allowed here because the filter runs during that widget's
        // own paint event. Returning true keeps the handle from painting itself afterwards.
        QPainter painter(m_handle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_theme.outlineVariant);
        painter.setPen(Qt::NoPen);
        // Centres a 32 by 4 bar in the 48 by 16 handle: (48 - 32) / 2 = 8 and (16 - 4) / 2 = 6.
        // The larger handle gives the pointer more to grab than the bar it shows.
        painter.drawRoundedRect(QRectF(8, 6, 32, 4), 2, 2);
        return true;
    }
    return ModalLayer::eventFilter(watched, event);
}

} // namespace fennick
