// An arena's background load, slice by slice: the longest slice is what a frame of a game without
// threads (headless, the page) spends on it at most; with the shipped bake and with the mesh built
// at load. Built against an older revision by scripts/bench, it has nothing to measure there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#if __has_include("content/arena_prepare.h")
#include "content/arena_nav.h"
#include "content/arena_prepare.h"

namespace {

const char* const kArenas[] = {"MAP_1", "MAP_2", "MAP_3", "MAP_4"};

// Args: arena index, 1 with the shipped bake, 0 with none (built at load).
void BM_ArenaLoadSlices(benchmark::State& state) {
    const std::string scene = kArenas[state.range(0)];
    // An empty folder of its own: nothing there can pass for a bake.
    const std::filesystem::path none =
        std::filesystem::temp_directory_path() / ("ta-bench-no-bake-" + std::to_string(::getpid()));
    std::filesystem::create_directories(none);
    const std::string folder = state.range(1) ? content::baked_data_dir() : none.string();
    double longest = 0.;
    std::vector<double> wholes;
    int slices = 0, longest_at = 0;
    for (auto _ : state) {
        auto job = content::arena_prepare(scene, folder);
        double whole = 0.;
        slices = 0;
        while (!job->finished()) {
            const auto t0 = std::chrono::steady_clock::now();
            const engine::Status step = job->step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (!step) throw std::runtime_error(step.error);
            if (ms > longest) {
                longest = ms;
                longest_at = slices;
            }
            whole += ms;
            ++slices;
        }
        benchmark::DoNotOptimize(job->payload());
        wholes.push_back(whole);
        state.SetIterationTime(whole / 1000.);
    }
    std::filesystem::remove_all(none);
    std::sort(wholes.begin(), wholes.end());
    state.SetLabel(scene + (state.range(1) ? " baked" : " built at load"));
    state.counters["slices"] = slices;
    state.counters["longest_ms"] = longest;           // over every iteration
    state.counters["longest_slice"] = longest_at;     // 0 is the arena file
    state.counters["whole_median_ms"] = wholes[wholes.size() / 2];
}
BENCHMARK(BM_ArenaLoadSlices)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
