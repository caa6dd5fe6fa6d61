/*
 * Runs the fennick-render tool as a separate process and judges it as a script would: by exit
 * status, messages and the files it leaves. Tests write their input to temporary files, pass a
 * command line to the shell, and read the result with tools such as pdftotext or compare it with
 * compose called in this process. The statuses they expect are 0 for success, 1 for input or
 * output that cannot be used, 2 for a document that fails its checks and 64 for a wrong command
 * line or environment setting.
 */
#include "PdfTestSupport.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/JsonText.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace fennick;
namespace fs = std::filesystem;

namespace {
// What one run left behind: its exit status, and standard output and standard error together as
// one text.
struct RenderRun
{
    int status;
    std::string output;
};

// The arguments go to the shell as they are, so callers can add redirections but must quote paths
// that need it. The added 2>&1 comes last: after "> file" it sends the errors to that file as
// well, and output stays empty.
RenderRun render(const std::string &arguments)
{
    int status = 0;
    std::string output = test::runCommand(std::string(FENNICK_RENDER) + " " + arguments + " 2>&1", &status);
    return {status, output};
}

// Only builds the path; nothing is created. Some names, such as sample.pdf and x.pdf, are used by
// more than one test.
fs::path file(const std::string &name)
{
    return test::testHome() / name;
}

// Single quotes keep the shell from changing the path, provided the path contains no single quote
// itself.
std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

// Asks for both the header and an end marker, so a PDF cut off before its end does not pass. What
// lies between is not examined.
bool isPdf(const std::string &bytes)
{
    return bytes.substr(0, 5) == "%PDF-" && bytes.find("%%EOF") != std::string::npos;
}

// With followLinks false the link itself is described, not what it points to. If the call fails,
// the failure is recorded and a struct of zeros goes back, so later checks on the mode fail too.
struct stat statOf(const fs::path &path, bool followLinks = true)
{
    struct stat info
    {};
    EXPECT_EQ(followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The smallest document these tests use that passes the checks. Its number makes the batch name
// A-7.pdf, and the size test relies on the text starting with "{" and ending with "}".
const std::string valid =
    R"({"invoiceNumber":"A-7","businessName":"Me","clientName":"You","items":[{"description":"Work","qty":2,"rate":50}]})";
} // namespace

TEST(FennickRender, RendersTheSampleAndStoredDocuments)
{
    RenderRun run = render("--sample -o " + file("sample.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::readFileBytes(file("sample.pdf")).substr(0, 5), "%PDF-");
    // No temporary file may stay next to the finished one.
    EXPECT_FALSE(fs::exists(file("sample.pdf.tmp")));

    const auto input = test::writeTempFile(
        R"({"invoiceNumber":"A-7","businessName":"Me","clientName":"You","items":[{"description":"Work","qty":2,"rate":50}]})",
        ".json");
    run = render(input.string() + " -o " + file("a7.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext -raw '" + file("a7.pdf").string() + "' -");
    // Two at 50 make 100.00, and the dollar sign shows what a document without a currency gets.
    EXPECT_NE(text.find("$100.00"), std::string::npos) << text;

    // Standard input and output.
    run = render("- -o - < '" + input.string() + "' > '" + file("piped.pdf").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::readFileBytes(file("piped.pdf")).substr(0, 5), "%PDF-");

    run = render("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Usage: fennick-render"), std::string::npos);
}

TEST(FennickRender, VersionAndTheManPagesSayWhatTheProgramsDo)
{
    const RenderRun run = render("--version");
    EXPECT_EQ(run.status, 0);
    // The comparison is exact and includes standard error, so even a stray warning would fail it.
    EXPECT_EQ(run.output, "fennick-render " FENNICK_VERSION "\n");

    const fs::path pages = fs::path(FENNICK_SOURCE_DIR) / "packaging" / "linux";
    // Man page source writes a hyphen that must stay a plain one as \-, so the option is searched
    // for in that form.
    EXPECT_NE(test::readFileBytes(pages / "fennick-render.1").find(".B \\-\\-version"), std::string::npos);
    // The one place SingleInstance listens (host/qt/SingleInstance.cpp).
    EXPECT_NE(test::readFileBytes(pages / "fennick.1").find(".I $XDG_RUNTIME_DIR/fennick.socket\n"), std::string::npos);
}

TEST(FennickRender, RowsAtSeveralRatesGetTheirTotalsByRate)
{
    const auto input =
        test::writeTempFile(R"({"businessName":"Me","clientName":"You","taxRate":19,"taxLabel":"VAT","discountRate":5,)"
                            R"("items":[{"description":"Work","qty":10,"rate":120,"unit":"h"},)"
                            R"({"description":"Book","qty":2,"rate":25,"taxRate":"7%","discountRate":"oops"}]})",
                            ".json");
    // The rows come to 10 * 120 = 1200 and 2 * 25 = 50. The document's 5% discount leaves 1140.00
    // and 47.50; the row's unreadable "oops" takes nothing more off, and "7%" is read as 7. Tax is
    // 216.60 at 19% and 3.325, rounded to 3.33, at 7%, so the total is 1187.50 + 219.93 = 1407.43.
    const RenderRun run = render(input.string() + " -o " + file("rates.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext -raw '" + file("rates.pdf").string() + "' -");
    for (const char *expected : {"10 h", "VAT 7% on $47.50 $3.33", "VAT 19% on $1,140.00 $216.60", "$1,407.43"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The tool is built with its own copy of HarfBuzz (and ICU) and opens libpng
// only for a PNG logo: a script's PDF must be the program's export to the
// byte, in every script it shapes.
TEST(FennickRender, WritesTheBytesTheProgramExports)
{
    // This second is midnight UTC on 1 January 2026. The clock here and SOURCE_DATE_EPOCH below
    // must name the same one, or the dates in the two PDFs would differ.
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));
    const FixedClock clock(at);
    const std::string epoch = "SOURCE_DATE_EPOCH=1767225600 TZ=UTC ";
    // Compared inside EXPECT_TRUE, so a difference does not print two whole PDFs. Standard error
    // is not joined in, because a message among the bytes would spoil the comparison.
    EXPECT_TRUE(test::runCommand(epoch + FENNICK_RENDER + " --sample -o -") ==
                compose(normalisedCopy(sampleDocument(clock), clock), test::testFonts(), clock));

    // One document brings together Arabic, Japanese and Hindi text, a locale with its own digits,
    // and a PNG logo, so each of these paths has to give the same bytes in the tool as in this
    // process.
    const std::string stored = R"({"businessName":"مؤسسة النور","clientName":"株式会社サンプル",)"
                               R"("documentLanguage":"ar","formatLocale":"ar-EG","currency":"KWD",)"
                               R"("logo":")" +
                               encodeBase64(test::makePng(12, 8, 0x2060A0C0)) +
                               R"(",)"
                               R"("items":[{"description":"नमस्ते é","qty":2,"rate":2.5}]})";
    const auto input = test::writeTempFile(stored, ".json");
    const std::string fromTool = test::runCommand(epoch + FENNICK_RENDER + " " + quoted(input) + " -o -");
    // The same text goes through the same steps as a stored document: parsed, turned into a
    // document, normalised, composed. The tool's bytes match only if it takes equivalent steps.
    const InvoiceDocument document = documentFromJson(*parseJsonText(stored), clock);
    EXPECT_TRUE(fromTool == compose(normalisedCopy(document, clock), test::testFonts(), clock));
    EXPECT_TRUE(isPdf(fromTool));
    // Without this, the bytes would also match if both sides had dropped the logo.
    EXPECT_NE(fromTool.find("/Subtype /Image"), std::string::npos);
}

// The tool carries its own copy of ICU's code: the same texts as the
// program's page, and the same reading of stored text.
TEST(FennickRender, FormatsAmountsAndDatesInTheDocumentsLocale)
{
    // The fields are raw JSON put after a comma in the loop below, which also adds the closing
    // brace, so each must be a list of members without braces.
    const struct
    {
        const char *fields;
        std::vector<std::string> expected;
    } cases[] = {
        {R"("currency":"EUR","documentLanguage":"de","formatLocale":"de-DE","items":[{"description":"W","qty":1,"rate":1234567.891}])",
         {"Gesamtbetrag 1.234.567,89", "05.01.2026"}},
        {R"("currency":"JPY","formatLocale":"ja-JP","items":[{"description":"W","qty":1,"rate":1234}])",
         {"\uffe51,234", "2026/01/05"}},
        {R"("currency":"KWD","documentLanguage":"ar","formatLocale":"ar-EG","items":[{"description":"W","qty":1,"rate":2.5}])",
         {"\u0662\u066b\u0665\u0660\u0660", "\u0662\u0660\u0662\u0666"}},
    };
    // The expected texts show the currency's decimals as well as the locale's signs: 1234567.891
    // euros are cut to two, yen have none, and 2.5 dinars are written with three, as 2.500 in
    // Arabic digits.
    for (const auto &c : cases) {
        const auto input = test::writeTempFile(
            std::string(R"({"businessName":"Me","clientName":"You","issueDate":"2026-01-05",)") + c.fields + "}",
            ".json");
        const RenderRun run = render(input.string() + " -o " + file("locale.pdf").string());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string text = test::runCommand("pdftotext -raw '" + file("locale.pdf").string() + "' -");
        for (const std::string &expected : c.expected)
            EXPECT_NE(text.find(expected), std::string::npos) << c.fields << ": " << expected << "\n" << text;
    }

    // And reads text as the program does: a run of 40 accents keeps 30.
    std::string accents;
    // An accent here is U+0301, which takes two bytes in UTF-8, so the 40 make 80 bytes.
    for (int i = 0; i < 40; ++i)
        accents += "\u0301";
    const auto input = test::writeTempFile(R"({"businessName":"Me","clientName":"Ka)" + accents +
                                               R"(te","items":[{"description":"W","qty":1,"rate":1}]})",
                                           ".json");
    const RenderRun run = render(input.string() + " -o " + file("marks.pdf").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext -raw '" + file("marks.pdf").string() + "' -");
    // 30 * 2 bytes are 30 accents. Because "te" must follow directly, a text that kept 31 or more
    // would not match.
    EXPECT_NE(text.find("Ka" + accents.substr(0, 30 * 2) + "te"), std::string::npos) << text;
}

// ICU's data is mapped when a document first needs it (a format locale, a
// currency beyond the eight, combining marks), not at every start.
TEST(FennickRender, LoadsIcusDataOnlyForDocumentsThatNeedIt)
{
    // A build linked to the shared libraries loads the data at start whatever the document is, so
    // the question asked here would have no meaning.
    if (test::runCommand("ldd " + std::string(FENNICK_RENDER)).find("libicuuc") != std::string::npos)
        GTEST_SKIP() << "this fennick-render links ICU's shared libraries";
    // The loader names every library it maps.
    const auto loadsIcuData = [](const std::string &arguments) {
        int status = 0;
        // LD_DEBUG=files makes the dynamic loader report on standard error, hence the 2>&1. The
        // tool's own messages land in the same text, which does no harm to the search.
        const std::string trace =
            test::runCommand("LD_DEBUG=files " + std::string(FENNICK_RENDER) + " " + arguments + " 2>&1", &status);
        EXPECT_EQ(status, 0) << trace;
        return trace.find("file=libicudata") != std::string::npos;
    };
    // The negative case needs the positive one below: together they show that the search text does
    // appear when the data is loaded.
    EXPECT_FALSE(loadsIcuData("--sample -o " + quoted(file("sample.pdf"))));
    const auto german =
        test::writeTempFile(R"({"businessName":"Me","clientName":"You","currency":"EUR","formatLocale":"de-DE",)"
                            R"("items":[{"description":"W","qty":1,"rate":1234.5}]})",
                            ".json");
    EXPECT_TRUE(loadsIcuData(quoted(german) + " -o " + quoted(file("german.pdf"))));
    // Seeing the library mapped is not enough; 1234.5 written as 1.234,50 shows that its data was
    // used.
    EXPECT_NE(test::runCommand("pdftotext " + quoted(file("german.pdf")) + " -").find("1.234,50"), std::string::npos);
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
    // With -singlefile, pdftoppm writes one page and adds no page number, so the picture is qr.png
    // exactly as read below.
    test::runCommand("pdftoppm -r 150 -png -singlefile '" + file("qr.pdf").string() + "' '" + file("qr").string() +
                     "'");
    // Binary mode hands over the code's bytes unchanged, which keeps the ë intact. The IBAN has
    // lost its spaces and the amount is 2 * 50. The empty lines are fields without a value: a
    // reader finds fields by line, so they have to stay.
    EXPECT_EQ(test::runCommand("zbarimg --quiet --raw -Sbinary '" + file("qr.png").string() + "' 2>/dev/null"),
              "BCD\n002\n1\nSCT\n\nZoë\nDE89370400440532013000\nEUR100.00\n\n\nRechnung RE-9");
}

TEST(FennickRender, RendersTheSwissQrBillExamplesAndRefusesLetterPaperForThem)
{
    // The title is checked in the language of each example, German and French, and the reference
    // in the grouped form in which it is printed.
    const struct
    {
        const char *name;
        const char *title;
        const char *reference;
    } examples[] = {
        {"swiss-qr-bill", "Zahlteil", "21 00000 00003 13947 14300 09017"},
        {"swiss-qr-bill-scor", "Section paiement", "RF18 5390 0754 7034"},
    };
    for (const auto &e : examples) {
        const fs::path input = fs::path(FENNICK_SOURCE_DIR) / "docs/examples" / (std::string(e.name) + ".json");
        const fs::path out = file(std::string(e.name) + ".pdf");
        const RenderRun run = render(quoted(input) + " -o " + quoted(out));
        ASSERT_EQ(run.status, 0) << e.name << ": " << run.output;
        const std::string text = test::runCommand("pdftotext -enc UTF-8 " + quoted(out) + " -");
        EXPECT_NE(text.find(e.title), std::string::npos) << e.name;
        EXPECT_NE(text.find(e.reference), std::string::npos) << e.name;

        // The example that has just rendered is changed in one member only, so the refusal can
        // come from nothing but the paper size.
        Json letter = *parseJsonText(test::readFileBytes(input));
        letter["pageSize"] = "letter";
        const auto letterInput = test::writeTempFile(toJsonText(letter), ".json");
        const RenderRun refused = render(letterInput.string() + " -o " + quoted(file("letter.pdf")));
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_NE(refused.output.find("The Swiss QR-bill is printed on A4 paper: choose A4. (pageSize)"),
                  std::string::npos)
            << refused.output;
        // A refused document must not leave a file, not even an empty one.
        EXPECT_FALSE(fs::exists(file("letter.pdf")));
    }
}

TEST(FennickRender, BadInputFailsClearlyAndLeavesTheOutputAlone)
{
    const fs::path out = file("kept.pdf");
    test::writeTempFile("", ".pdf");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool runs.
    std::ofstream(out) << "previous";
    const struct
    {
        std::string content;
        int status;
        // Compared together with the input's path and a colon before it, so the message must name
        // the file it is about.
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
                 // 400 line breaks after 30,000 letters. The doubled backslash puts the two
                 // characters \n into the JSON, where a real line break would not be allowed.
                 // These notes pass the checks but cannot be laid out, so the status is 1, not 2.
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
        // The name of the JSON library's exceptions must not reach the user.
        EXPECT_EQ(run.output.find("json.exception"), std::string::npos) << run.output;
        // Checked after each failing run, since the next one uses the same target.
        EXPECT_EQ(test::readFileBytes(out), "previous");
    }
    // The document that gave status 2 above is written once the checks are switched off. This
    // replaces kept.pdf, so it has to come after the loop that expects "previous" in it.
    const auto invalid = test::writeTempFile(R"({"businessName":"Me"})", ".json");
    EXPECT_EQ(render("--no-validate " + invalid.string() + " -o " + out.string()).status, 0);

    EXPECT_EQ(render(file("missing.json").string() + " -o " + out.string()).status, 1);
    // -o does not make missing folders; --out-dir does, as the batch test shows.
    EXPECT_EQ(render("--sample -o " + file("no/such/folder/x.pdf").string()).status, 1);
    // No output named, and then an option the tool does not know: both are errors in the command
    // line, which give 64 and not 1.
    EXPECT_EQ(render("--sample").status, 64);
    EXPECT_EQ(render("--frobnicate --sample -o x.pdf").status, 64);
    // Nothing half-written is left beside the target.
    for (const auto &entry : fs::directory_iterator(test::testHome()))
        EXPECT_EQ(entry.path().filename().string().find(".kept.pdf."), std::string::npos) << entry.path();
}

// Every kind of -o target a script may name: the PDF reaches it, and the
// target is still what it was (a device stays a device, a link a link).
TEST(FennickRender, WritesEachKindOfTargetAsItIs)
{
    const fs::path folder = file("targets");
    fs::create_directories(folder);
    // Each case prepares a target, runs a command and looks at the target afterwards. The cases
    // share one folder, so files they make beside their target need names of their own.
    const struct
    {
        std::string name;
        std::function<void(const fs::path &)> make; // the target before the run
        std::string command;                        // the run, with TARGET in it
        std::function<void(const fs::path &)> check;
    } cases[] = {
        {"regular file, private",
         [](const fs::path &target) {
             std::ofstream(target) << "old";
             ::chmod(target.c_str(), 0600);
         },
         "--sample -o TARGET",
         [](const fs::path &target) {
             EXPECT_TRUE(S_ISREG(statOf(target).st_mode));
             // The old file's private mode must survive the new content; a file made afresh could
             // be readable by others.
             EXPECT_EQ(statOf(target).st_mode & 07777, 0600u);
             EXPECT_TRUE(isPdf(test::readFileBytes(target)));
         }},
        {"new file", [](const fs::path &) {}, "--sample -o TARGET",
         [](const fs::path &target) {
             // The mask can only be read by setting it, so it is set to 0 and put back at once.
             const mode_t mask = ::umask(0);
             ::umask(mask);
             // A new file gets the ordinary mode: with a mask of 022 that is 0644.
             EXPECT_EQ(statOf(target).st_mode & 07777, 0666u & ~mask);
             EXPECT_TRUE(isPdf(test::readFileBytes(target)));
         }},
        {"symbolic link to a file",
         [&](const fs::path &target) {
             std::ofstream(folder / "linked.pdf") << "old";
             ::chmod((folder / "linked.pdf").c_str(), 0640);
             // This link is relative and is resolved from the folder it lies in, not from the
             // tool's working directory. The next case uses an absolute one.
             fs::create_symlink("linked.pdf", target);
         },
         "--sample -o TARGET",
         [&](const fs::path &target) {
             EXPECT_TRUE(fs::is_symlink(target));
             // The mode belongs to the file behind the link, and that file must keep it.
             EXPECT_EQ(statOf(folder / "linked.pdf").st_mode & 07777, 0640u);
             EXPECT_TRUE(isPdf(test::readFileBytes(folder / "linked.pdf")));
         }},
        {"symbolic link to a file still to be made",
         [&](const fs::path &target) { fs::create_symlink(folder / "made-through-link.pdf", target); },
         "--sample -o TARGET",
         [&](const fs::path &target) {
             // The link pointed to nothing before the run. The tool has to make the file it names
             // rather than put a regular file in the link's place.
             EXPECT_TRUE(fs::is_symlink(target));
             EXPECT_TRUE(isPdf(test::readFileBytes(folder / "made-through-link.pdf")));
         }},
        {"FIFO", [](const fs::path &target) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); },
         "--sample -o TARGET & cat TARGET > TARGET.received; wait $!",
         [](const fs::path &target) {
             // Opening a FIFO for writing waits until someone reads, so the tool runs in the
             // background while cat takes the other end. What cat received must be the PDF from
             // header to end marker.
             EXPECT_TRUE(S_ISFIFO(statOf(target).st_mode));
             EXPECT_TRUE(isPdf(test::readFileBytes(target.string() + ".received")));
         }},
        {"character device like /dev/null",
         [](const fs::path &target) {
             // Device 1, 3 is /dev/null on Linux. The test makes a node of its own, so a tool that
             // replaced its target would not damage the real one.
             if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 GTEST_SKIP() << "mknod needs root";
         },
         "--sample -o TARGET",
         [](const fs::path &target) {
             EXPECT_TRUE(S_ISCHR(statOf(target).st_mode));
             // Still a character device is not enough; it must be the same device as before.
             EXPECT_EQ(statOf(target).st_rdev, makedev(1, 3));
         }},
        {"standard output", [](const fs::path &) {}, "--sample -o - > TARGET",
         [](const fs::path &target) { EXPECT_TRUE(isPdf(test::readFileBytes(target))); }},
    };
    int counter = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / ("target-" + std::to_string(++counter));
        c.make(target);
        // GTEST_SKIP returns only from the function it stands in, here the one that makes the
        // target, so the loop has to ask whether it was used.
        if (testing::Test::IsSkipped())
            continue;
        std::string command = c.command;
        // Replaces each TARGET in the command. The path put in must not contain that word itself,
        // or the loop would not end; the names made here are in lower case. TARGET.received
        // becomes 'path'.received, which the shell joins into one word.
        for (std::size_t at; (at = command.find("TARGET")) != std::string::npos;)
            command.replace(at, 6, quoted(target));
        int status = 0;
        // An inner sh runs the whole command, so the 2>&1 outside it covers each part, including a
        // cat or a redirection.
        const std::string output =
            test::runCommand("sh -c \"" + std::string(FENNICK_RENDER) + " " + command + "\" 2>&1", &status);
        EXPECT_EQ(status, 0) << output;
        c.check(target);
    }
    // Nothing half-written is left beside the targets.
    for (const auto &entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(FennickRender, ReadsAsTheProgramDoesAndSaysWhatItLeftOut)
{
    // Too large for a double: read leniently, as the program reads a stored file.
    const auto huge = test::writeTempFile(
        R"({"businessName":"Me","clientName":"You","taxRate":1e400,"items":[{"description":"Work","qty":1,"rate":1e999}]})",
        ".json");
    // A double ends near 1.8e308, so neither 1e400 nor 1e999 fits. The document must still be read
    // and rendered.
    RenderRun run = render(huge.string() + " -o " + file("huge.pdf").string());
    EXPECT_EQ(run.status, 0) << run.output;

    std::string rows;
    for (int i = 1; i <= 200; ++i)
        rows += std::string(i > 1 ? "," : "") + R"({"description":"Row )" + std::to_string(i) + R"(","qty":1})";
    const auto many =
        test::writeTempFile(R"({"businessName":"Me","clientName":"You","items":[)" + rows + "]}", ".json");
    // The limit on rows belongs to reading, not to checking, so the warning has to appear with the
    // checks and without them: 200 rows less 50 read leaves 150.
    for (const std::string flag : {"", "--no-validate "}) {
        run = render(flag + many.string() + " -o " + file("many.pdf").string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("warning: " + many.string() +
                                  ": has 200 item rows; only the first 50 are read, 150 "
                                  "left out"),
                  std::string::npos)
            << run.output;
    }
    const std::string text = test::runCommand("pdftotext -raw " + quoted(file("many.pdf")) + " -");
    // many.pdf comes from the last run, the one without checks. Row 50 is the last one kept.
    EXPECT_NE(text.find("Row 50 "), std::string::npos) << text;
    EXPECT_EQ(text.find("Row 51 "), std::string::npos);

    // The stored-file limit: 8 MiB is read, one byte more is refused.
    std::string padded = valid;
    // The spaces go in before the closing brace, where JSON allows them. Filling up by 8388608
    // less the present size gives exactly 8 * 1024 * 1024 bytes.
    padded.insert(padded.size() - 1, std::string(8388608 - valid.size(), ' '));
    run = render(test::writeTempFile(padded, ".json").string() + " -o " + file("padded.pdf").string());
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 300);
    // One space more, after the opening brace, makes 8388609 bytes of JSON that is still valid, so
    // only the size can be the reason for refusing it.
    padded.insert(1, " ");
    const auto tooLarge = test::writeTempFile(padded, ".json");
    run = render(tooLarge.string() + " -o " + file("padded.pdf").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(tooLarge.string() + ": cannot be read: larger than 8 MiB"), std::string::npos)
        << run.output.substr(0, 300);
    // Standard input has the same limit, although its size is not known beforehand, and the
    // message says where the text came from instead of giving a path.
    run = render("- -o " + file("padded.pdf").string() + " < " + quoted(tooLarge));
    EXPECT_NE(run.output.find("standard input: cannot be read: larger than 8 MiB"), std::string::npos)
        << run.output.substr(0, 300);

    // Errors read as sentences with a place, not as the JSON library's codes.
    const auto broken = test::writeTempFile("{\n  \"clientName\": \"You\",\n}", ".json");
    run = render(broken.string() + " -o " + file("broken.pdf").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.output.find(broken.string() +
                        ": is not JSON: line 3, column 1: unexpected \u201c}\u201d (expected a key in double quotes)"),
        std::string::npos)
        << run.output;
}

