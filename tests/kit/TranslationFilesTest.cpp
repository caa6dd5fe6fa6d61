// Every text the code passes to tr() has a translation in every language
// file, and no translation drops a placeholder of its English text.
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// The literals use \u escapes for non-ASCII punctuation.
QString decodedLiteral(const QString &text)
{
    // Matches a backslash, the letter u and four hex digits, and captures the digits.
    static const QRegularExpression escape(QStringLiteral(R"(\\u([0-9a-fA-F]{4}))"));
    QString decoded;
    qsizetype last = 0;
    for (const auto &e : escape.globalMatch(text)) {
        decoded += text.mid(last, e.capturedStart() - last);
        decoded += QChar(e.captured(1).toUShort(nullptr, 16));
        last = e.capturedEnd();
    }
    decoded += text.mid(last);
    return decoded;
}

// Collects the English texts that serve as keys in the language files: first from tr() calls in
// all sources, then from other calls in the screen layers, and last from fixed lists. The set
// drops repeats.
QSet<QString> textsPassedToTr()
{
    QSet<QString> texts;
    // tr("…") with a plain literal: the code's convention for interface texts.
    static const QRegularExpression call(QStringLiteral(R"re(\btr\("((?:[^"\\]|\\.)*)")re"));
    QDirIterator files(QStringLiteral(FENNICK_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        file.open(QIODevice::ReadOnly);
        const QString source = QString::fromUtf8(file.readAll());
        // The capture is the text between the quotes, and escaped quotes inside it do not end it.
        // A call with a variable gives no match, which is why the further searches and lists below
        // are needed.
        for (const auto &match : call.globalMatch(source))
            texts.insert(decodedLiteral(match.captured(1)));
    }
    // English texts handed to LiveText, the form's inputs and cards, which
    // look them up themselves (after the translator, or as labels).
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    // Each pattern captures a stretch of arguments, from which the literal pattern then takes
    // every quoted text. For m_translator, {"A", "B"} the capture is {"A", "B"}, which gives A and
    // B.
    static const QList<QRegularExpression> handedOver = {
        QRegularExpression(
            QStringLiteral(R"re(\b(?:translator|m_translator|t|m_theme|theme),\s*(\{[^}]*\}|"(?:[^"\\]|\\.)*"))re")),
        QRegularExpression(QStringLiteral(R"re(\b(?:textField|percentField|setLabel|setTitle)\(([^;]*)\);)re")),
        // field("Label", "Hint", …) and field(client ? "A" : "B", …)
        QRegularExpression(QStringLiteral(
            R"re(\bfield\(((?:\w+\s*\?\s*)?"(?:[^"\\]|\\.)*"(?:\s*:\s*"(?:[^"\\]|\\.)*")?(?:,\s*"(?:[^"\\]|\\.)*")?))re")),
        QRegularExpression(QStringLiteral(R"re((?<!constexpr )\bconst char \*\w+\s*=\s*([^;]*);)re")),
    };
    QStringList screenSources; // the layers that show texts
    for (const char *layer : {"kit", "preview", "editor", "shell"}) {
        // Without the subdirectories flag, only files directly in the layer's folder are read. Any
        // quoted text the patterns capture there becomes a key that every language file must have.
        QDirIterator sources(QStringLiteral(FENNICK_SOURCE_DIR "/app/") + QLatin1String(layer),
                             {QStringLiteral("*.cpp")}, QDir::Files);
        while (sources.hasNext())
            screenSources << sources.next();
    }
    for (const QString &path : screenSources) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpression &pattern : handedOver) {
            for (const auto &match : pattern.globalMatch(source)) {
                for (const auto &text : literal.globalMatch(match.captured(1)))
                    texts.insert(decodedLiteral(text.captured(1)));
            }
        }
    }
    // Keys the code builds from a table rather than a literal.
    for (const char *label : {"Sample", "New", "Save", "Saved", "Documents"})
        texts.insert(QString::fromLatin1(label));
    // The documents screen's column heads and the register's statuses.
    for (const char *text : {"Number", "Client", "Issue date", "Due date", "Total", "Currency", "Status", "Draft",
                             "Issued", "Sent", "Partly paid", "Paid", "Overdue", "Cancelled"})
        texts.insert(QString::fromLatin1(text));
    // The e-invoice checks' messages, which the banners translate.
    for (const char *message :
         {"Add your country as a two-letter code, such as DE.", "Add your VAT identifier for the e-invoice.",
          "Check the VAT identifier: it starts with a country code, such as DE123456789.",
          "Add the client's country as a two-letter code, such as FR.",
          "Add the client's VAT identifier: reverse charge and intra-community supplies need it.",
          "Add the reason why the rows at 0 % are exempt from tax.",
          "Use units an e-invoice knows (h, day, pcs) or a UN/ECE code such as KGM."})
        texts.insert(QString::fromLatin1(message));
    // A text that reaches the translator in a way not matched above has to be added to one of the
    // lists, or its translation goes unchecked.
    return texts;
}

// Finds names of lower-case letters in braces, such as {count}. Repeats are kept, so a placeholder
// used twice must also appear twice in the translation.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{[a-z]+\})"));
    QStringList found;
    for (const auto &match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorted because a translation may need another word order: "{a} of {b}" and "{b}: {a}" count
    // as equal.
    found.sort();
    return found;
}
} // namespace

TEST(TranslationFiles, EveryTextIsTranslatedWithItsPlaceholders)
{
    const QSet<QString> texts = textsPassedToTr();
    // Guards against a search that finds next to nothing, for example because of a wrong source
    // path. The checks below would then pass without testing much.
    ASSERT_GE(texts.size(), 10);
    QDirIterator files(QStringLiteral(":/assets/l10n"), {QStringLiteral("*.json")}, QDir::Files);
    int languages = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonParseError error{};
        const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << path.toStdString();
        const QJsonObject table = json.object();
        ++languages;
        for (const QString &text : texts) {
            // A missing key gives an undefined value, which is not a string, so it fails the same
            // check as an empty translation.
            const QJsonValue translation = table.value(text);
            EXPECT_TRUE(translation.isString() && !translation.toString().isEmpty())
                << path.toStdString() << " lacks \"" << text.toStdString() << "\"";
        }
        // Goes through the file's own entries, so it also covers those that the search did not
        // find. The key is the English text, and its placeholders are the measure.
        for (auto it = table.begin(); it != table.end(); ++it)
            EXPECT_EQ(placeholders(it.value().toString()), placeholders(it.key()))
                << path.toStdString() << ": " << it.key().toStdString();
    }
    // Also fails when no file is found at all, in which case the loop would have checked nothing.
    // The number has to change whenever a language is added or removed.
    EXPECT_EQ(languages, 16);
}
