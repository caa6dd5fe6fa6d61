/*
 * Tests how a Translator finds a text, changes language and remembers the choice. Translation
 * tables come either from small JSON files the test writes or from the shipped ones, and the
 * stored choice lives in an in-memory settings object that can be made to fail. Language changes
 * are coroutines, so each is run to its end before the next check. A signal spy and the settings'
 * write counter tell a real change of language from a mere store.
 */
#include "kit/Translator.h"
#include "FakeSettings.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Blocks until the task is done while the event loop keeps turning, so the test bodies can stay
// ordinary functions.
void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// A folder of translation files written by the test.
QString folderWith(const std::map<QString, QByteArray> &files)
{
    // The trailing slash is needed, as file names are appended to this string directly. A file of
    // the same code is overwritten, but others already in the folder stay.
    const QString folder = QString::fromStdString((test::testHome() / "l10n").string()) + u'/';
    QDir().mkpath(folder);
    for (const auto &[code, text] : files) {
        QFile file(folder + code + QStringLiteral(".json"));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    return folder;
}
} // namespace

TEST(Translator, LooksUpSubstitutesAndFallsBack)
{
    Translator translator(nullptr);
    const Translator::Values values = {{QStringLiteral("v"), QStringLiteral("1.1.0")},
                                       {QStringLiteral("cur"), QStringLiteral("1.0.4")}};
    EXPECT_EQ(translator.tr("Update available"), QStringLiteral("Update available"));
    EXPECT_EQ(translator.tr("Version {v}, you have {cur}", values), QStringLiteral("Version 1.1.0, you have 1.0.4"));
    EXPECT_EQ(translator.tr("Items: 12"), QStringLiteral("Items: 12")); // no number form with an empty table

    // The folder is set before the language is applied, so that the table is read from it. The
    // last two entries are deliberately unusable: a number and an empty string.
    translator.setTranslationFolder(folderWith({{QStringLiteral("de"), R"({
        "Update available": "Update verfügbar",
        "Version {v}, you have {cur}": "Version {v}, Sie haben {cur}",
        "Items: {n}": "Positionen: {n}",
        "Total {n} of 7": "Summe {n} von 7",
        "Ignored": 5, "Empty": ""})"}}));
    run(translator.applyLanguage(QStringLiteral("de")));
    EXPECT_EQ(translator.tr("Update available"), QString::fromUtf8("Update verfügbar"));
    EXPECT_EQ(translator.tr("Version {v}, you have {cur}", values), QStringLiteral("Version 1.1.0, Sie haben 1.0.4"));
    // The full text is not in the table, so its number is swapped for {n}, "Items: {n}" is found,
    // and 12 goes back into the translation.
    EXPECT_EQ(translator.tr("Items: 12"), QStringLiteral("Positionen: 12"));
    // Grouping and decimals belong to the number: stopping at the comma would look for "Items:
    // {n},234.50", which has no entry.
    EXPECT_EQ(translator.tr("Items: 1,234.50"), QStringLiteral("Positionen: 1,234.50"));
    EXPECT_EQ(translator.tr("Total 3 of 7"), QStringLiteral("Summe 3 von 7")); // only the first number is replaced
    // Passing values switches the number form off, even though the text has no {x} to fill.
    EXPECT_EQ(translator.tr("Items: 12", {{QStringLiteral("x"), 1}}), QStringLiteral("Items: 12"));
    EXPECT_EQ(translator.tr("Ignored"), QStringLiteral("Ignored"));
    EXPECT_EQ(translator.tr("Empty"), QStringLiteral("Empty"));
}

TEST(Translator, BadFilesGiveEnglishButTheLanguageStillChanges)
{
    Translator translator(nullptr);
    // Two kinds of bad file: valid JSON with an array at the top, and text that does not parse.
    translator.setTranslationFolder(
        folderWith({{QStringLiteral("ar"), R"(["Update available"])"}, {QStringLiteral("fr"), "{not json"}}));
    QSignalSpy changes(&translator.notifier(), &LanguageNotifier::currentLanguageChanged);
    run(translator.applyLanguage(QStringLiteral("ar")));
    EXPECT_EQ(translator.currentLanguage(), QStringLiteral("ar"));
    // The direction follows from the language code, so it is right even with no usable table.
    EXPECT_TRUE(translator.isRightToLeft());
    EXPECT_EQ(translator.tr("Update available"), QStringLiteral("Update available"));
    run(translator.applyLanguage(QStringLiteral("fr")));
    EXPECT_EQ(translator.currentLanguage(), QStringLiteral("fr"));
    EXPECT_FALSE(translator.isRightToLeft());
    run(translator.applyLanguage(QStringLiteral("FR"))); // codes are exact: English
    EXPECT_EQ(translator.currentLanguage(), QStringLiteral("en"));
    // One signal for each switch, to ar, fr and en: a failed load does not suppress it.
    EXPECT_EQ(changes.count(), 3);
}

TEST(Translator, RestoreAndChoose)
{
    test::FakeSettings settings;
    settings.values[Translator::settingsKey] = QStringLiteral("xx");
    Translator stranger(&settings);
    // The choice is offered only once the stored one has been read, even if that turns out to be
    // an unknown code.
    EXPECT_FALSE(stranger.choiceAvailable());
    run(stranger.restoreLanguage());
    EXPECT_TRUE(stranger.choiceAvailable());
    EXPECT_EQ(stranger.currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(settings.values[Translator::settingsKey], QStringLiteral("xx")); // not rewritten at start-up
    EXPECT_EQ(settings.writes, 0);

    // Set directly in the map, so the write counter stays at 0 for the checks below.
    settings.values[Translator::settingsKey] = QStringLiteral("de");
    Translator german(&settings);
    run(german.restoreLanguage());
    EXPECT_EQ(german.currentLanguage(), QStringLiteral("de"));
    EXPECT_EQ(german.tr("Language"), QStringLiteral("Sprache")); // from the shipped file

    // Attached after the restore, so only the choices that follow are counted.
    QSignalSpy changes(&german.notifier(), &LanguageNotifier::currentLanguageChanged);
    run(german.chooseLanguage(QStringLiteral("ja")));
    EXPECT_EQ(settings.values[Translator::settingsKey], QStringLiteral("ja"));
    run(german.chooseLanguage(QStringLiteral("ja"))); // the same again: stored, no rebuild
    EXPECT_EQ(changes.count(), 1);
    // Both choices of ja were written although only the first changed the language.
    EXPECT_EQ(settings.writes, 2);
    run(german.chooseLanguage(QStringLiteral("zz")));
    // An unknown code falls back to English, and that result is stored rather than the zz asked
    // for.
    EXPECT_EQ(settings.values[Translator::settingsKey], QStringLiteral("en")); // the code in effect

    // A failing store is silent both ways.
    settings.failing = true;
    Translator offline(&settings);
    run(offline.restoreLanguage());
    run(offline.chooseLanguage(QStringLiteral("ko")));
    EXPECT_EQ(offline.currentLanguage(), QStringLiteral("ko"));
}

TEST(Translator, SystemLanguage)
{
    // The list is tried in order and the first supported language wins, with script and region
    // ignored: nl-NL is passed over and pt-BR gives pt. The old code in is mapped to id, both -
    // and _ separate the parts, and English remains when nothing matches or the list is empty.
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral("fr-CA"), QStringLiteral("de-DE")}, "fr"},
        {{QStringLiteral("in-ID")}, "id"},
        {{QStringLiteral("nl-NL")}, "en"},
        {{QStringLiteral("nl-NL"), QStringLiteral("pt-BR")}, "pt"},
        {{QStringLiteral("zh-Hant-TW")}, "zh"},
        {{QStringLiteral("iw-IL"), QStringLiteral("ur_PK")}, "ur"},
        {{}, "en"},
    };
    for (const auto &[preferred, expected] : cases)
        EXPECT_EQ(Translator::systemLanguage(preferred), QLatin1String(expected)) << preferred.join(u',').toStdString();
}
