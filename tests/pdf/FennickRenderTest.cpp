#include "PdfTestSupport.h"
#include "TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fennick;
namespace fs = std::filesystem;

namespace {
struct RenderRun
{
    int status;
    std::string output;
};

RenderRun render(const std::string &arguments)
{
    int status = 0;
    std::string output = test::runCommand(std::string(FENNICK_RENDER) + " " + arguments + " 2>&1", &status);
    return {status, output};
}

fs::path file(const std::string &name)
{
    return test::testHome() / name;
}
} // namespace

TEST(FennickRender, RendersTheSampleAndStoredDocuments)
{
    RenderRun run = render("--sample -o " + file("sample.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::readFileBytes(file("sample.pdf")).substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(file("sample.pdf.tmp")));

    const auto input = test::writeTempFile(
        R"({"invoiceNumber":"A-7","businessName":"Me","clientName":"You","items":[{"description":"Work","qty":2,"rate":50}]})",
        ".json");
    run = render(input.string() + " -o " + file("a7.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext -raw '" + file("a7.pdf").string() + "' -");
    EXPECT_NE(text.find("$100.00"), std::string::npos) << text;

    // Standard input and output.
    run = render("- -o - < '" + input.string() + "' > '" + file("piped.pdf").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::readFileBytes(file("piped.pdf")).substr(0, 5), "%PDF-");

    run = render("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Usage: fennick-render"), std::string::npos);
}

TEST(FennickRender, RowsAtSeveralRatesGetTheirTotalsByRate)
{
    const auto input =
        test::writeTempFile(R"({"businessName":"Me","clientName":"You","taxRate":19,"taxLabel":"VAT","discountRate":5,)"
                            R"("items":[{"description":"Work","qty":10,"rate":120,"unit":"h"},)"
                            R"({"description":"Book","qty":2,"rate":25,"taxRate":"7%","discountRate":"oops"}]})",
                            ".json");
    const RenderRun run = render(input.string() + " -o " + file("rates.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext -raw '" + file("rates.pdf").string() + "' -");
    for (const char *expected : {"10 h", "VAT 7% on $47.50 $3.33", "VAT 19% on $1,140.00 $216.60", "$1,407.43"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(FennickRender, GivesThePaymentQrCodeOfTheProgramsPage)
{
    const auto input =
        test::writeTempFile(R"({"invoiceNumber":"RE-9","currency":"EUR","businessName":"Zoë","clientName":"You",)"
                            R"("iban":"DE89 3704 0044 0532 0130 00","paymentReference":"Rechnung RE-9",)"
                            R"("items":[{"description":"Work","qty":2,"rate":50}]})",
                            ".json");
    const RenderRun run = render(input.string() + " -o " + file("qr.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    test::runCommand("pdftoppm -r 150 -png -singlefile '" + file("qr.pdf").string() + "' '" + file("qr").string() +
                     "'");
    EXPECT_EQ(test::runCommand("zbarimg --quiet --raw -Sbinary '" + file("qr.png").string() + "' 2>/dev/null"),
              "BCD\n002\n1\nSCT\n\nZoë\nDE89370400440532013000\nEUR100.00\n\n\nRechnung RE-9");
}

TEST(FennickRender, BadInputFailsClearlyAndLeavesTheOutputAlone)
{
    const fs::path out = file("kept.pdf");
    test::writeTempFile("", ".pdf");
    std::ofstream(out) << "previous";
    const struct
    {
        std::string content;
        int status;
        std::string message;
    } cases[] = {
        {"not json", 1, "is not JSON"},
        {"[1,2]", 1, "is not a document"},
        {"", 1, "is not JSON"},
        {R"({"businessName":"Me"})", 2, "Add the client name. (clientName)"},
        {R"({"businessName":"Me","clientName":"You","iban":"DE88 3704 0044 0532 0130 00",)"
         R"("items":[{"description":"a","qty":1}]})",
         2, "Check the IBAN: its check digits do not match. (iban)"},
        {R"({"businessName":"Me","clientName":"You","notes":")" + std::string(30000, 'x') + "\\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 400; ++i)
                     s += "line\\n";
                 return s;
             }() +
             R"(",)"
             R"("items":[{"description":"a","qty":1}]})",
         1, "cannot be composed"},
    };
    for (const auto &c : cases) {
        const auto input = test::writeTempFile(c.content, ".json");
        const RenderRun run = render(input.string() + " -o " + out.string());
        EXPECT_EQ(run.status, c.status) << c.content.substr(0, 40) << ": " << run.output;
        EXPECT_NE(run.output.find(input.string() + ": " + c.message), std::string::npos) << run.output;
        EXPECT_EQ(test::readFileBytes(out), "previous");
    }
    const auto invalid = test::writeTempFile(R"({"businessName":"Me"})", ".json");
    EXPECT_EQ(render("--no-validate " + invalid.string() + " -o " + out.string()).status, 0);

    EXPECT_EQ(render(file("missing.json").string() + " -o " + out.string()).status, 1);
    EXPECT_EQ(render("--sample -o " + file("no/such/folder/x.pdf").string()).status, 1);
    EXPECT_EQ(render("--sample").status, 64);
    EXPECT_EQ(render("--frobnicate --sample -o x.pdf").status, 64);
    // Nothing half-written is left beside the target.
    for (const auto &entry : fs::directory_iterator(test::testHome()))
        EXPECT_EQ(entry.path().filename().string().find(".kept.pdf."), std::string::npos) << entry.path();
}