TEST(FennickRender, BatchWritesOnePdfPerInputNamedAsTheExportNamesIt)
{
    // Two inputs with the same number A-7, so their PDFs would have the same name.
    const auto first = test::writeTempFile(valid, ".json");
    const auto sameNumber = test::writeTempFile(valid, ".json");
    const auto invalid = test::writeTempFile(R"({"invoiceNumber":"B 9/1","businessName":"Me"})", ".json");
    const auto estimate = test::writeTempFile(
        R"({"documentType":"estimate","invoiceNumber":"Q 12/2025","businessName":"Me","clientName":"You",)"
        R"("items":[{"description":"Work","qty":1}]})",
        ".json");
    // Neither folder exists yet; the tool has to make both.
    const fs::path out = file("batch/out");
    RenderRun run = render(first.string() + " " + invalid.string() + " --sample " + sameNumber.string() + " " +
                           estimate.string() + " --out-dir " + out.string());
    EXPECT_EQ(run.status, 2) << run.output; // the invalid one; the rest are written
    EXPECT_NE(run.output.find(invalid.string() + ": Add the client name. (clientName)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("A-7.pdf is already the name of an earlier input's PDF; written as A-7-2.pdf"),
              std::string::npos)
        << run.output;
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(out)) {
        names.insert(entry.path().filename().string());
        EXPECT_TRUE(isPdf(test::readFileBytes(entry.path()))) << entry.path();
    }
    // The space and the slash in "Q 12/2025" become hyphens, so a number cannot lead into another
    // folder. The second A-7 gets the suffix -2, and the invalid B 9/1 leaves no file.
    EXPECT_EQ(names, (std::set<std::string>{"A-7.pdf", "A-7-2.pdf", "INV-0042.pdf", "Q-12-2025.pdf"}));

    // The worst status wins: an unreadable input (1) over an invalid one (2).
    run = render(invalid.string() + " " + file("missing.json").string() + " " + first.string() + " --out-dir " +
                 out.string());
    // Neither the last status nor the highest number decides: the valid document comes last, and 1
    // wins over 2.
    EXPECT_EQ(run.status, 1) << run.output;
    // -o names one file, so it takes one input.
    EXPECT_EQ(render(first.string() + " " + sameNumber.string() + " -o " + file("x.pdf").string()).status, 64);
}

