#pragma once

#include "kit/ModalLayer.h"

#include <QFrame>

class QVBoxLayout;

namespace fennick {

class TransientMessageBar;
class Translator;
class Workspace;
struct HistoryEntry;
struct Theme;

// The saved documents as a sheet over the main window: it rises from the
// bottom to 60 % of the height, can be dragged by its handle between 25 % and
// 95 %, and closes when dragged down to 25 % or when the dimmed area outside
// it is clicked. One card per saved entry, with Open, Duplicate and Delete.
// A deletion is offered back for a few seconds: the message bar's "Undo",
// or Ctrl+Z while the sheet is open.
// It is a modal layer: the keyboard stays in it and Escape closes it. It
// follows the language (texts and dates) and the theme while it is open.
class SavedPanel : public ModalLayer
{
    Q_OBJECT

public:
    static constexpr double initialShare = 0.60;
    static constexpr double minimumShare = 0.25;
    static constexpr double maximumShare = 0.95;

    SavedPanel(Workspace &workspace, Translator &translator, const Theme &theme, TransientMessageBar *messages,
               QWidget *window);

    double share() const { return m_share; }
    // Where the handle was dragged to, as a share of the window's height.
    void dragTo(double share);
    QWidget *sheet() const { return m_sheet; }

    // The medium date of the interface language without the year ("Fri, Jul 14").
    static QString savedDate(const HistoryEntry &entry, const QString &languageCode);
    static QString entryTitle(const HistoryEntry &entry, const std::string &noun, const Translator &translator);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void placeContent() override;

private:
    void rebuild();
    void deleteOfferingUndo(const HistoryEntry &entry, std::size_t position);

    Workspace &m_workspace;
    Translator &m_translator;
    const Theme &m_theme;
    TransientMessageBar *m_messages;
    QFrame *m_sheet;
    QWidget *m_handle;
    QVBoxLayout *m_cards;
    double m_share = initialShare;
};

} // namespace fennick
