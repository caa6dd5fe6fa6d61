#pragma once

#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace fennick {

// The matches of what is typed into a line input, in a list under it that
// never takes the focus: the keys stay the input's. Down opens it or moves
// down, Up moves up, Enter (or a click) chooses, Escape and leaving the input
// close it. Only the user's typing asks for matches, never a text the
// document put there.
class Workspace;

class SuggestionPopup : public QObject
{
    Q_OBJECT

public:
    // The texts to offer for a typed text, best first.
    using Suggest = std::function<QStringList(const QString &)>;
    // The position of the chosen text in the latest offer.
    using Choose = std::function<void(int)>;

    static constexpr int maxShown = 8;

    SuggestionPopup(QLineEdit *input, Suggest suggest, Choose chosen);
    ~SuggestionPopup() override;

    // The register's clients for a client name; the register's items for
    // the description of the row at `row()`.
    static SuggestionPopup *forClients(QWidget *input, Workspace &workspace);
    static SuggestionPopup *forItems(QWidget *input, Workspace &workspace, std::function<int()> row);

    bool isShown() const;
    // The list, for tests.
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void offer(const QString &typed);
    void place();
    void choose(int row);
    void hide();

    QLineEdit *m_input;
    Suggest m_suggest;
    Choose m_choose;
    QPointer<QListWidget> m_list;
};

} // namespace fennick
