/*
 * Answers questions about language codes by exact comparison with fixed lists, so "DE" or "de-DE"
 * does not match "de".
 */
#include "DocumentLanguage.h"

#include <algorithm>

namespace fennick {

bool isDocumentLanguage(std::string_view code)
{
    return std::find(documentLanguages.begin(), documentLanguages.end(), code) != documentLanguages.end();
}

bool isRightToLeftLanguage(std::string_view code)
{
    return code == "ar" || code == "ur";
}

// A code without an entry gives an empty string, just as English does. A language added to
// documentLanguages needs its own pair here to get a locale.
std::string usualFormatLocale(std::string_view language)
{
    static constexpr std::pair<std::string_view, std::string_view> usual[] = {
        {"ar", "ar-EG"}, {"bn", "bn-BD"}, {"de", "de-DE"}, {"es", "es-ES"}, {"fr", "fr-FR"}, {"hi", "hi-IN"},
        {"id", "id-ID"}, {"ja", "ja-JP"}, {"ko", "ko-KR"}, {"pt", "pt-BR"}, {"ru", "ru-RU"}, {"sw", "sw-KE"},
        {"tr", "tr-TR"}, {"ur", "ur-PK"}, {"vi", "vi-VN"}, {"zh", "zh-CN"}};
    for (const auto &[code, locale] : usual) {
        if (code == language)
            return std::string(locale);
    }
    return {};
}

} // namespace fennick
