// Time from starting the fennick process to the first painted frame of its
// main window, and its resident memory then. The program reports the frame
// itself (FENNICK_STARTUP_PROBE) and quits; each run gets a fresh app-data
// folder. Without DISPLAY it runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
void startToFirstFrame(benchmark::State &state)
{
    std::string home = (std::filesystem::temp_directory_path() / "fennick-startup-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string platform = std::getenv("DISPLAY") ? "" : "QT_QPA_PLATFORM=offscreen ";
    const std::string command = "env HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_RUNTIME_DIR=" + home +
                                " FENNICK_STARTUP_PROBE=1 " + platform + FENNICK_PROGRAM + " 2>/dev/null";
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

BENCHMARK(startToFirstFrame)->UseManualTime()->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
