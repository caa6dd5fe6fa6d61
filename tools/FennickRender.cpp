// fennick-render: turns documents in their stored JSON form into PDFs with
// the same composer the desktop program uses.
#include "RenderBatch.h"
#ifdef FENNICK_RENDER_REGISTER
#include "RegisterCommands.h"
#include "core/IsoDate.h"
#endif
#include "ReceivedView.h"
#include "RenderOptions.h"
#include "Utf8Path.h"
#include "core/HeapReuse.h"
#include "core/SourceDateEpoch.h"
#include "pdf/IdleHelpers.h"

#ifdef FENNICK_RENDER_LINKS_ICU
#include "IcuData.h"
#include "core/IcuDataSource.h"

#include <unicode/uvernum.h>
#endif

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#ifdef _WIN32
#include "win32/Utf16.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace fennick;

namespace {
// Returns the exit status for run to pass on: 64 marks a command line or setting that cannot be
// used, as against the 1 returned when the fonts or an output folder fail.
int usageError(const std::string &message)
{
    std::cerr << "fennick-render: " << message << "\nRun \"fennick-render --help\" for the options.\n";
    return 64;
}

// Gives an empty path when the system does not tell.
std::filesystem::path executablePath()
{
#ifdef _WIN32
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    // A path that does not fit is cut and reported with the full buffer size, so a length of 32768
    // counts as a failure.
    return length > 0 && length < 32768 ? std::filesystem::path(path) : std::filesystem::path();
#else
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
#endif
}

// FENNICK_FONT_DIR wins whenever it is set, without a look inside the folder: a wrong value ends
// in run's font error, not in a fallback to the places below.
std::filesystem::path fontFolder()
{
#ifdef _WIN32
    if (const wchar_t *dir = _wgetenv(L"FENNICK_FONT_DIR"))
        return dir;
#else
    if (const char *dir = std::getenv("FENNICK_FONT_DIR"))
        return dir;
#endif
    std::error_code ignored;
    // For /usr/bin/fennick-render the places tried are /usr/bin/packages/belrino_core/fonts,
    // /usr/packages/belrino_core/fonts and /usr/share/fennick/packages/belrino_core/fonts. The
    // first that holds PublicSans-Regular.ttf is taken.
    const auto exe = executablePath();
    // Beside the program (Windows), the build tree, and the installed tree.
    for (const auto &candidate : {exe.parent_path() / "packages/belrino_core/fonts",
                                  exe.parent_path().parent_path() / "packages/belrino_core/fonts",
                                  exe.parent_path().parent_path() / "share/fennick/packages/belrino_core/fonts"}) {
        if (std::filesystem::exists(candidate / "PublicSans-Regular.ttf", ignored))
            return candidate;
    }
    // The last resort is a folder fixed when the program was built.
    return FENNICK_BUILD_FONT_DIR;
}

} // namespace

// Picks one mode and returns its exit status; when several are set, the first test below wins.
// Help and version come before the clock, so a bad date setting cannot block them. Preparing due
// drafts and writing the register CSV come before the fonts are loaded and work without them;
// verifying, viewing and rendering need them.
int run(int argc, char **argv)
{
    // One document composes on one thread, a batch on one per core: the
    // composer's helper threads would only add fresh threads' page faults.
    IdleHelpers::setEnabled(false);
    reuseFreedHeap();
    const auto parsed = parseRenderOptions(argc, argv);
    if (const auto *error = std::get_if<UsageError>(&parsed))
        return usageError(error->message);
    const RenderOptions &options = std::get<RenderOptions>(parsed);
    if (options.help) {
        std::cout << renderUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "fennick-render " FENNICK_VERSION "\n";
        return 0;
    }
    auto clock = sourceDateClock();
    if (const auto *error = std::get_if<std::string>(&clock))
        return usageError(*error);
    // Null when no date is fixed, and the system clock is used instead. The reference points into
    // the local clock variant, which therefore has to stay in place until the chosen mode has
    // finished.
    const auto &fixed = std::get<std::unique_ptr<FixedClock>>(clock);

    if (options.dueRegister) {
#ifdef FENNICK_RENDER_REGISTER
        std::error_code error;
        // A folder that already exists is no error here, so repeated runs can use the same one.
        std::filesystem::create_directories(utf8Path(*options.outDir), error);
        if (error) {
            std::cerr << "fennick-render: " << *options.outDir << ": cannot be made: " << error.message() << '\n';
            return 1;
        }
        return prepareDueDrafts(*options.dueRegister, *options.outDir,
                                fixed ? static_cast<const Clock &>(*fixed) : Clock::system());
#else
        return usageError("this build of fennick-render reads no register files");
#endif
    }
    if (options.registerCsv) {
#ifdef FENNICK_RENDER_REGISTER
        return writeRegisterCsv(*options.registerCsv, options.output,
                                todayIsoDate(fixed ? static_cast<const Clock &>(*fixed) : Clock::system()));
#else
        return usageError("this build of fennick-render reads no register files");
#endif
    }
    const auto fonts = FontSet::fromFolder(fontFolder());
    if (!fonts) {
        std::cerr << "fennick-render: the Public Sans fonts cannot be read from " << utf8Text(fontFolder()) << '\n';
        return 1;
    }
    if (options.verifyRegister) {
#ifdef FENNICK_RENDER_REGISTER
        return verifyRegister(*options.verifyRegister, *fonts);
#else
        return usageError("this build of fennick-render reads no register files");
#endif
    }
    if (options.view)
        return viewReceivedInvoice(*options.view, *options.output, *fonts,
                                   fixed ? static_cast<const Clock &>(*fixed) : Clock::system());
    // Made once before the batch starts, so a folder that cannot be made ends the run with one
    // message instead of one for each document.
    if (options.outDir) {
        std::error_code error;
        std::filesystem::create_directories(utf8Path(*options.outDir), error);
        if (error) {
            std::cerr << "fennick-render: " << *options.outDir << ": cannot be made: " << error.message() << '\n';
            return 1;
        }
    }
    return RenderBatch(options, *fonts, fixed ? static_cast<const Clock &>(*fixed) : Clock::system()).run();
}

#ifdef _WIN32
// Arguments arrive as UTF-16 and go on as UTF-8; PDFs and documents cross
// standard input and output as bytes.
int wmain(int argc, wchar_t **wideArguments)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8(wideArguments[i]));
    std::vector<char *> pointers;
    // Pointers are taken only after all strings are stored: a growing vector moves its strings,
    // and a short one keeps its characters inside itself, so an earlier pointer would dangle.
    for (std::string &argument : arguments)
        pointers.push_back(argument.data());
    // C programs may expect argv[argc] to be null; argc does not count it.
    pointers.push_back(nullptr);
    // Text mode would turn line feeds into CR LF on output and take Ctrl-Z as the end of input,
    // which breaks PDF bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    return run(argc, pointers.data());
}
#else
int main(int argc, char **argv)
{
    // A reader that goes away (a closed pipe) is a write error, not a kill.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef FENNICK_RENDER_LINKS_ICU
    // Has to be set before run; it only registers the function and loads nothing yet.
    IcuDataSource::set(&loadIcuData);
#endif
    return run(argc, argv);
}
#endif
