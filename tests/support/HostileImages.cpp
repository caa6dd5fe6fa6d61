/*
 * Builds malformed or oversized PNG, JPEG and PDF files as byte strings in memory. The PNG
 * builders go through png(), which puts extra chunks around a small valid image, and through
 * pngChunk(), which can state a false length. The PDF builders share pdfWithAttachment(), which
 * computes its own cross-reference table. Nothing here keeps state between calls.
 */
#include "HostileImages.h"

#include <cstdio>
#include <vector>
#include <zlib.h>

namespace fennick::test::hostile {

namespace {
// Keeps the low 32 bits, highest byte first, as PNG fields need: 1 900 000 000 becomes 71 3F B3
// 00.
std::string bigEndian32(unsigned long long value)
{
    return {char((value >> 24) & 0xFF), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF)};
}
std::string deflated(const std::string &raw)
{
    // compressBound gives the largest size the output can reach, so the buffer has room. compress2
    // then sets size to the real length, and the resize drops the spare bytes.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
              uLong(raw.size()), 9);
    out.resize(size);
    return out;
}
} // namespace

std::string pngChunk(const std::string &type, const std::string &data, long long declaredLength)
{
    const std::string body = type + data;
    // The CRC covers the type and the real data but not the length field, so it stays the same
    // when declaredLength is false.
    const auto crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()));
    return bigEndian32(declaredLength < 0 ? data.size() : static_cast<unsigned long long>(declaredLength)) + body +
           bigEndian32(crc);
}

std::string png(unsigned width, unsigned height, const std::string &before, const std::string &after)
{
    const std::string header = bigEndian32(width) + bigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string raw;
    // Each row is a filter byte 0 and three bytes a pixel: 4 x 4 pixels give 4 x 13 = 52 raw
    // bytes.
    for (unsigned y = 0; y < height; ++y)
        raw += '\0' + std::string(std::size_t(width) * 3, '\x80');
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + before + pngChunk("IDAT", deflated(raw)) +
           after + pngChunk("IEND", "");
}

std::string pngTextClaiming2GbAfterData()
{
    return png(4, 4, {}, pngChunk("tEXt", std::string("Comment\0", 8) + std::string(200, 'x'), 1'900'000'000));
}

std::string pngTextClaiming2GbBeforeData()
{
    return png(4, 4, pngChunk("tEXt", std::string("Comment\0", 8) + "x", 1'900'000'000));
}

std::string pngProfileClaiming4Gb()
{
    return png(4, 4, pngChunk("iCCP", std::string("icc\0\0", 5) + std::string(20, 'x'), 0xFFFFFFF0ll));
}

std::string pngProfileInflatingTo64Mb()
{
    // An ICC profile starts with its own size, so the false 4 GB claim sits inside the compressed
    // data while the chunk's length field stays true.
    const std::string profile = bigEndian32(0xFFFFFFFFull) + std::string(64 << 20, '\0');
    return png(4, 4, pngChunk("iCCP", std::string("bomb\0\0", 6) + deflated(profile)));
}

std::string jpegClaiming100kBy100k()
{
    // SOI, a frame header of 100 000 x 100 000 is not expressible (16 bits),
    // so the largest a header can say, 65 500 x 65 500, stands in for it.
    std::string jpeg("\xFF\xD8", 2);
    // Height and width are both FF DC, which is 65 500.
    jpeg += std::string("\xFF\xC0\x00\x11\x08", 5) + "\xFF\xDC" + "\xFF\xDC" +
            std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
    jpeg += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    jpeg += std::string(64, '\0') + "\xFF\xD9";
    return jpeg;
}

std::string pdfWithAttachment(const std::string &name, const std::string &stream, const std::string &filter)
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(" + name + ") 3 0 R] >> >> >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Type /Filespec /F (" + name + ") /UF (" + name + ") /EF << /F 4 0 R >> >>",
        "<< /Type /EmbeddedFile " + (filter.empty() ? "" : "/Filter /" + filter + " ") + "/Length " +
            std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"};
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        // A cross-reference entry is exactly 20 bytes, line end included, because readers find
        // entry n by multiplication; hence the padded offset and the space before the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

std::string pdfWithInflatingAttachment(std::size_t inflated)
{
    return pdfWithAttachment("factur-x.xml", deflated(std::string(inflated, '\0')), "FlateDecode");
}

std::string repeated(const std::string &unit, std::size_t n)
{
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

} // namespace fennick::test::hostile
