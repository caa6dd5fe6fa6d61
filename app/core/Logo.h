#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

struct InvoiceDocument;

inline constexpr std::size_t maxLogoTextLength = 307200;

// Strict RFC 4648 base64 (standard alphabet, "=" padding to a multiple of
// four); nothing when the text is not such.
std::optional<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

// True for "" and for base64 text of at most 307200 characters.
bool isValidLogo(std::string_view text);
// The image bytes of the document's logo; "" when there is none or it is broken.
std::string logoBytes(const InvoiceDocument &doc);

} // namespace fennick
