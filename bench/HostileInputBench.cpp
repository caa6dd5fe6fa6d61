// What hostile stored documents and picked logo files cost: reading a stored
// document and composing it cold (every cache empty), as the preview does at
// start; the logo intake's normalisation of each hostile file; and the peak
// memory of a fennick-render process given each document. Also hostile
// received e-invoices: reading and checking each, and the peak memory of
// `fennick-render --view` given it.
#include "HostileImages.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "editor/LogoNormalizer.h"
#include "pdf/ComposeError.h"
#include "pdf/PdfComposer.h"
#include "pdf/ReceivedFile.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace fennick;
namespace hostile = fennick::test::hostile;

namespace {
const FontSet &fonts()
{
    static const FontSet set = *FontSet::fromFolder(FENNICK_FONT_DIR);
    return set;
}

// The stored text of the sample with one field replaced.
std::string storedWith(const std::function<void(InvoiceDocument &)> &change)
{
    // Starting from the sample leaves the replaced field as the only difference between the
    // documents. It is serialised without normalisedCopy in between, so the reader under test
    // meets the value as it was set.
    InvoiceDocument doc = sampleDocument(Clock::system());
    change(doc);
    return toJsonText(documentToJson(doc));
}

// The table of stored documents, built on the first call and kept. A benchmark argument is a
// position in it, so the DenseRange(0, 12) registrations must grow with it, and a new entry in the
// middle shifts the numbers of those after it.
const std::vector<std::pair<std::string, std::string>> &documents()
{
    // Names give the size or the feature under load: "a\n" 16,000 times is 32,000 characters, and
    // the 12 bytes of "lorem ipsum " 690,000 times are about 8.3 MB. The plain sample comes first
    // as the figure to compare the others with.
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"sample", storedWith([](InvoiceDocument &) {})},
        {"marks_70k_after_a",
         storedWith([](InvoiceDocument &d) { d.businessName = "a" + hostile::repeated("\u0301", 70000); })},
        {"marks_1M", storedWith([](InvoiceDocument &d) { d.notes = "a" + hostile::repeated("\u0301", 1'000'000); })},
        {"bidi_embedding_10k", storedWith([](InvoiceDocument &d) {
             // Opens 10,000 right-to-left embeddings around one letter and closes as many, so the
             // nesting is balanced but far deeper than the 125 levels the Unicode bidirectional
             // algorithm allows.
             d.notes = hostile::repeated("\u202B", 10000) + "x" + hostile::repeated("\u202C", 10000);
         })},
        {"zwj_chain_5k",
         storedWith([](InvoiceDocument &d) { d.notes = "\U0001F468" + hostile::repeated("\u200D\U0001F468", 5000); })},
        {"text_at_budget_32k", storedWith([](InvoiceDocument &d) { d.notes = hostile::repeated("a\n", 16000); })},
        {"text_8MB", storedWith([](InvoiceDocument &d) { d.notes = hostile::repeated("lorem ipsum ", 690000); })},
        {"png_text_1.9GB",
         storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::pngTextClaiming2GbBeforeData()); })},
        {"png_iccp_4GB",
         storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::pngProfileClaiming4Gb()); })},
        {"png_iccp_inflating_64MB",
         storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::pngProfileInflatingTo64Mb()); })},
        {"png_1024x1024", storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::png(1024, 1024)); })},
        {"png_4000x4000", storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::png(4000, 4000)); })},
        {"jpeg_65500x65500",
         storedWith([](InvoiceDocument &d) { d.logo = encodeBase64(hostile::jpegClaiming100kBy100k()); })},
    };
    return all;
}

