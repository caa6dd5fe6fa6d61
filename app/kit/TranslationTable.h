#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace fennick {

// One language's texts: English source text to translation.
using TranslationTable = QHash<QString, QString>;
using TranslationValues = QList<QPair<QString, QVariant>>;

// The table of a translation file: a JSON object from English text to
// translation. Members that are not non-empty strings are left out; anything
// that is not a JSON object gives an empty table (English texts).
TranslationTable readTranslationTable(const QByteArray &json);

// The translation of `text`, or the text itself, with every "{name}" of
// `values` replaced in order. A text holding a number falls back to the key
// with "{n}" in the number's place. Plain functions without coroutines, so
// that the fuzzer can instrument them.
QString translateText(const TranslationTable &table, const QString &text, const TranslationValues &values);

} // namespace fennick
