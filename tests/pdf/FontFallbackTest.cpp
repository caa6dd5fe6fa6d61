// The fallback chain's index as the composer reads it: which family each
// code point goes to, earlier families first, malformed ranges ignored.
#include "pdf/FontFallback.h"
#include "PdfTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
std::filesystem::path folderWithIndex(const std::string &index)
{
    // writeTempFile() makes a file, which is removed so that a folder can take its path.
    const auto folder = test::writeTempFile("", ".dir");
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "index.txt", std::ios::binary) << index;
    return folder;
}
} // namespace

TEST(FontFallback, EarlierFamiliesKeepWhatTheyCoverAndBadRangesAreSkipped)
{
    // Numbers are hexadecimal. On First's line zz is no number, 1234567 and 110000 lie beyond
    // 10FFFF and 50-4f runs backwards, yet 41-43 and 100-2ff around them still count.
    const auto folder = folderWithIndex("fennick-fallback-fonts 1\n"
                                        "family First\n"
                                        "face first.ttf 0 400 *\n"
                                        "covers 41-43 zz 1234567 50-4f 110000 100-2ff\n"
                                        "family Second\n"
                                        "face second.ttf 0 400 *\n"
                                        "covers 40-45 1f600 ff-100 10ffff\n"
                                        "family Faceless\n"
                                        "covers 46\n"
                                        "family Third\n"
                                        "face third.ttf 0 400 *\n"
                                        "covers 46-47 2ff-300\n");
    const FontFallback chain(folder);
    const struct
    {
        char32_t codePoint;
        // The family's position in the index, from 0, or -1 for none. Faceless keeps position 2,
        // so Third is 3. 0x41 is covered by First and Second and goes to 0; 0x100, where their
        // ranges meet, does too.
        int family;
    } cases[] = {
        {0x41, 0},  {0x43, 0},  {0x40, 1},      {0x44, 1},    {0x45, 1}, {0x1F600, 1}, {0x10FFFF, 1},
        {0xFF, 1},  {0x100, 0}, {0x2FF, 0},     {0x300, 3},   {0x47, 3}, {0x46, -1}, // claimed by a faceless family
        {0x4F, -1}, {0x50, -1}, {0x110000, -1}, {0x1234, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chain.familyOf(c.codePoint), c.family) << std::hex << std::uint32_t(c.codePoint);
    // Asked in another order, the same answers.
    const FontFallback again(folder);
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(again.familyOf(it->codePoint), it->family) << std::hex << std::uint32_t(it->codePoint);
}

TEST(FontFallback, AnIndexThatIsNotOneCoversNothing)
{
    // Empty text, a header with another number, and 5 MiB of spaces must all leave 0x41 uncovered,
    // although the second would cover it under the accepted header.
    for (const std::string &index :
         {std::string(), std::string("fennick-fallback-fonts 2\nfamily A\nface a.ttf 0 400 *\ncovers 41\n"),
          std::string(5 * 1024 * 1024, ' ')}) {
        const FontFallback chain(folderWithIndex(index));
        EXPECT_EQ(chain.familyOf(0x41), -1);
        // True even for an index that was rejected, so it does not tell whether any family is
        // usable.
        EXPECT_TRUE(chain.indexRead());
    }
    // This path is a plain file, not a folder, so no index.txt can be opened beneath it.
    const FontFallback missing(test::writeTempFile("", ".missing"));
    EXPECT_EQ(missing.familyOf(0x41), -1);
}
