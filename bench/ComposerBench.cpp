// Composition time per document, single-threaded: first (the first
// composition of a run, every cache empty, no font parsed, the fallback index
// and files unread), cold (a document new to a running program: the
// composition caches empty, the fonts loaded) and after a one-character edit
// (caches warm, one paragraph new), for Latin text and for a client name in
// three scripts Public Sans lacks. Also the peak memory of a fennick-render
// process.
#include "BenchDocuments.h"
#include "core/EpcQrPayload.h"
#include "core/HeapReuse.h"
#include "pdf/CiiWriter.h"
#include "pdf/Deflate.h"
#include "pdf/PdfComposer.h"
#include "pdf/QrCode.h"
#include "pdf/SrgbProfile.h"
#include "pdf/WriterMemo.h"

#include <array>
#include <benchmark/benchmark.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace fennick;

namespace {
const FontSet &fonts()
{
    static const FontSet set = *FontSet::fromFolder(FENNICK_FONT_DIR);
    return set;
}

using bench::document;

// The sample in euros with an IBAN: the bank transfer block and its QR code,
// which is encoded anew by every composition.
InvoiceDocument withPaymentCode(InvoiceDocument doc)
{
    doc.currency = "EUR";
    doc.iban = "DE89370400440532013000";
    doc.bic = "COBADEFFXXX";
    return normalisedCopy(doc, Clock::system());
}

// range(4): 0 English, 1 German, 2 Arabic.
InvoiceDocument inLanguage(InvoiceDocument doc, std::int64_t language)
{
    return bench::inLanguage(std::move(doc), language == 1 ? "de" : language == 2 ? "ar" : "en");
}

// range(3): 0 composes an exported file, 1 a preview (page contents not
// compressed), as the workspace does after a pause in typing.
ComposePurpose purpose(const benchmark::State &state)
{
    return state.range(3) ? ComposePurpose::preview : ComposePurpose::exportFile;
}

// As a process starts: nothing composed, no font loaded.
void clearEverything()
{
    clearCompositionCaches();
    clearLoadedFonts();
}

void composeFresh(benchmark::State &state, void (*clear)())
{
    InvoiceDocument doc = document(int(state.range(0)), state.range(1) > 1);
    if (state.range(2))
        doc = withPaymentCode(doc);
    doc = inLanguage(doc, state.range(4));
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(compose(doc, fonts(), Clock::system(), purpose(state)));
    }
}

void composeFirst(benchmark::State &state)
{
    composeFresh(state, clearEverything);
}

void composeCold(benchmark::State &state)
{
    composeFresh(state, clearCompositionCaches);
}

void composeAfterEdit(benchmark::State &state)
{
    InvoiceDocument doc = document(int(state.range(0)), state.range(1) > 1);
    if (state.range(2))
        doc = withPaymentCode(doc);
    doc = inLanguage(doc, state.range(4));
    const std::string client = doc.clientName;
    WriterMemo memo; // the workspace's, across keystrokes
    compose(doc, fonts(), Clock::system(), purpose(state), &memo);
    // Each iteration gives the client a name not composed before (a
    // keystroke never brings back a text the caches hold), from letters
    // already used.
    std::uint64_t edit = 0;
    for (auto _ : state) {
        doc.clientName = client + " " + bench::lettersFor(++edit);
        benchmark::DoNotOptimize(compose(doc, fonts(), Clock::system(), purpose(state), &memo));
    }
}

// The sample as an e-invoice: the same page plus the CII XML, the XMP, the
// output intent and the embedded file. The sRGB profile is compressed once
// per run; composeSrgbProfile measures that once-only cost.
void composeEInvoiceCold(benchmark::State &state)
{
    InvoiceDocument doc = document(int(state.range(0)));
    doc.eInvoice = true;
    doc.businessCountry = "US";
    doc.businessVatId = "US842190042";
    doc.clientCountry = "US";
    for (auto _ : state) {
        state.PauseTiming();
        clearEverything();
        state.ResumeTiming();
        benchmark::DoNotOptimize(compose(doc, fonts()));
    }
}

void compressSrgbProfile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(deflateBytes(srgbProfile(), 9));
}

void writeCiiXml(benchmark::State &state)
{
    InvoiceDocument doc = document(int(state.range(0)));
    doc.eInvoice = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeCii(doc));
}

// The sample with a client name in three scripts outside Public Sans: Arabic
// (right to left, joined), Chinese (a CFF face in a collection) and an emoji.
const std::string scriptsName = "\u0634\u0631\u0643\u0629 \u0627\u0644\u0623\u0645\u0644 "
                                "\u5317\u4eac\u79d1\u6280\u6709\u9650\u516c\u53f8 Zo\u00eb \U0001F680";

