#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fennick {

// What one fennick-render call was asked to do, from its arguments.
struct RenderOptions
{
    struct Input
    {
        std::string path; // as given; "-" is standard input
        bool sample = false;
    };
    std::vector<Input> inputs;
    std::optional<std::string> output;    // -o: one input, one target ("-" is standard output)
    std::optional<std::string> outDir;    // --out-dir: a PDF per input, named as the export names it
    std::optional<std::string> ciiOutput; // --cii or --xrechnung: the input's e-invoice XML, beside -o or alone
    bool xrechnung = false;               // the XML is an XRechnung (--xrechnung)
    bool ubl = false;                     // the XML is UBL (--ubl): Peppol BIS, or XRechnung in UBL
    bool validate = true;
    bool check = false;                        // validate and compose, write nothing, one line per document
    std::optional<std::string> verifyRegister; // --verify: a register file's issued bytes against their hashes
    std::optional<std::string> registerCsv;    // --register-csv: a register file's documents as CSV
    std::optional<std::string> dueRegister;    // --due: a register file's due repeats made drafts, into --out-dir
    std::optional<std::string> view;           // --view: a received e-invoice's page, to -o
    bool help = false;
    bool version = false;
};

// Bad usage: what was wrong, for the line before the usage text.
struct UsageError
{
    std::string message;
};

std::variant<RenderOptions, UsageError> parseRenderOptions(int argc, const char *const *argv);

extern const char *const renderUsage;

} // namespace fennick
