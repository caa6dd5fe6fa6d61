// The language setting in the system keyring, through the real Secret
// Service that with-keyring.sh starts (a private D-Bus session and
// gnome-keyring). The second test stands for a restart: a new process reads
// what the first one stored.
#include "kit/SecureSettings.h"
#include "kit/Translator.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace fennick;

TEST(Keyring, StoresTheChoice)
{
    KeychainSettings settings;
    Translator translator(&settings);
    QCoro::waitFor(translator.chooseLanguage(QStringLiteral("ja")));
    const auto stored = QCoro::waitFor(settings.read(Translator::settingsKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, QStringLiteral("ja"));
}

TEST(Keyring, ChoiceIsThereAfterARestart)
{
    KeychainSettings settings;
    Translator translator(&settings);
    QCoro::waitFor(translator.restoreLanguage());
    EXPECT_EQ(translator.currentLanguage(), QStringLiteral("ja"));
}

TEST(Keyring, NoKeyringFallsBackQuickly)
{
    QElapsedTimer timer;
    timer.start();
    KeychainSettings settings;
    Translator translator(&settings);
    QCoro::waitFor(translator.restoreLanguage());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(translator.currentLanguage(), Translator::systemLanguage());
}