void composeScriptsCold(benchmark::State &state)
{
    InvoiceDocument doc = document(3);
    doc.clientName = scriptsName;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearEverything();
        state.ResumeTiming();
        const std::string pdf = compose(doc, fonts());
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pdf_KiB"] = double(bytes) / 1024;
}

void composeScriptsAfterEdit(benchmark::State &state)
{
    InvoiceDocument doc = document(3);
    compose(doc, fonts());
    // One more character of the name per iteration, each already drawn once.
    const std::u32string letters = U"\u0634\u0631\u0643\u0629\u5317\u4eac";
    std::u32string typed;
    doc.clientName = scriptsName;
    compose(doc, fonts());
    for (auto _ : state) {
        typed += letters[typed.size() % letters.size()];
        if (typed.size() > 40)
            typed.clear();
        std::string name = scriptsName;
        for (char32_t c : typed) {
            // UTF-8 of the BMP letters above.
            if (c < 0x800) {
                name += char(0xC0 | (c >> 6));
                name += char(0x80 | (c & 0x3F));
            } else {
                name += char(0xE0 | (c >> 12));
                name += char(0x80 | ((c >> 6) & 0x3F));
                name += char(0x80 | (c & 0x3F));
            }
        }
        doc.clientName = name;
        benchmark::DoNotOptimize(compose(doc, fonts()));
    }
}

// Encoding the sample's payment code and merging its modules into rectangles.
void encodePaymentCode(benchmark::State &state)
{
    const std::string payload = *EpcQrPayload::forDocument(withPaymentCode(document(3)));
    for (auto _ : state) {
        const QrCode code = QrCode::encode(payload);
        benchmark::DoNotOptimize(code.darkRectangles());
    }
}

// Resident memory after typing into a long note, a composition per edit: what
// the composer keeps of the edits before must stay bounded.
void editLongNote(benchmark::State &state)
{
    const auto residentKiB = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        }
        return 0l;
    };
    InvoiceDocument doc = document(3);
    const std::string note(2000, 'x');
    const long before = residentKiB();
    for (auto _ : state) {
        for (int edit = 0; edit < state.range(0); ++edit) {
            doc.notes = std::to_string(edit) + note;
            benchmark::DoNotOptimize(compose(doc, fonts(), Clock::system(), ComposePurpose::preview));
        }
    }
    state.counters["grown_MiB"] = double(residentKiB() - before) / 1024;
}

// Peak resident memory of one fennick-render run on the many-row document.
void renderProcessPeakMemory(benchmark::State &state)
{
    const std::string input = "/tmp/fennick-bench-rows.json";
    const std::string output = "/tmp/fennick-bench-rows.pdf";
    std::ofstream(input) << toJsonText(documentToJson(document(int(state.range(0)))));
    long peakKiB = 0;
    for (auto _ : state) {
        pid_t pid;
        const char *argv[] = {FENNICK_RENDER, input.c_str(), "-o", output.c_str(), nullptr};
        posix_spawn(&pid, FENNICK_RENDER, nullptr, nullptr, const_cast<char **>(argv), environ);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("fennick-render failed");
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

// Arguments: rows, tax rates, 1 for the payment QR code, 1 for a preview, the page language (0 English,
// 1 German, 2 Arabic).
void compositionCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"rows", "rates", "qr", "preview", "language"})
        ->Args({3, 1, 0, 0, 0})
        ->Args({50, 1, 0, 0, 0})
        ->Args({50, 3, 0, 0, 0})
        ->Args({3, 1, 1, 0, 0})
        ->Args({3, 1, 0, 1, 0})
        ->Args({50, 1, 0, 1, 0})
        ->Args({3, 1, 0, 0, 1})
        ->Args({3, 1, 0, 0, 2})
        ->Args({3, 1, 0, 1, 1})
        ->Args({3, 1, 0, 1, 2})
        ->Args({50, 1, 0, 0, 1})
        ->Args({50, 1, 0, 0, 2})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}
} // namespace

BENCHMARK(composeFirst)->Apply(compositionCases);
BENCHMARK(composeCold)->Apply(compositionCases);
BENCHMARK(composeAfterEdit)->Apply(compositionCases);
BENCHMARK(encodePaymentCode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(composeEInvoiceCold)
    ->Arg(3)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(compressSrgbProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(writeCiiXml)->Arg(3)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(composeScriptsCold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(composeScriptsAfterEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(editLongNote)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(renderProcessPeakMemory)->Arg(50)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    reuseFreedHeap(); // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