// The names in --out-dir come from the documents, and the folder may be
// shared: what another user put at such a name is never written through.
TEST(FennickRender, InAnOutputFolderNothingAtANameIsWrittenThrough)
{
    const fs::path out = file("shared/out");
    fs::create_directories(out);
    const fs::path important = file("shared/important.txt");
    std::ofstream(important) << "keep me";
    // The link leads out of the output folder, so a tool that followed it would overwrite
    // important.txt.
    fs::create_symlink(important, out / "INV-0042.pdf"); // the sample's name
    // A FIFO without a reader would also block a tool that simply opened it for writing.
    ASSERT_EQ(::mkfifo((out / "A-7.pdf").c_str(), 0600), 0);
    const auto document = test::writeTempFile(valid, ".json");
    const RenderRun run = render("--sample " + document.string() + " --out-dir " + out.string());
    // The FIFO makes the status 1, but the sample before it is still written.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("A-7.pdf: cannot be written: is not a regular file"), std::string::npos) << run.output;
    EXPECT_EQ(test::readFileBytes(important), "keep me");
    // The link is replaced by a regular file. With -o it would have been followed, because there
    // the user names the target; here the name comes from the document.
    EXPECT_FALSE(fs::is_symlink(out / "INV-0042.pdf"));
    EXPECT_TRUE(isPdf(test::readFileBytes(out / "INV-0042.pdf")));
    EXPECT_TRUE(fs::is_fifo(out / "A-7.pdf"));
}

