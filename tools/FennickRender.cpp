// fennick-render: turns a document in its stored JSON form into a PDF with
// the same composer the desktop program uses.
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"
#include "core/Validation.h"
#include "pdf/CiiWriter.h"
#include "pdf/ComposeError.h"
#include "pdf/PdfComposer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace fennick;

namespace {
constexpr const char *usage = R"(Usage: fennick-render INPUT.json -o OUTPUT.pdf [--cii OUTPUT.xml] [--no-validate]
       fennick-render INPUT.json --cii OUTPUT.xml
       fennick-render --sample -o OUTPUT.pdf

Composes an invoice or estimate into a PDF, exactly as Fennick exports it.

  INPUT.json     a document in Fennick's stored JSON form (the draft file, or
                 the "data" of a saved entry); "-" reads standard input
  -o OUTPUT.pdf  where to write the PDF; "-" writes to standard output. The
                 file is replaced only once the whole PDF is written.
  --cii OUTPUT.xml  also (or only) write the invoice as EN 16931 XML in the
                 CII syntax: the file a PDF e-invoice embeds as factur-x.xml.
                 The document is checked as an e-invoice; "-" writes to
                 standard output.
  --sample       render the built-in sample invoice instead of an input
  --no-validate  skip the checks an export makes (business and client names,
                 e-mail addresses, dates, at least one item, IBAN and BIC)
  -h, --help     show this text

Exit status: 0 on success, 1 when the input cannot be read or the PDF cannot
be made or written, 2 when the document fails validation, 64 on bad usage.
Fonts come from FENNICK_FONT_DIR when set, else from the build.
)";

// Stored documents are at most 8 MiB; a little room for hand-written files.
constexpr std::size_t maxInputBytes = 64 * 1024 * 1024;

int fail(int status, const std::string &message)
{
    std::cerr << "fennick-render: " << message << '\n';
    return status;
}

std::optional<std::string> readInput(const std::string &path, std::string &error)
{
    std::FILE *file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        if (text.size() > maxInputBytes) {
            error = "larger than 64 MiB";
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    if (failed)
        error = std::strerror(errno);
    if (file != stdin)
        std::fclose(file);
    if (failed || !error.empty())
        return std::nullopt;
    return text;
}

std::filesystem::path fontFolder()
{
    if (const char *dir = std::getenv("FENNICK_FONT_DIR"))
        return dir;
    std::error_code ignored;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ignored);
    for (const auto &candidate : {exe.parent_path().parent_path() / "packages/belrino_core/fonts",
                                  exe.parent_path().parent_path() / "share/fennick/packages/belrino_core/fonts"}) {
        if (std::filesystem::exists(candidate / "PublicSans-Regular.ttf", ignored))
            return candidate;
    }
    return FENNICK_BUILD_FONT_DIR;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes beside the target and renames over it, so a failed run never leaves
// a half-written PDF or spoils the file it was to replace.
bool writeAtomically(const std::filesystem::path &target, const std::string &bytes, std::string &error)
{
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (target.parent_path().empty())
        temporary = "." + target.filename().string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(written ? errno : savedErrno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    std::optional<std::string> input;
    std::optional<std::string> output;
    std::optional<std::string> ciiOutput;
    bool sample = false;
    bool validate = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << usage;
            return 0;
        } else if (arg == "--sample") {
            sample = true;
        } else if (arg == "--no-validate") {
            validate = false;
        } else if (arg == "-o" || arg == "--output") {
            if (++i == argc)
                return fail(64, "-o needs a file name\n" + std::string(usage));
            output = argv[i];
        } else if (arg == "--cii") {
            if (++i == argc)
                return fail(64, "--cii needs a file name\n" + std::string(usage));
            ciiOutput = argv[i];
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return fail(64, "unknown option " + arg + "\n" + usage);
        } else if (!input) {
            input = arg;
        } else {
            return fail(64, "only one input can be rendered at a time\n" + std::string(usage));
        }
    }
    if ((!output && !ciiOutput) || (sample == input.has_value()))
        return fail(64, std::string("give one input (or --sample) and -o OUTPUT.pdf or --cii OUTPUT.xml\n") + usage);
    if (output && ciiOutput && *output == "-" && *ciiOutput == "-")
        return fail(64, "only one of -o and --cii can write to standard output");

    InvoiceDocument document;
    const std::string inputName = sample ? "sample" : (*input == "-" ? "standard input" : *input);
    if (sample) {
        document = sampleDocument(Clock::system());
    } else {
        std::string error;
        const auto text = readInput(*input, error);
        if (!text)
            return fail(1, inputName + ": cannot be read: " + error);
        const auto json = parseJsonText(*text, &error);
        if (!json)
            return fail(1, inputName + ": is not JSON: " + error);
        if (!json->is_object())
            return fail(1, inputName + ": is not a document (the JSON text is not an object)");
        document = documentFromJson(*json, Clock::system());
    }
    if (ciiOutput) {
        // The XML is an e-invoice whatever the switch says, checked as one.
        if (isEstimate(document))
            return fail(2, inputName + ": an estimate cannot be an e-invoice");
        document.eInvoice = true;
    }
    if (validate) {
        if (const auto issue = validateDocument(document))
            return fail(2, inputName + ": " + issue->message + " (" + issue->field + ")");
    }

    const InvoiceDocument copy = normalisedCopy(document, Clock::system());
    if (ciiOutput) {
        std::string error;
        const std::string xml = writeCii(copy);
        if (*ciiOutput == "-" ? !writeAll(STDOUT_FILENO, xml) : !writeAtomically(*ciiOutput, xml, error))
            return fail(1, *ciiOutput + ": cannot be written: " + (error.empty() ? std::strerror(errno) : error));
        if (!output)
            return 0;
    }

    const auto fonts = FontSet::fromFolder(fontFolder());
    if (!fonts)
        return fail(1, "the Public Sans fonts cannot be read from " + fontFolder().string());
    std::string pdf;
    try {
        pdf = compose(copy, *fonts);
    } catch (const ComposeError &e) {
        return fail(1, inputName + ": cannot be composed: " + e.what());
    }

    if (*output == "-") {
        if (!writeAll(STDOUT_FILENO, pdf))
            return fail(1, std::string("standard output: ") + std::strerror(errno));
        return 0;
    }
    std::string error;
    if (!writeAtomically(*output, pdf, error))
        return fail(1, *output + ": cannot be written: " + error);
    return 0;
}
