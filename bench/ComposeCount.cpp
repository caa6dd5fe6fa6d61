// Composes one document a given number of times and exits, for counting
// instructions under callgrind: bench/compose-instructions.sh runs it once
// with one composition and once with eleven, so that the difference is what
// ten compositions cost, without the process around them.
//
// Usage: compose_count ROWS LANGUAGE first|cold|edit COUNT [preview]
//   LANGUAGE: en (the program's default page), de (de-DE formats) or
//   ar (ar-EG formats, right to left).
//   first: every composition as the first of a process (the composition
//   caches and the loaded fonts cleared); cold: as a document composed for
//   the first time in a running program (the composition caches cleared,
//   the fonts loaded); edit: one more letter typed each time.
// With COMPOSE_COUNT_ONE_THREAD set, font programs are made on this thread
// too, so that a profile puts their cost under the composition.
#include "BenchDocuments.h"
#include "core/HeapReuse.h"
#include "pdf/IdleHelpers.h"
#include "pdf/PdfComposer.h"
#include "pdf/WriterMemo.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace fennick;

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: compose_count ROWS en|de|ar first|cold|edit COUNT [preview]\n");
        return 2;
    }
    InvoiceDocument doc = bench::inLanguage(bench::document(std::atoi(argv[1])), argv[2]);
    const bool first = std::string_view(argv[3]) == "first";
    const bool cold = first || std::string_view(argv[3]) == "cold";
    const int count = std::atoi(argv[4]);
    const ComposePurpose purpose =
        argc > 5 && std::string_view(argv[5]) == "preview" ? ComposePurpose::preview : ComposePurpose::exportFile;
    reuseFreedHeap(); // as the program does
    if (std::getenv("COMPOSE_COUNT_ONE_THREAD"))
        IdleHelpers::setEnabled(false);
    const auto fonts = FontSet::fromFolder(FENNICK_FONT_DIR);
    if (!fonts) {
        std::fprintf(stderr, "compose_count: no fonts in %s\n", FENNICK_FONT_DIR);
        return 1;
    }
    // The same typing as composer_bench: one more letter of the client name,
    // from letters the page already uses.
    const std::string client = doc.clientName;
    std::string typed;
    std::size_t bytes = 0;
    WriterMemo memo;
    for (int i = 0; i < count; ++i) {
        if (cold) {
            clearCompositionCaches();
            if (first)
                clearLoadedFonts();
        } else if (i > 0) {
            typed += bench::typedLetters[typed.size() % bench::typedLetters.size()];
            doc.clientName = client + " " + typed;
        }
        // Typing composes on from the composition before; a cold one afresh.
        bytes += compose(doc, *fonts, Clock::system(), purpose, cold ? nullptr : &memo).size();
    }
    return bytes > 0 ? 0 : 1;
}
