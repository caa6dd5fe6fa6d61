/*
 * Reads a JSON object into a hash of texts and looks texts up in it. A lookup tries the exact text
 * first, then the form with a number placeholder, and last fills in the named values; a text found
 * in neither form stays as it is.
 */
#include "TranslationTable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace fennick {

TranslationTable readTranslationTable(const QByteArray &json)
{
    TranslationTable table;
    const QJsonObject object = QJsonDocument::fromJson(json).object(); // empty unless the top level is an object
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Skipping empty translations lets the source text show instead of a blank.
        if (it.value().isString() && !it.value().toString().isEmpty())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

QString translateText(const TranslationTable &table, const QString &text, const TranslationValues &values)
{
    QString result = text;
    const auto found = table.constFind(text);
    if (found != table.constEnd()) {
        result = *found;
    } else if (values.isEmpty() && !table.isEmpty()) {
        // The number form: the first run of a digit followed by digits,
        // commas and full stops stands for "{n}".
        qsizetype start = 0;
        while (start < text.size() && !(text[start] >= u'0' && text[start] <= u'9'))
            ++start;
        if (start < text.size()) {
            // "1,250 files" is looked up as "{n} files". In "Found 3." the run is "3.", so the key
            // is "Found {n}" and the full stop returns with the number.
            qsizetype end = start + 1;
            while (end < text.size() &&
                   ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u',' || text[end] == u'.'))
                ++end;
            const QString number = text.mid(start, end - start);
            QString key = text;
            key.replace(start, end - start, QStringLiteral("{n}"));
            const auto numbered = table.constFind(key);
            if (numbered != table.constEnd()) {
                result = *numbered;
                result.replace(QStringLiteral("{n}"), number);
            }
        }
    }
    // Runs on untranslated text too, so placeholders are filled in either case.
    for (const auto &[name, value] : values)
        result.replace(u'{' + name + u'}', value.toString());
    return result;
}

} // namespace fennick