TEST(FennickRender, CheckSaysOneLinePerDocumentAndWritesNothing)
{
    const auto good = test::writeTempFile(valid, ".json");
    const auto invalid =
        test::writeTempFile(R"({"businessName":"Me","clientName":"You","businessEmail":"me@"})", ".json");
    const auto notJson = test::writeTempFile("{", ".json");
    int status = 0;
    // Only standard output is compared, so a script can rely on one line for each input, in the
    // order of the arguments.
    const std::string lines = test::runCommand(std::string(FENNICK_RENDER) + " --check " + good.string() + " " +
                                                   invalid.string() + " " + notJson.string() + " --sample 2>/dev/null",
                                               &status);
    EXPECT_EQ(
        lines,
        good.string() + ": ok\n" + invalid.string() + ": Check the email address format. (businessEmail)\n" +
            notJson.string() +
            ": is not JSON: line 1, column 2: the text ends too early (expected a key in double quotes)\nsample: ok\n");
    // As in a batch, the unreadable input (1) outweighs the invalid one (2).
    EXPECT_EQ(status, 1);
    EXPECT_EQ(render("--check " + good.string()).status, 0);
    EXPECT_EQ(render("--check " + invalid.string()).status, 2);
    // With the checks switched off, only reading can fail, and this document can be read.
    EXPECT_EQ(render("--check --no-validate " + invalid.string()).status, 0);
    // A check writes nothing, so an output file beside it is an error in the command line.
    EXPECT_EQ(render("--check " + good.string() + " -o " + file("x.pdf").string()).status, 64);
    EXPECT_FALSE(fs::exists(file("x.pdf")));
}

