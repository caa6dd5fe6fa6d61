#include "StatusText.h"

#include "Translator.h"

#include <QRegularExpression>
#include <QStringList>

namespace fennick {

QString StatusText::translated(const Translator &translator, const QString &english)
{
    const QString whole = translator.tr(english);
    if (whole != english || translator.currentLanguage() == QStringLiteral("en"))
        return whole;
    // A sentence ends at a full stop before a capital or a digit.
    static const QRegularExpression boundary(QStringLiteral(R"((?<=[.!?])\s+(?=[\p{Lu}\d]))"));
    const QStringList sentences = english.split(boundary, Qt::SkipEmptyParts);
    if (sentences.size() < 2)
        return whole;
    // Chinese and Japanese sentences follow each other without a space.
    const QString language = translator.currentLanguage();
    const QString gap =
        language == QStringLiteral("zh") || language == QStringLiteral("ja") ? QString() : QStringLiteral(" ");
    QStringList out;
    for (const QString &sentence : sentences)
        out << translator.tr(sentence);
    return out.join(gap);
}

} // namespace fennick
