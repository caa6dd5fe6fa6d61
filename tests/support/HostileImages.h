#pragma once

#include <cstddef>
#include <string>

// Small image files built to make a decoder misbehave, for the composer's and
// the logo intake's tests alike, and long runs of text.
namespace fennick::test::hostile {

// `unit` written `n` times over.
std::string repeated(const std::string &unit, std::size_t n);

// A PNG chunk: length, type, data, CRC; `declaredLength` overrides the length field.
std::string pngChunk(const std::string &type, const std::string &data, long long declaredLength = -1);
// An 8-bit RGB PNG of the given size (mid grey), with chunks before and after the image data.
std::string png(unsigned width, unsigned height, const std::string &before = {}, const std::string &after = {});

// 328 bytes or so: a text chunk after the image data that claims 1.9 GB.
std::string pngTextClaiming2GbAfterData();
// A text chunk before the image data that claims 1.9 GB.
std::string pngTextClaiming2GbBeforeData();
// A colour profile chunk whose length field says 4 GB.
std::string pngProfileClaiming4Gb();
// A colour profile that inflates to 64 MB and says it is 4 GB long.
std::string pngProfileInflatingTo64Mb();
// A baseline JPEG header for 100 000 x 100 000 pixels with a scan that ends at once.
std::string jpegClaiming100kBy100k();
// A PDF whose one embedded file, `name`, is `stream` with `filter` ("" for
// none) as its /Filter: for the readers of received e-invoices.
std::string pdfWithAttachment(const std::string &name, const std::string &stream, const std::string &filter);
// That PDF with factur-x.xml a deflated stream of `inflated` zero bytes.
std::string pdfWithInflatingAttachment(std::size_t inflated);

} // namespace fennick::test::hostile
