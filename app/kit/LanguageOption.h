#pragma once

#include <QString>

#include <array>

namespace fennick {

// One of the interface languages: its code, its name in itself, and whether
// the interface mirrors for it.
struct LanguageOption
{
    const char *code;
    const char *nativeName; // UTF-8
    bool rightToLeft;

    QString codeText() const { return QString::fromLatin1(code); }
    QString nativeNameText() const { return QString::fromUtf8(nativeName); }
};

// The 17 languages in the order of the language menu; English comes first and
// stands in for any code that is not in the list.
inline constexpr std::array<LanguageOption, 17> languageOptions{{
    {"en", "English", false},
    {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", true},
    {"bn", "\u09ac\u09be\u0982\u09b2\u09be", false},
    {"de", "Deutsch", false},
    {"es", "Espa\u00f1ol", false},
    {"fr", "Fran\u00e7ais", false},
    {"hi", "\u0939\u093f\u0928\u094d\u0926\u0940", false},
    {"id", "Bahasa Indonesia", false},
    {"ja", "\u65e5\u672c\u8a9e", false},
    {"ko", "\ud55c\uad6d\uc5b4", false},
    {"pt", "Portugu\u00eas", false},
    {"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", false},
    {"sw", "Kiswahili", false},
    {"tr", "T\u00fcrk\u00e7e", false},
    {"ur", "\u0627\u0631\u062f\u0648", true},
    {"vi", "Ti\u1ebfng Vi\u1ec7t", false},
    {"zh", "\u4e2d\u6587", false},
}};

// The entry of a code (exact, case-sensitive), or English.
const LanguageOption &languageOption(const QString &code);

} // namespace fennick
