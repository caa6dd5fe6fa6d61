// The same document gives the same PDF bytes whatever the process looks like
// inside: the order of allocations, where the fonts lie on disk, how the
// allocator reuses memory. Each variant is a separate fennick-render process.
#include "PdfTestSupport.h"
#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace fennick;
namespace fs = std::filesystem;

namespace {
std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

// A copy of the program with its fonts beside it, as an installed copy finds
// them, under a folder name long enough to shift the allocations that follow.
fs::path copiedProgram()
{
    const fs::path root = test::testHome() / "a copy of the build in a folder whose name moves every allocation";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "packages/belrino_core/fonts");
    fs::copy_file(FENNICK_RENDER, root / "bin/fennick-render", fs::copy_options::overwrite_existing);
    // The Public Sans files; the fallback faces (a folder of 67 MB) are not
    // needed by these Latin documents.
    for (const auto &font : fs::directory_iterator(test::fontDir())) {
        if (font.is_regular_file())
            fs::copy_file(font.path(), root / "packages/belrino_core/fonts" / font.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    return root / "bin/fennick-render";
}

InvoiceDocument manyRows()
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    doc.items.clear();
    for (int i = 1; i <= 50; ++i)
        doc.items.push_back({"Design and implementation, phase " + std::to_string(i), double(i % 7 + 1), 85.5 * i});
    return doc;
}

InvoiceDocument withLogo(const std::string &imageBytes, TemplateStyle style)
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    doc.logo = encodeBase64(imageBytes);
    doc.templateStyle = style;
    return doc;
}
} // namespace

TEST(ReproducibleOutput, SameBytesFromAnyHeapLayoutFolderOrRun)
{
    const std::string program = quoted(FENNICK_RENDER);
    const std::string copy = "env -u FENNICK_FONT_DIR " + quoted(copiedProgram());
    // Each runs the program in a differently laid-out process.
    const std::pair<std::string, std::string> variants[] = {
        {"build tree", program},
        {"build tree again", program},
        {"copy with its own fonts", copy},
        {"no thread cache", "env GLIBC_TUNABLES=glibc.malloc.tcache_count=0 " + program},
        {"fonts memory-mapped", "env GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4096 " + program},
        {"copy, no fast bins", "env GLIBC_TUNABLES=glibc.malloc.mxfast=0:glibc.malloc.tcache_count=0 " + copy},
    };
    const auto file40x20 = fs::path(std::getenv("FENNICK_TEST_DATA")) / "logo-40x20.jpg";
    const std::pair<std::string, std::string> inputs[] = {
        {"sample", "--sample"},
        {"50 rows", quoted(test::writeTempFile(toJsonText(documentToJson(manyRows())), ".json"))},
        {"JPEG logo",
         quoted(test::writeTempFile(
             toJsonText(documentToJson(withLogo(test::readFileBytes(file40x20), TemplateStyle::modern))), ".json"))},
        {"PNG logo with transparency",
         quoted(test::writeTempFile(
             toJsonText(documentToJson(withLogo(test::makePng(120, 40, 0x33669980), TemplateStyle::minimal))),
             ".json"))},
    };
    for (const auto &[inputName, input] : inputs) {
        std::string first;
        for (const auto &[variantName, command] : variants) {
            int status = 0;
            const std::string bytes =
                test::runCommand("SOURCE_DATE_EPOCH=1767225600 " + command + " " + input + " -o - 2>&1", &status);
            ASSERT_EQ(status, 0) << inputName << ", " << variantName << ": " << bytes.substr(0, 200);
            ASSERT_EQ(bytes.substr(0, 5), "%PDF-") << inputName << ", " << variantName;
            if (first.empty())
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << inputName << ": " << variantName << " differs from the build tree";
        }
    }
}
