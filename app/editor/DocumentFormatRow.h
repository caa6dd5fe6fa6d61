#pragma once

#include <QWidget>

#include <functional>

class QComboBox;

namespace fennick {

class Translator;
class Workspace;

// "Document language and format" in the Style section: the page's language
// (independent of the interface's), its number and date format (set to the
// language's usual one when the language changes, or the program's standard
// formats) and the paper size. Every choice is an edit: the preview follows.
class DocumentFormatRow : public QWidget
{
    Q_OBJECT
public:
    // `edited` runs after each choice has been stored in the document.
    DocumentFormatRow(Workspace &workspace, const Translator &translator, std::function<void()> edited,
                      QWidget *parent = nullptr);

    // Shows the document's values after a change from elsewhere (a new,
    // opened or sample document).
    void syncFromDocument();

private:
    Workspace &m_workspace;
    QComboBox *m_language = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_paper = nullptr;
};

} // namespace fennick
