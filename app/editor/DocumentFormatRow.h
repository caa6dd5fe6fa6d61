#pragma once

#include <QWidget>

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
    DocumentFormatRow(Workspace &workspace, const Translator &translator, QWidget *parent = nullptr);
};

} // namespace fennick
