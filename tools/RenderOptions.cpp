/*
 * Holds the usage text and turns the command line into a RenderOptions, or into a UsageError for
 * the first problem met. Parsing has two stages: a loop stores each argument without regard to
 * most of the others, then a series of checks decides whether the combination makes sense. The
 * checks go mode by mode, first the register commands, then --view, then ordinary rendering, and a
 * mode that is complete returns at once so that later rules do not apply to it. RenderBatch relies
 * on the result: it reads the output options without testing for contradictions.
 */
#include "RenderOptions.h"

#include <algorithm>

namespace fennick {

// A raw string, so line breaks and column alignment appear exactly as typed. Limits such as the 50
// item rows are written out here and do not follow the constants in the code, so a change to
// either has to be made in both.
const char *const renderUsage = R"(Usage: fennick-render INPUT.json -o OUTPUT.pdf [--cii OUTPUT.xml] [--no-validate]
       fennick-render INPUT.json --cii OUTPUT.xml [--no-validate]
       fennick-render INPUT.json --xrechnung OUTPUT.xml [-o OUTPUT.pdf]
       fennick-render INPUT.json --ubl OUTPUT.xml [-o OUTPUT.pdf]
       fennick-render INPUT.json... --out-dir FOLDER [--no-validate]
       fennick-render --check INPUT.json... [--no-validate]
       fennick-render --sample (-o OUTPUT.pdf | --out-dir FOLDER | --check)
       fennick-render --verify REGISTER.sqlite
       fennick-render --register-csv REGISTER.sqlite [-o OUTPUT.csv]
       fennick-render --due REGISTER.sqlite --out-dir FOLDER
       fennick-render --view E-INVOICE -o OUTPUT.pdf

Composes invoices and estimates into PDFs, exactly as Fennick exports them.

