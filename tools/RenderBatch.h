#pragma once

#include "RenderOptions.h"
#include "core/Clock.h"
#include "pdf/FontSet.h"

#include <string>
#include <vector>

namespace fennick {

// What became of one input: its exit status (0, 1 or 2), the warnings and
// the error for standard error, and for --check its one line.
struct RenderOutcome
{
    int status = 0;
    std::vector<std::string> warnings;
    std::string error;
    std::string checkLine;
};

// The worse of two exit statuses: a failure (1) over an invalid document
// (2) over success (0).
int worseStatus(int a, int b);

// Renders (or checks) every input of one call, in parallel on all cores,
// and reports each input's outcome in input order as soon as it and all
// before it are done.
class RenderBatch
{
public:
    RenderBatch(const RenderOptions &options, const FontSet &fonts, const Clock &clock)
        : m_options(options), m_fonts(fonts), m_clock(clock)
    {}

    // The worst exit status of the inputs.
    int run();

private:
    const RenderOptions &m_options;
    const FontSet &m_fonts;
    const Clock &m_clock;
};

} // namespace fennick
