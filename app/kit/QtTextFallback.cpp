#include "QtTextFallback.h"

#include "Translator.h"

#include <cstring>

namespace fennick {

QString QtTextFallback::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    const QString english = QString::fromUtf8(sourceText);
    const QString translated = m_translator.tr(english);
    // Empty: Qt goes on to its own text.
    return translated == english ? QString() : translated;
}

} // namespace fennick
