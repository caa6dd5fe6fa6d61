/*
 * Gives the PDF tests their inputs and two ways to inspect a page. In memory, textsOf picks the
 * text ops out of a laid-out page, and findText compares what textOf recovers from each. For
 * finished PDFs, writeTempFile puts the bytes on disk, and pdfWords or renderPage passes the path
 * to a Poppler tool through runCommand and parses the output. The font set and the file counter
 * live for the whole process. Failures to load fonts, start a command, encode a PNG or get usable
 * tool output throw std::runtime_error.
 */
#include "PdfTestSupport.h"

#include "TestEnvironment.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <png.h>
#include <sstream>
#include <stdexcept>

namespace fennick::test {

const FontSet &testFonts()
{
    // If the initialiser throws, the static stays unset and the next call tries again.
    static const FontSet fonts = [] {
        const auto loaded = FontSet::fromFolder(fontDir());
        if (!loaded)
            throw std::runtime_error("the Public Sans fonts are missing from " + fontDir().string());
        return *loaded;
    }();
    return fonts;
}

std::string runCommand(const std::string &command, int *status)
{
    // The shell's standard error is not captured unless the command redirects it. A program that
    // does not exist still gives a pipe and shows up as exit status 127.
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 65536> buffer;
    std::size_t n;
    // Reads to end of file before pclose waits for the child. Appending by length keeps zero
    // bytes, which rendered pictures contain.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    // pclose returns a wait status, not an exit code; a command ended by a signal is reported as
    // -1.
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

std::filesystem::path writeTempFile(const std::string &bytes, const std::string &suffix)
{
    static int counter = 0;
    const auto path = testHome() / ("file-" + std::to_string(++counter) + suffix);
    // The temporary stream is flushed and closed at the end of this statement, so another program
    // can read the file straight away.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string textOf(const DrawText &text)
{
    const ShapedRun &run = *text.segment.run;
    if (text.segment.begin >= text.segment.end)
        return {};
    std::uint32_t begin = run.glyphs[text.segment.begin].clusterBegin;
    std::uint32_t end = begin;
    // Glyph order need not follow text order, as in right-to-left runs, so the span is the
    // smallest begin and the largest end. Clusters 4-6, 2-4 and 0-2 give bytes 0 to 6.
    for (std::uint32_t i = text.segment.begin; i < text.segment.end; ++i) {
        begin = std::min(begin, run.glyphs[i].clusterBegin);
        end = std::max(end, run.glyphs[i].clusterEnd);
    }
    return run.text.substr(begin, end - begin);
}

// The pointers lead into page.ops, so the page must outlive them unchanged.
std::vector<const DrawText *> textsOf(const Page &page)
{
    std::vector<const DrawText *> texts;
    for (const DrawOp &op : page.ops) {
        if (const auto *text = std::get_if<DrawText>(&op))
            texts.push_back(text);
    }
    return texts;
}

const DrawText *findText(const Page &page, const std::string &wanted)
{
    for (const DrawText *text : textsOf(page)) {
        if (textOf(*text) == wanted)
            return text;
    }
    return nullptr;
}

std::string makePng(int width, int height, unsigned rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    // The colour is packed as 0xRRGGBBAA: 0xFF800040 becomes the bytes FF, 80, 00, 40.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = (rgba >> 24) & 0xFF;
        pixels[i + 1] = (rgba >> 16) & 0xFF;
        pixels[i + 2] = (rgba >> 8) & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call encodes into a string
    // of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot encode a PNG");
    out.resize(size);
    return out;
}

namespace {
double attribute(const std::string &tag, const char *name)
{
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0 : std::stod(tag.substr(at + key.size()));
}

std::string unescapeHtml(std::string text)
{
    const std::pair<const char *, const char *> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    for (const auto &[entity, plain] : entities) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string_view(entity).size(), plain);
    }
    return text;
}
} // namespace

std::vector<PdfWord> pdfWords(const std::filesystem::path &pdf)
{
    int status = 0;
    // Standard error is merged in so that the exception can quote it.
    const std::string html = runCommand("pdftotext -bbox '" + pdf.string() + "' - 2>&1", &status);
    if (status != 0)
        throw std::runtime_error("pdftotext failed: " + html);
    std::vector<PdfWord> words;
    int page = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t pageAt = html.find("<page ", pos);
        const std::size_t wordAt = html.find("<word ", pos);
        if (wordAt == std::string::npos)
            break;
        // A page tag ahead of the next word raises the page number, so numbering starts at 1 and
        // pages without words still count towards later ones.
        if (pageAt != std::string::npos && pageAt < wordAt) {
            ++page;
            pos = pageAt + 1;
            continue;
        }
        const std::size_t tagEnd = html.find('>', wordAt);
        const std::size_t close = html.find("</word>", tagEnd);
        const std::string tag = html.substr(wordAt, tagEnd - wordAt);
        words.push_back({page, attribute(tag, "xMin"), attribute(tag, "yMin"), attribute(tag, "xMax"),
                         attribute(tag, "yMax"), unescapeHtml(html.substr(tagEnd + 1, close - tagEnd - 1))});
        pos = close;
    }
    return words;
}

unsigned Raster::pixel(int x, int y) const
{
    const std::size_t at = (std::size_t(y) * width + x) * 3;
    // Through unsigned char, because a signed char of 0xFF would widen to all ones and spill over
    // the other channels.
    return (unsigned(static_cast<unsigned char>(rgb[at])) << 16) |
           (unsigned(static_cast<unsigned char>(rgb[at + 1])) << 8) | static_cast<unsigned char>(rgb[at + 2]);
}

Raster renderPage(const std::filesystem::path &pdf, int page, int dpi)
{
    const std::string ppm = runCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " '" + pdf.string() + "'");
    std::istringstream in(ppm);
    std::string magic;
    int max = 0;
    Raster raster;
    in >> magic >> raster.width >> raster.height >> max;
    // Extraction stops before the single whitespace byte that ends the PPM header. Left in place,
    // it would shift every channel by one byte.
    in.get();
    // No exit status is asked for above; a run that prints nothing leaves magic empty and ends
    // here.
    if (magic != "P6")
        throw std::runtime_error("pdftoppm gave no picture");
    raster.rgb.resize(std::size_t(raster.width) * raster.height * 3);
    in.read(raster.rgb.data(), static_cast<std::streamsize>(raster.rgb.size()));
    return raster;
}

} // namespace fennick::test
