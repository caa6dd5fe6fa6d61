#include "SavedPanel.h"

#include "core/Money.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
QCoro::Task<> deleteQuietly(Workspace &workspace, HistoryEntry entry, QPointer<TransientMessageBar> messages,
                            QString failure)
{
    try {
        auto deleting = workspace.deleteEntry(std::move(entry));
        co_await deleting;
    } catch (const std::exception &) {
        if (messages)
            messages->showMessage(failure);
    }
}

QToolButton *textButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAccessibleName(text);
    button->setProperty("textButton", true);
    return button;
}
} // namespace

QString SavedPanel::entryTitle(const HistoryEntry &entry, const std::string &noun)
{
    const QString number = QString::fromStdString(entry.data.invoiceNumber);
    const QString client = QString::fromStdString(entry.data.clientName);
    return (number.isEmpty() ? QStringLiteral("Untitled ") + QString::fromStdString(noun) : number) +
           QStringLiteral(" \u00b7 ") + (client.isEmpty() ? QStringLiteral("No client") : client);
}

QString SavedPanel::savedDate(const HistoryEntry &entry, const QString &languageCode)
{
    const QDate date(entry.savedAt.date.year, entry.savedAt.date.month, entry.savedAt.date.day);
    return QLocale(languageCode).toString(date, QStringLiteral("ddd, MMM d"));
}

SavedPanel::SavedPanel(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
                       QWidget *window)
    : QWidget(window), m_workspace(workspace), m_translator(translator), m_theme(theme), m_messages(messages),
      m_sheet(new QFrame(this)), m_handle(new QWidget(m_sheet))
{
    setObjectName(QStringLiteral("savedPanel"));
    setAccessibleName(translator.tr("Saved on this device"));
    m_sheet->setObjectName(QStringLiteral("savedSheet"));
    m_sheet->setAutoFillBackground(true);
    m_sheet->setStyleSheet(QStringLiteral("QFrame#savedSheet { background: %1; border-top-left-radius: 16px; "
                                          "border-top-right-radius: 16px; }")
                               .arg(theme.surface.name()));
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 8, 0, 0);
    m_handle->setObjectName(QStringLiteral("savedHandle"));
    m_handle->setFixedSize(48, 16);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->installEventFilter(this);
    column->addWidget(m_handle, 0, Qt::AlignHCenter);

    auto *scroll = new QScrollArea(m_sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(0);
    auto *heading = new QLabel(translator.tr("Saved on this device"), content);
    heading->setObjectName(QStringLiteral("savedHeading"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    list->addWidget(heading);
    const DocumentProfile &profile = workspace.profile();
    auto *intro = new QLabel(QStringLiteral("The last %1 %2s you saved or exported.")
                                 .arg(profile.historyLimit)
                                 .arg(QString::fromStdString(profile.noun)),
                             content);
    intro->setObjectName(QStringLiteral("savedIntro"));
    intro->setProperty("muted", true);
    intro->setWordWrap(true);
    list->addWidget(intro);
    list->addSpacing(12);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    list->addLayout(m_cards);
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    window->installEventFilter(this);
    connect(&workspace, &Workspace::changed, this, &SavedPanel::rebuild);
    rebuild();
    setGeometry(window->rect());
    show();
    raise();
    place();
    // Rise from the bottom edge.
    auto *rise = new QPropertyAnimation(m_sheet, "pos", this);
    rise->setDuration(200);
    rise->setStartValue(QPoint(0, height()));
    rise->setEndValue(m_sheet->pos());
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

void SavedPanel::rebuild()
{
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            // A card's own button may be what changed the list: delete it later.
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
        delete item;
    }
    const auto &history = m_workspace.history();
    if (history.empty()) {
        auto *empty = new QLabel(m_translator.tr("Nothing saved yet."));
        empty->setObjectName(QStringLiteral("savedEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(24, 24, 24, 24);
        m_cards->addWidget(empty);
        return;
    }
    for (const HistoryEntry &entry : history) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("savedCard"));
        card->setProperty("card", true);
        const QString title = entryTitle(entry, m_workspace.profile().noun);
        card->setAccessibleDescription(title);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 8);
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        auto *titleLabel = new QLabel(title, card);
        titleLabel->setObjectName(QStringLiteral("savedTitle"));
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setWordWrap(true);
        titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 2);
        QFont bold = titleLabel->font();
        bold.setWeight(QFont::Bold);
        titleLabel->setFont(bold);
        texts->addWidget(titleLabel);
        auto *date = new QLabel(savedDate(entry, m_translator.currentLanguage()), card);
        date->setObjectName(QStringLiteral("savedDate"));
        date->setProperty("muted", true);
        texts->addWidget(date);
        row->addLayout(texts, 1);
        if (entry.total) {
            row->addSpacing(8);
            auto *total = new QLabel(QString::fromStdString(formatMoney(entry.data.currency, *entry.total)), card);
            total->setObjectName(QStringLiteral("savedTotal"));
            total->setFont(bold);
            row->addWidget(total, 0, Qt::AlignTop);
        }
        column->addLayout(row);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(4);
        auto *open = textButton(m_translator.tr("Open"), "savedOpen", card);
        auto *duplicate = textButton(m_translator.tr("Duplicate"), "savedDuplicate", card);
        auto *remove = textButton(m_translator.tr("Delete"), "savedDelete", card);
        remove->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(m_theme.danger.name()));
        buttons->addWidget(open);
        buttons->addWidget(duplicate);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        column->addLayout(buttons);
        const HistoryEntry copy = entry;
        connect(open, &QToolButton::clicked, this, [this, copy] {
            m_workspace.openEntry(copy);
            close();
        });
        connect(duplicate, &QToolButton::clicked, this, [this, copy] {
            m_workspace.duplicateEntry(copy);
            close();
        });
        connect(remove, &QToolButton::clicked, this, [this, copy] {
            [[maybe_unused]] auto task = deleteQuietly(m_workspace, copy, m_messages,
                                                       m_translator.tr("The saved invoice could not be deleted."));
        });
        m_cards->addWidget(card);
    }
}

void SavedPanel::place()
{
    const int sheetHeight = int(height() * m_share);
    m_sheet->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
}

void SavedPanel::dragTo(double share)
{
    if (share <= minimumShare) {
        close();
        return;
    }
    m_share = std::min(share, maximumShare);
    place();
}

void SavedPanel::close()
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void SavedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90)); // the dimmed window behind the sheet
}

void SavedPanel::mousePressEvent(QMouseEvent *event)
{
    if (!m_sheet->geometry().contains(event->position().toPoint()))
        close();
}

bool SavedPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    } else if (watched == m_handle && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const double y = m_handle->mapTo(this, move->position().toPoint()).y();
        dragTo((height() - y) / double(height()));
        return true;
    } else if (watched == m_handle && event->type() == QEvent::Paint) {
        QPainter painter(m_handle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_theme.outlineVariant);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(8, 6, 32, 4), 2, 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fennick
