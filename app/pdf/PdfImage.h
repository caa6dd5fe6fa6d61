#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fennick {

// An image ready to be written as a PDF image XObject.
struct PdfImage
{
    int width = 0;
    int height = 0;
    int components = 3;        // 1 gray, 3 RGB, 4 CMYK
    bool invertedCmyk = false; // Adobe's JPEGs store CMYK inverted
    std::string filter;        // "DCTDecode" (a JPEG passed through) or "FlateDecode"
    std::string data;
    std::string softMask; // deflated 8-bit alpha, or "" for an opaque image
    // With a soft mask: the pixels laid on the white page, deflated, for an
    // archive file (PDF/A-1 readers know no transparency).
    std::string onWhite;

    // A JPEG is passed through; a PNG is decoded and re-stored with Flate and
    // a soft mask when it has transparency. Anything else, and anything that
    // does not decode, gives nullptr. Cached by content.
    static std::shared_ptr<const PdfImage> fromLogo(const std::string &base64Text);
    static std::shared_ptr<const PdfImage> fromEncoded(std::string_view bytes);
    static void clearCache();
};

} // namespace fennick