  INPUT.json       a document in Fennick's stored JSON form (the draft file, or
                   the "data" of a saved entry); "-" reads standard input.
                   Inputs over 8 MiB are refused, as Fennick refuses stored
                   files that large. Values are read as Fennick reads them:
                   missing, mistyped or out-of-range values (a number too large
                   to hold, such as 1e400) take their defaults; only text that
                   is not JSON, is not an object, or nests deeper than 64
                   levels is an error. Of the item rows, the first 50 are read;
                   a warning says when more were left out.
  -o OUTPUT.pdf    where to write the PDF; "-" writes to standard output. A
                   regular file is replaced only once the whole PDF is written,
                   keeping its permissions; a symbolic link's target is
                   replaced that way; a FIFO or device is written directly.
  --out-dir FOLDER one PDF per input in FOLDER (made when missing), named as
                   Fennick's export names it (INV-0042.pdf); inputs are
                   composed in parallel on all cores. When two documents would
                   get the same name, the later input's PDF is named with -2,
                   -3 added (a warning says so). Nothing at a name in FOLDER
                   is written through: a symbolic link there is replaced
                   itself, a FIFO or device is refused.
  --cii OUTPUT.xml also (or only) write the invoice as EN 16931 XML in the CII
                   syntax: the file a PDF e-invoice embeds as factur-x.xml
                   (an XRechnung when that is the document's profile).
                   The document is checked as an e-invoice whatever its
                   switch says (an estimate is refused); "-" writes to
                   standard output. Takes one input.
  --xrechnung OUTPUT.xml
                   the same as --cii, as an XRechnung 3.0 (CII) for German
                   public buyers, whatever the document's profile says; it
                   also needs a buyer reference (Leitweg-ID), your phone and
                   e-mail, the client's e-mail and postcode, and an IBAN. With
                   -o, the PDF is the page alone (XRechnung is XML alone).
  --ubl OUTPUT.xml the same as --cii, in the UBL 2.1 syntax: a Peppol BIS
                   Billing 3.0 invoice or credit note (XRechnung 3.0 in UBL
                   when that is the document's profile). Peppol delivers to
                   electronic addresses: the parties' endpoints, else their
                   e-mails. With -o, the PDF is the page alone.
  --check          read, validate and compose each input but write nothing:
                   one line per document on standard output, "NAME: ok" or
                   "NAME: " and what is wrong (the message Fennick would show).
  --sample         the built-in sample invoice, as one more input
  --verify REGISTER.sqlite
                   for every issued document of a register file (Fennick's
                   register.sqlite, or a copy of it from a backup), whether
                   the stored PDF and e-invoice XML still match their SHA-256,
                   one line each, and whether its stored inputs composed again
                   with the clock of its issue give the same bytes. Exit
                   status 2 when a hash does not match. The file is only read.
  --register-csv REGISTER.sqlite
                   every document of a register file as CSV (RFC 4180, UTF-8,
                   a header row), newest first, to -o or standard output.
  --due REGISTER.sqlite
                   what Fennick does at start-up, for a scheduled job: every
                   repeat of a recurring invoice that has fallen due by today
                   and was not prepared yet becomes a draft in the register
                   (never issued or sent), and its stored JSON is written to
                   the --out-dir FOLDER, named by its number (INV-0043.json).
                   One line per draft; a repeat is prepared once, however often
                   this runs.
  --view E-INVOICE a received e-invoice (CII or UBL XML, or a PDF with
                   factur-x.xml, zugferd-invoice.xml or xrechnung.xml
                   attached; "-" reads standard input) as Fennick shows it:
                   a page of its own with the check's result, written to -o.
                   Exits 0 when the check finds nothing, 2 when it finds
                   problems (the page says which), 1 when the file cannot be
                   read as an e-invoice (standard error says why).
  --no-validate    skip the checks an export makes (business and client names,
                   e-mail addresses, dates, at least one item, IBAN and BIC)
                   for ordinary PDFs. An e-invoice (the document's switch,
                   --cii, --xrechnung, --ubl) is always checked, and not written when
                   a check fails: the e-invoice rules reject what they skip.
  -h, --help       show this text
  --version        show the version

Exit status: 0 on success, 2 when a document fails validation, 1 when an input
cannot be read or a PDF cannot be made or written, 64 on bad usage. With
several inputs, the worst of them: 1 over 2 over 0.

Environment:
  SOURCE_DATE_EPOCH  seconds since 1970-01-01 UTC: when set, this moment is
                     "now" for the PDF's creation date and its UTC date is
                     "today" for dates a document leaves out, so the same input
                     gives the same bytes on any machine. At most 9223372036
                     (April 2262, the clock's last second); more is refused.
  FENNICK_FONT_DIR   the folder of the four Public Sans files; else the fonts
                     installed beside the program, else those of the build.
)";

// Options may come in any order before, between or after the inputs, because combinations are
// judged only once the loop is done. Nothing is opened or read here; whether files exist shows
// later.
std::variant<RenderOptions, UsageError> parseRenderOptions(int argc, const char *const *argv)
{
    RenderOptions options;
    // Starts at 1 to pass over the program's name. Options that take a value advance i themselves,
    // so the value is not read again as an argument.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns at once, skipping the remaining arguments and the combination checks. "--help
        // --bogus" therefore shows the help, but "--bogus --help" fails at the unknown option.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return options;
        } else if (arg == "--version") {
            options.version = true;
            return options;
        } else if (arg == "--sample") {
            // The sample takes its place among the inputs in the order given, marked by the flag
            // rather than by a path, so "--sample a.json" reports the sample first.
            options.inputs.push_back({"", true});
        } else if (arg == "--no-validate") {
            options.validate = false;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "-o" || arg == "--output" || arg == "--out-dir") {
            // The next argument is taken as the value whatever it looks like. That lets "-o -"
            // mean standard output, and also makes "-o --check" name a file called "--check".
            if (++i == argc)
                return UsageError{arg + " needs a " + (arg == "--out-dir" ? "folder" : "file") + " name"};
            // A reference to the field the option fills, so one test catches repeats for both.
            // "-o" and "--output" fill the same field, and "-o a.pdf --output b.pdf" is refused as
            // given twice.
            auto &target = arg == "--out-dir" ? options.outDir : options.output;
            if (target)
                return UsageError{arg + " is given twice"};
            target = argv[i];
        } else if (arg == "--verify" || arg == "--register-csv" || arg == "--due") {
            if (++i == argc)
                return UsageError{arg + " needs a register file"};
            // Each register command has its own field, so this test finds only a repeat of the
            // same one; two different commands together are left to the checks after the loop.
            auto &target = arg == "--verify" ? options.verifyRegister
                           : arg == "--due"  ? options.dueRegister
                                             : options.registerCsv;
            if (target)
                return UsageError{arg + " is given twice"};
            target = argv[i];
        } else if (arg == "--view") {
            if (++i == argc)
                return UsageError{"--view needs an e-invoice file"};
            if (options.view)
                return UsageError{"--view is given twice"};
            options.view = argv[i];
        } else if (arg == "--cii" || arg == "--xrechnung" || arg == "--ubl") {
            if (++i == argc)
                return UsageError{arg + " needs a file name"};
            // The three XML options share one target, and the two flags tell which came first.
            // After "--ubl a.xml", a second "--ubl" matches both flags and counts as given twice;
            // after "--cii a.xml", "--ubl" differs in the second flag and gets the message about
            // exclusion.
            if (options.ciiOutput)
                return UsageError{options.xrechnung == (arg == "--xrechnung") && options.ubl == (arg == "--ubl")
                                      ? arg + " is given twice"
                                      : "--cii, --xrechnung and --ubl exclude each other"};
            options.ciiOutput = argv[i];
            // Both flags false stands for plain --cii, so there is no third flag.
            options.xrechnung = arg == "--xrechnung";
            options.ubl = arg == "--ubl";
        } else if (arg == "--") {
            // Everything after "--" is an input, which is how a file whose name starts with a dash
            // can be given. A lone "-" still means standard input there.
            for (++i; i < argc; ++i)
                options.inputs.push_back({argv[i], false});
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError{"unknown option " + arg};
        } else {
            options.inputs.push_back({arg, false});
        }
    }
    // The first reader would use the stream up and leave nothing for the second. Inputs given
    // after "--" are counted too.
    const auto standardInputs =
        std::count_if(options.inputs.begin(), options.inputs.end(),
                      [](const RenderOptions::Input &input) { return !input.sample && input.path == "-"; });
    if (standardInputs > 1)
        return UsageError{"standard input (\"-\") can be read only once"};
    // Judged before the general rules, which would ask for an input document that this command
    // does not take. Unlike the other register commands it must have --out-dir, so it cannot share
    // their check.
    if (options.dueRegister) {
        if (!options.inputs.empty() || !options.outDir || options.output || options.check || options.ciiOutput ||
            options.verifyRegister || options.registerCsv)
            return UsageError{"--due takes a register file and --out-dir alone"};
        return options;
    }
    // "--register-csv r.sqlite -o out.csv" passes, while "--verify r.sqlite -o out.txt" is
    // refused: verifying reports on standard output and writes no file.
    if (options.verifyRegister || options.registerCsv) {
        if (!options.inputs.empty() || options.outDir || options.check || options.ciiOutput ||
            (options.verifyRegister && (options.registerCsv || options.output)))
            return UsageError{"--verify and --register-csv take a register file alone (--register-csv also -o)"};
        return options;
    }
    // Here -o is required, with no fallback to standard output; "-o -" asks for that explicitly.
    if (options.view) {
        if (!options.inputs.empty() || options.outDir || options.check || options.ciiOutput || !options.output)
            return UsageError{"--view takes an e-invoice file and -o OUTPUT.pdf alone"};
        return options;
    }
    // From here on the call renders or checks documents, so at least one input is needed.
    if (options.inputs.empty())
        return UsageError{"give an input (or --sample)"};
    if (options.ciiOutput) {
        // Worked out again from the flags, so that the messages name the option the user typed and
        // not the shared field.
        const std::string xmlOption = options.xrechnung ? "--xrechnung" : options.ubl ? "--ubl" : "--cii";
        if (options.outDir || options.check)
            return UsageError{xmlOption + " goes with one input, alone or with -o"};
        if (options.inputs.size() > 1)
            return UsageError{xmlOption + " takes one input"};
        // Both documents would end up in one stream, one after the other, and neither could be
        // read from it.
        if (options.output && *options.output == "-" && *options.ciiOutput == "-")
            return UsageError{"only one of -o and " + xmlOption + " can write to standard output"};
        // XML alone is a complete request. It has to leave here, because the count below sees only
        // PDF targets and --check and would demand one of them.
        if (!options.output)
            return options;
    }
    // Each target adds 1, and exactly 1 is accepted: "-o a.pdf" gives 1, "-o a.pdf --check" gives
    // 2. With an XML option only -o can still be set at this point, so that pair passes.
    const int targets = int(options.output.has_value()) + int(options.outDir.has_value()) + int(options.check);
    if (targets == 0)
        return UsageError{"give -o OUTPUT.pdf, --out-dir FOLDER, --cii OUTPUT.xml or --check"};
    if (targets > 1)
        return UsageError{"-o, --out-dir and --check exclude each other"};
    // Several PDFs cannot share one file name; a folder gives each its own.
    if (options.output && options.inputs.size() > 1)
        return UsageError{"-o takes one input; give --out-dir FOLDER for several"};
    // Now there is at least one input and exactly one of output, outDir and check is set.
    // RenderBatch uses the output path without a test once the other two are ruled out, so a new
    // kind of target must keep this rule or change that code as well.
    return options;
}

} // namespace fennick
