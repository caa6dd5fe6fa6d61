// Time from starting the fennick process to the first painted frame of its
// main window, and its resident memory then. The program reports the frame
// itself (FENNICK_STARTUP_PROBE) and quits; each run gets a fresh app-data
// folder. Without DISPLAY it runs on Qt's offscreen platform. The same is
// measured, in the same run, for a minimal Qt Widgets program with one
// label: the ratio of the two is the figure that carries across machines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
void startToFirstFrame(benchmark::State &state, const char *program)
{
    std::string home = (std::filesystem::temp_directory_path() / "fennick-startup-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string platform = std::getenv("DISPLAY") ? "" : "QT_QPA_PLATFORM=offscreen ";
    const std::string command = "env HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_RUNTIME_DIR=" + home +
                                " FENNICK_STARTUP_PROBE=1 " + platform + program + " 2>/dev/null";
    long rss = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE *pipe = popen(command.c_str(), "r");
        char line[128] = {};
        const bool got = pipe && std::fgets(line, sizeof line, pipe);
        const auto end = std::chrono::steady_clock::now();
        if (pipe)
            pclose(pipe);
        if (!got || std::sscanf(line, "first-frame rss-kib=%ld", &rss) != 1) {
            state.SkipWithError("the program reported no first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::filesystem::remove_all(home + "/data");
    }
    state.counters["rss_MiB"] = double(rss) / 1024;
    std::filesystem::remove_all(home);
}
} // namespace

BENCHMARK_CAPTURE(startToFirstFrame, fennick, FENNICK_PROGRAM)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startToFirstFrame, minimalQtWindow, MINIMAL_WINDOW)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
