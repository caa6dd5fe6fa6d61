#pragma once

#include "pdf/FontSet.h"
#include "pdf/PageLayout.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fennick::test {

// The four Public Sans files of the build, loaded once.
const FontSet &testFonts();

// Runs a shell command; its standard output, and its exit status in `status`.
std::string runCommand(const std::string &command, int *status = nullptr);

// Writes bytes to a new file in the test's temporary HOME.
std::filesystem::path writeTempFile(const std::string &bytes, const std::string &suffix = ".pdf");

// The text a laid-out line stands for.
std::string textOf(const DrawText &text);
std::vector<const DrawText *> textsOf(const Page &page);
// The first text op on the page whose text is exactly `text`, or nullptr.
const DrawText *findText(const Page &page, const std::string &text);

// A PNG of the given size, every pixel the given RGBA colour.
std::string makePng(int width, int height, unsigned rgba);

// One word of `pdftotext -bbox`, in points from the page's top-left corner.
struct PdfWord
{
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
std::vector<PdfWord> pdfWords(const std::filesystem::path &pdf);

// A page rendered by pdftoppm at the given resolution, as RGB bytes.
struct Raster
{
    int width = 0;
    int height = 0;
    std::string rgb;
    unsigned pixel(int x, int y) const; // 0xRRGGBB
};
Raster renderPage(const std::filesystem::path &pdf, int page, int dpi);

} // namespace fennick::test