// Reading the stored text, as the restore does at start: JSON parse and the
// lenient read (the stream-safe filter included).
void readStored(benchmark::State &state)
{
    // Looked up before the loop, so building the table on the first call is not timed. The parse
    // result is dereferenced unchecked, which relies on the text having been written by
    // toJsonText.
    const auto &[name, text] = documents()[std::size_t(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(documentFromJson(*parseJsonText(text), Clock::system()));
}

// Composing what was read, every cache empty, as the first preview does.
void composeCold(benchmark::State &state)
{
    const auto &[name, text] = documents()[std::size_t(state.range(0))];
    state.SetLabel(name);
    // Read and normalised once, outside the loop: the time is that of composing alone, while
    // readStored has the time of reading.
    const InvoiceDocument doc =
        normalisedCopy(documentFromJson(*parseJsonText(text), Clock::system()), Clock::system());
    for (auto _ : state) {
        state.PauseTiming();
        // Both are cleared for every iteration, with the clock stopped; otherwise the second
        // iteration would find what the first one cached.
        clearCompositionCaches();
        clearLoadedFonts();
        state.ResumeTiming();
        // A refusal is a valid outcome for these documents, and the time taken to reach it is
        // counted like that of a finished page. Other exceptions are not caught.
        try {
            benchmark::DoNotOptimize(compose(doc, fonts()));
        } catch (const ComposeError &) {
        }
    }
}

// Through /usr/bin/time: a child spawned by this process would report this
// process's own peak (the memory it held when it was spawned) as its own.
void renderProcessPeakMemory(benchmark::State &state)
{
    const auto &[name, text] = documents()[std::size_t(state.range(0))];
    state.SetLabel(name);
    const std::string input = "/tmp/fennick-bench-hostile.json";
    const std::string report = "/tmp/fennick-bench-hostile.rss";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the child process opens it.
    std::ofstream(input) << text;
    long peakKiB = 0;
    for (auto _ : state) {
        pid_t pid;
        // The first -o belongs to time and names its report; the second belongs to fennick-render
        // and throws the PDF away. %M makes time report the peak resident size in KiB. The closing
        // nullptr ends the list for posix_spawn.
        const char *argv[] = {"/usr/bin/time", "-f",          "%M", "-o",        report.c_str(), FENNICK_RENDER,
                              "--no-validate", input.c_str(), "-o", "/dev/null", nullptr};
        posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ);
        int status = 0;
        // The report may be read only after this wait, as time writes it once its command has
        // ended.
        waitpid(pid, &status, 0);
        // The last line is the figure ("Command exited with non-zero status 1" may come first).
        long kib = 0;
        std::ifstream lines(report);
        // Each line overwrites the figure before it, and atol gives 0 for text: "Command
        // exited..." sets 0, then "51200" sets 51200, which is 50 MiB in the counter.
        for (std::string line; std::getline(lines, line);)
            kib = std::atol(line.c_str());
        // A non-zero exit status is accepted, because a document that is refused has a peak worth
        // reporting too; a figure of 0 means that none was read.
        if (!WIFEXITED(status) || kib == 0)
            state.SkipWithError("fennick-render crashed");
        peakKiB = std::max(peakKiB, kib);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

const std::vector<std::pair<std::string, QByteArray>> &logoFiles()
{
    // The length is passed along because these files are binary: a zero byte would end the copy
    // early if only the pointer were given.
    const auto bytes = [](const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); };
    static const std::vector<std::pair<std::string, QByteArray>> all = {
        {"png_text_1.9GB_after_data", bytes(hostile::pngTextClaiming2GbAfterData())},
        {"png_iccp_4GB", bytes(hostile::pngProfileClaiming4Gb())},
        {"png_iccp_inflating_64MB", bytes(hostile::pngProfileInflatingTo64Mb())},
        {"png_5000x5000", bytes(hostile::png(5000, 5000))},
        {"jpeg_65500x65500", bytes(hostile::jpegClaiming100kBy100k())},
        {"png_2000x2", bytes(hostile::png(2000, 2))},
    };
    return all;
}

// Received files by position, 0 to 6, which the DenseRange(0, 6) registrations below must match.
// The table stays in memory for the rest of the run, its 100 MB entry included.
const std::vector<std::pair<std::string, std::string>> &receivedFiles()
{
    // Reads the bytes unchanged, white space included. A file that can't be opened gives an empty
    // string and no error, so a wrong examples folder shows up only as an oddly quick first case.
    const auto fileBytes = [](const char *path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" +
                  hostile::repeated("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
    laughs += "]><lolz>&lol9;</lolz>";
    // The cases differ in what they strain: an external entity naming a local file, 100,000
    // elements opened and none closed, one text node of 19 MiB, 100 MiB that are not XML, and a
    // PDF whose attachment inflates to 1 GiB (1 << 30).
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"largest_official_example", fileBytes(FENNICK_EINVOICE_EXAMPLES "/cii/huf_example_cii.xml")},
        {"xxe_file", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
        {"billion_laughs", laughs},
        {"nesting_100k", hostile::repeated("<a>", 100000)},
        {"text_node_19MB", "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"><Note>" +
                               std::string(19 * 1024 * 1024, 'x') + "</Note></Invoice>"},
        {"bytes_100MB", std::string(100 * 1024 * 1024, '<')},
        {"pdf_bomb_1GB", hostile::pdfWithInflatingAttachment(std::size_t(1) << 30)},
    };
    return all;
}

// Reading and checking, as "Open file…" does on its worker once the bytes are in.
void readReceived(benchmark::State &state)
{
    const auto &[name, bytes] = receivedFiles()[std::size_t(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(readReceivedFile(bytes));
}

// fennick-render --view: the file read from disk, refused or composed.
void viewProcessPeakMemory(benchmark::State &state)
{
    const auto &[name, bytes] = receivedFiles()[std::size_t(state.range(0))];
    state.SetLabel(name);
    const std::string input = "/tmp/fennick-bench-received";
    const std::string report = "/tmp/fennick-bench-received.rss";
    // Written in binary, since the entries include a PDF, and closed by the end of the statement,
    // before the child reads it.
    std::ofstream(input, std::ios::binary) << bytes;
    long peakKiB = 0;
    for (auto _ : state) {
        pid_t pid;
        // Measured through time as in renderProcessPeakMemory, which matters more here: this
        // process holds the whole table of received files, and its own peak would hide the
        // child's.
        const char *argv[] = {"/usr/bin/time", "-f",          "%M", "-o",        report.c_str(), FENNICK_RENDER,
                              "--view",        input.c_str(), "-o", "/dev/null", nullptr};
        posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ);
        int status = 0;
        waitpid(pid, &status, 0);
        long kib = 0;
        std::ifstream lines(report);
        for (std::string line; std::getline(lines, line);)
            kib = std::atol(line.c_str());
        if (!WIFEXITED(status) || kib == 0)
            state.SkipWithError("fennick-render crashed");
        peakKiB = std::max(peakKiB, kib);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

void normalizeHostileLogo(benchmark::State &state)
{
    const auto &[name, file] = logoFiles()[std::size_t(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizeLogoImage(file));
    // The system keeps this peak for the life of the process and never lowers it, so a file's
    // figure is at least that of the files before it. Run one case alone, with a filter, to see
    // its own.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_MiB"] = double(usage.ru_maxrss) / 1024;
}
} // namespace

// DenseRange includes both ends: 0 to 12 makes thirteen runs, one for each entry of documents().
BENCHMARK(readStored)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(composeCold)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
// One iteration is one child process, enough for a peak.
BENCHMARK(renderProcessPeakMemory)->DenseRange(0, 12)->Iterations(1)->Unit(benchmark::kMillisecond);
// Six logo files, 0 to 5; a position past the end would index outside the table.
BENCHMARK(normalizeHostileLogo)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(readReceived)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(viewProcessPeakMemory)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