TEST(FennickRender, SourceDateEpochPinsNowAndTodayInAnyTimeZone)
{
    // The document has no dates of its own, so both come from the clock: issued today, due 14 days
    // later.
    const auto undated = test::writeTempFile(valid, ".json");
    const std::string command = std::string(FENNICK_RENDER) + " " + undated.string() + " -o - 2>&1";
    int status = 0;
    // At this second it is already the afternoon of 1 January in Auckland but still 31 December in
    // Honolulu. If the tool used local time, the two PDFs would show different issue dates.
    const std::string auckland =
        test::runCommand("SOURCE_DATE_EPOCH=1767225600 TZ=Pacific/Auckland " + command, &status);
    EXPECT_EQ(status, 0);
    const std::string honolulu = test::runCommand("SOURCE_DATE_EPOCH=1767225600 TZ=Pacific/Honolulu " + command);
    EXPECT_TRUE(auckland == honolulu);
    EXPECT_NE(auckland.find("/CreationDate (D:20260101000000Z)"), std::string::npos);
    // Written out as binary so that pdftotext can read the same bytes that were compared.
    std::ofstream(file("dated.pdf"), std::ios::binary) << auckland;
    const std::string text = test::runCommand("pdftotext -raw " + quoted(file("dated.pdf")) + " -");
    EXPECT_NE(text.find("Issue date Jan 01, 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("Due date Jan 15, 2026"), std::string::npos) << text;

    // The latest second the clock holds is dated as it is; one more would wrap.
    std::ofstream(file("latest.pdf"), std::ios::binary)
        << test::runCommand("SOURCE_DATE_EPOCH=9223372036 " + command, &status);
    // A 64-bit count of nanoseconds ends at 9223372036.85 seconds, so this is the last whole
    // second it can hold.
    EXPECT_EQ(status, 0);
    const std::string latest = test::runCommand("pdftotext -raw " + quoted(file("latest.pdf")) + " -");
    EXPECT_NE(latest.find("Issue date Apr 11, 2262"), std::string::npos) << latest;

    // In turn: no number, a negative one, a fraction, one beyond 64 bits, the first second past
    // the clock's range, and one far beyond it. Each must be refused rather than replaced by
    // another date.
    for (const char *bad : {"soon", "-5", "1.5", "99999999999999999999", "9223372037", "253402300799"}) {
        test::runCommand(std::string("SOURCE_DATE_EPOCH=") + bad + " " + command, &status);
        EXPECT_EQ(status, 64) << bad;
    }
}

// --view: a received e-invoice's page for scripts; the exit status says
// whether the check found problems, standard error which.
TEST(FennickRender, ViewWritesAReceivedInvoicesPageAndSaysWhatTheCheckFound)
{
    // The example lies outside the source folder, in the shared one next to it; the assertion
    // below names the path if it is not there.
    const fs::path example = fs::path(FENNICK_SOURCE_DIR) / "../shared/einvoice/examples/cii/XRechnung-O.xml";
    ASSERT_TRUE(fs::exists(example)) << example;
    RenderRun run = render("--view " + quoted(example) + " -o " + quoted(file("view.pdf")));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = test::runCommand("pdftotext " + quoted(file("view.pdf")) + " -");
    EXPECT_NE(text.find("150377292"), std::string::npos) << text;
    EXPECT_NE(text.find("The check found no errors"), std::string::npos) << text;

    // The total raised by a hundred: stated, not corrected, and reported.
    std::string xml = test::readFileBytes(example);
    const std::string total = "<ram:GrandTotalAmount>";
    const std::size_t at = xml.find(total);
    ASSERT_NE(at, std::string::npos);
    // A 1 is put before the first digit, so 30.00 would become 130.00. The lines stay as they were
    // and no longer add up to the stated total.
    xml.insert(at + total.size(), "1");
    const fs::path changed = file("changed.xml");
    std::ofstream(changed, std::ios::binary) << xml;
    run = render("--view " + quoted(changed) + " -o " + quoted(file("changed.pdf")));
    // Status 2 does not keep the page from being written here, unlike a document that fails its
    // checks when rendered: the page shows what the check found.
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("BR-CO-15: The total does not match the lines:"), std::string::npos) << run.output;
    EXPECT_NE(test::runCommand("pdftotext " + quoted(file("changed.pdf")) + " -").find("The check found"),
              std::string::npos);

    // Well-formed XML of another kind, so the refusal is about the content and not about the
    // syntax. It gives 1 and leaves no file.
    std::ofstream(file("page.xml")) << "<html/>";
    run = render("--view " + quoted(file("page.xml")) + " -o " + quoted(file("none.pdf")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("This XML file is not an e-invoice"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(file("none.pdf")));
    // Like the other modes that write a PDF, --view has to be told where to put it.
    EXPECT_EQ(render("--view " + quoted(example)).status, 64);
}
