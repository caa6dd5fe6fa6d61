#pragma once

#include <QTranslator>

namespace fennick {

class Translator;

// Texts of Qt's own widgets that Qt's translations leave in English (its
// file dialogs' "Folder" type, which Qt 6 moved to a context Debian's
// catalogues lack), answered from the interface's own translations. Installed
// before Qt's translations, so theirs are asked first.
class QtTextFallback : public QTranslator
{
public:
    explicit QtTextFallback(const Translator &translator) : m_translator(translator) {}

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override;

private:
    const Translator &m_translator;
};

} // namespace fennick
