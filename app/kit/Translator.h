#pragma once

#include "LanguageNotifier.h"
#include "LanguageOption.h"
#include "TranslationTable.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fennick {

class SecureSettings;

// The interface's translations: one table from English source texts to the
// current language, the current language code, and the choice of language.
// Every screen passes its English texts through tr() when it is built; a
// change of currentLanguage rebuilds the screens.
class Translator
{
public:
    using Values = TranslationValues;
    static inline const QString settingsKey = QStringLiteral("bl.lang.v1");

    // `settings` may be null (no store: nothing is read or kept).
    explicit Translator(SecureSettings *settings);
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

    // The translation of `text` (UTF-8 English source), or the text itself,
    // with every "{name}" of `values` replaced in order. A text holding a
    // number falls back to the key with "{n}" in the number's place.
    QString tr(const char *text, const Values &values = {}) const;
    QString tr(const QString &text, const Values &values = {}) const;

    QString currentLanguage() const { return m_currentLanguage; }
    // The current language's table, a copy that a worker may read while the
    // language changes (for texts looked up off the GUI thread).
    TranslationTable table() const { return m_table; }
    bool isRightToLeft() const { return languageOption(m_currentLanguage).rightToLeft; }
    // False until restoreLanguage has run; the language menu hides until then.
    bool choiceAvailable() const { return m_choiceAvailable; }

    // Loads the table of a language (English for an unknown code) and makes it
    // current. Never fails: an unreadable file gives English texts.
    QCoro::Task<> applyLanguage(QString code);
    // applyLanguage, then keeps the choice in the secure settings.
    QCoro::Task<> chooseLanguage(QString code);
    // The stored choice, else the system's preferred language.
    QCoro::Task<> restoreLanguage();

    // The first of the preferred languages (BCP 47 tags, in the user's order)
    // whose language part is one of ours, with deprecated codes mapped
    // ("in" -> "id"); "en" when none is.
    static QString systemLanguage(const QStringList &preferred);
    static QString systemLanguage();

    // Where translation files are read from: ":/assets/l10n/" by default.
    void setTranslationFolder(const QString &folder) { m_folder = folder; }

    // Emits currentLanguageChanged when the code in effect changes.
    LanguageNotifier &notifier() { return m_notifier; }

private:
    LanguageNotifier m_notifier;
    TranslationTable m_table;
    QHash<QString, QByteArray> m_fileTexts; // read once per run
    QString m_currentLanguage = QStringLiteral("en");
    QString m_folder = QStringLiteral(":/assets/l10n/");
    SecureSettings *m_settings;
    bool m_choiceAvailable = false;
};

} // namespace fennick
