/*
 * Turns English interface texts into the current language and switches that language at run time.
 * Restoring at start and choosing by hand both end in applyLanguage, the one place here that
 * replaces the table and the current code, so tr() reads a matching pair. File contents are kept
 * per language and parsed again at each switch. Until a language has been applied, tr() works on
 * an empty table and the code is "en".
 */
#include "Translator.h"

#include "SecureSettings.h"

#include <QFile>
#include <QLocale>

namespace fennick {

// The match is exact and case-sensitive, so "DE" does not find "de". An unknown code gets the
// first entry, which therefore has to be the English one.
const LanguageOption &languageOption(const QString &code)
{
    for (const LanguageOption &option : languageOptions) {
        if (code == QLatin1String(option.code))
            return option;
    }
    return languageOptions[0];
}

Translator::Translator(SecureSettings *settings) : m_settings(settings) {}

QString Translator::tr(const char *text, const Values &values) const
{
    return tr(QString::fromUtf8(text), values);
}

QString Translator::tr(const QString &text, const Values &values) const
{
    return translateText(m_table, text, values);
}

QCoro::Task<> Translator::applyLanguage(QString code)
{
    const LanguageOption &option = languageOption(code);
    const QString effective = option.codeText();
    QHash<QString, QString> table;
    if (effective != QLatin1String("en")) {
        // A file that cannot be opened is remembered as an empty text and not tried again. A new
        // folder has no effect on languages already held here.
        auto cached = m_fileTexts.constFind(effective);
        if (cached == m_fileTexts.constEnd()) {
            QFile file(m_folder + effective + QStringLiteral(".json"));
            QByteArray text;
            if (file.open(QIODevice::ReadOnly))
                text = file.readAll();
            cached = m_fileTexts.insert(effective, text);
        }
        table = readTranslationTable(*cached);
    }
    // The table and the code change together, after the file was read.
    m_table = std::move(table);
    // Emitted last, so a slot that calls tr() already gets the new texts. Applying the language in
    // effect replaces the table but emits nothing.
    if (m_currentLanguage != effective) {
        m_currentLanguage = effective;
        Q_EMIT m_notifier.currentLanguageChanged(effective);
    }
    co_return;
}

QCoro::Task<> Translator::chooseLanguage(QString code)
{
    auto applying = applyLanguage(code);
    co_await applying;
    if (!m_settings)
        co_return;
    // Stores the code that took effect, not the one asked for: an unknown code is kept as the
    // fallback's.
    auto storing = m_settings->write(settingsKey, m_currentLanguage);
    co_await storing;
}

QCoro::Task<> Translator::restoreLanguage()
{
    m_choiceAvailable = true;
    std::optional<QString> stored;
    if (m_settings) {
        auto reading = m_settings->read(settingsKey);
        stored = co_await reading;
    }
    // An empty stored value counts as no choice. A stored code that is unknown leads to English,
    // not to the system's language.
    auto applying = applyLanguage(stored && !stored->isEmpty() ? *stored : systemLanguage());
    co_await applying;
}

QString Translator::systemLanguage(const QStringList &preferred)
{
    for (const QString &tag : preferred) {
        // "pt-BR" and "pt_BR" both become "pt"; lower case is needed for the exact comparison
        // below.
        QString code = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        // Deprecated codes of the IANA registry with their preferred values.
        static const QHash<QString, QString> deprecated = {{QStringLiteral("in"), QStringLiteral("id")},
                                                           {QStringLiteral("iw"), QStringLiteral("he")},
                                                           {QStringLiteral("ji"), QStringLiteral("yi")},
                                                           {QStringLiteral("jw"), QStringLiteral("jv")},
                                                           {QStringLiteral("mo"), QStringLiteral("ro")}};
        code = deprecated.value(code, code);
        // The round trip through QLocale shortens three-letter codes, "deu" to "de". A code
        // QLocale does not know stays as it is.
        const QLocale::Language language = QLocale::codeToLanguage(code);
        if (language != QLocale::AnyLanguage)
            code = QLocale::languageToCode(language);
        for (const LanguageOption &option : languageOptions) {
            if (code == QLatin1String(option.code))
                return code;
        }
    }
    return QStringLiteral("en");
}

QString Translator::systemLanguage()
{
    return systemLanguage(QLocale::system().uiLanguages());
}

} // namespace fennick
