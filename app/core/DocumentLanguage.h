#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fennick {

// The languages a document's page can be written in: the program's 17
// interface languages, English first (the page's own texts are English).
inline constexpr std::array<std::string_view, 17> documentLanguages{
    "en", "ar", "bn", "de", "es", "fr", "hi", "id", "ja", "ko", "pt", "ru", "sw", "tr", "ur", "vi", "zh"};

bool isDocumentLanguage(std::string_view code);
// Arabic and Urdu pages are laid out right to left.
bool isRightToLeftLanguage(std::string_view code);
// The format locale a document in this language most often wants ("de" ->
// "de-DE"); "" for English, whose page keeps the program's own formats.
std::string usualFormatLocale(std::string_view language);

} // namespace fennick
