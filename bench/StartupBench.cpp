// Time from starting the fennick process to the first painted frame of its
// main window, and its resident memory then. The program reports the frame
// itself (FENNICK_STARTUP_PROBE) and quits; each run gets a fresh app-data
// folder. Without DISPLAY it runs on Qt's offscreen platform. The same is
// measured, in the same run, for a minimal Qt Widgets program with one
// label: the ratio of the two is the figure that carries across machines.
// Every iteration starts both programs, one right after the other, so a
// machine whose load changes from second to second weighs on both alike.
// FENNICK_BENCH_PROGRAM names another fennick build to measure instead
// (an older one, to compare).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace {
struct FirstFrame
{
    double seconds = 0;
    long rssKiB = 0;
};

std::optional<FirstFrame> startToFirstFrame(const std::string &home, const char *program)
{
    const std::string platform = std::getenv("DISPLAY") ? "" : "QT_QPA_PLATFORM=offscreen ";
    const std::string command = "env HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_RUNTIME_DIR=" + home +
                                " FENNICK_STARTUP_PROBE=1 " + platform + program + " 2>/dev/null";
    FirstFrame frame;
    const auto start = std::chrono::steady_clock::now();
    FILE *pipe = popen(command.c_str(), "r");
    char line[128] = {};
    const bool got = pipe && std::fgets(line, sizeof line, pipe);
    frame.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pipe)
        pclose(pipe);
    std::filesystem::remove_all(home + "/data");
    if (!got || std::sscanf(line, "first-frame rss-kib=%ld", &frame.rssKiB) != 1)
        return std::nullopt;
    return frame;
}

// Manual time: fennick's; the counters give both programs and their ratio.
void fennickAndMinimalWindow(benchmark::State &state)
{
    std::string home = (std::filesystem::temp_directory_path() / "fennick-startup-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double fennickSeconds = 0, minimalSeconds = 0;
    long fennickRss = 0, minimalRss = 0;
    const char *other = std::getenv("FENNICK_BENCH_PROGRAM");
    const char *program = other && *other ? other : FENNICK_PROGRAM;
    for (auto _ : state) {
        const auto fennick = startToFirstFrame(home, program);
        const auto minimal = startToFirstFrame(home, MINIMAL_WINDOW);
        if (!fennick || !minimal) {
            state.SkipWithError("a program reported no first frame");
            break;
        }
        state.SetIterationTime(fennick->seconds);
        fennickSeconds += fennick->seconds;
        minimalSeconds += minimal->seconds;
        fennickRss = fennick->rssKiB;
        minimalRss = minimal->rssKiB;
    }
    const double runs = double(state.iterations());
    if (runs > 0 && minimalSeconds > 0) {
        state.counters["fennick_ms"] = fennickSeconds / runs * 1000;
        state.counters["minimal_ms"] = minimalSeconds / runs * 1000;
        state.counters["ratio"] = fennickSeconds / minimalSeconds;
        state.counters["fennick_MiB"] = double(fennickRss) / 1024;
        state.counters["minimal_MiB"] = double(minimalRss) / 1024;
    }
    std::filesystem::remove_all(home);
}
} // namespace

BENCHMARK(fennickAndMinimalWindow)->UseManualTime()->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
