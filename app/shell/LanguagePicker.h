#pragma once

#include <QToolButton>

namespace fennick {

class Translator;
struct Theme;

// The top bar's language menu: the 17 languages by their own names, a check
// mark on the current one; choosing one calls chooseLanguage.
class LanguagePicker : public QToolButton
{
    Q_OBJECT

public:
    LanguagePicker(Translator &translator, const Theme &theme, QWidget *parent = nullptr);
};

} // namespace fennick
