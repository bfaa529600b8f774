// Frame hitches of the windowed game at the two moments a player watches most closely: a match's
// start and the human's death. Each run plays a match in a 1280x720 window under the autopilot,
// recording it, and reads the frame times back from the recording (a frame's time is the wall time
// since the one before, so it carries the previous frame's work). Reported, in milliseconds:
//   median_ms         the run's median frame
//   start_over_ms     the longest frame of the match's first second, the arena's arrival included,
//                     less the median
//   death_over_ms     the longest frame of the last half second before the result, less the median
//                     (a run that ends at time up has no death: -1)
//   menu_first_ms     the longest of the program's first ten frames after the first (the menu
//                     coming in)
// The goal: start_over_ms and death_over_ms at most 10.
// The program is the build's app/trail-arena beside bench/ (or $TA_PROGRAM). Without a display
// it draws through SDL's offscreen driver; the sound goes to SDL's dummy driver. The data folder
// is on a memory file system where there is one (/dev/shm): the result's profile save syncs its
// files, whose time is the disk's (bench_profile measures it), 10 to 40 ms on a virtual disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/input/recording.h"

namespace {

// The recording read whole, with the reader of the revision measured (it once filled a
// Recording passed in and said why in `message`); empty, with `why`, when it is refused.
template <class Bytes>
std::optional<engine::Recording> read_recording(const Bytes& bytes, std::string& why) {
    if constexpr (requires { engine::decode_recording(bytes).value; }) {
        auto read = engine::decode_recording(bytes);
        if (!read) why = read.error;
        return read ? std::optional<engine::Recording>(std::move(*read)) : std::nullopt;
    } else {
        engine::Recording r;
        const auto read = engine::decode_recording(bytes, r);
        if (!read) why = read.message;
        return read ? std::optional<engine::Recording>(std::move(r)) : std::nullopt;
    }
}

namespace fs = std::filesystem;

fs::path program() {
    if (const char* given = std::getenv("TA_PROGRAM")) return given;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "trail-arena";
}

// The longest frame of [from, to); the frames over the goal are named on stderr, counted from `from`.
double longest_ms(const std::vector<engine::RecordedFrame>& frames, std::size_t from, std::size_t to, double median_ms,
                  const char* moment) {
    float worst = 0.f;
    for (std::size_t i = from; i < std::min(to, frames.size()); ++i) {
        worst = std::max(worst, frames[i].dt);
        if (double(frames[i].dt) * 1e3 > median_ms + 10.0)
            std::fprintf(stderr, "%s frame +%zu: %.1f ms\n", moment, i - from, double(frames[i].dt) * 1e3);
    }
    return double(worst) * 1e3;
}

void BM_Hitches(benchmark::State& state) {
    std::error_code memory;
    const fs::path base = fs::is_directory("/dev/shm", memory) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("ta-hitches-" + std::to_string(::getpid()));
    const uint64_t seed = uint64_t(state.range(0));
    double median = 0.0, start_over = 0.0, death_over = -1.0, menu_first = 0.0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path rec = dir / "run.rec";
        std::string cmd = "SDL_AUDIODRIVER=dummy ";
        if (!std::getenv("DISPLAY")) cmd += "SDL_VIDEODRIVER=offscreen ";
        cmd += program().string() + " --window 1280x720 --autoplay --seed " + std::to_string(seed) + " --data-dir " +
               (dir / "data").string() + " --record " + rec.string() + " > " + (dir / "out.txt").string() + " 2> " +
               (dir / "log.txt").string();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError(("the game failed: " + cmd).c_str());
            break;
        }
        std::ifstream in(rec, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        const std::optional<engine::Recording> r = read_recording(bytes, why);
        if (!r) {
            state.SkipWithError(("unreadable recording: " + why).c_str());
            break;
        }
        const auto& f = r->frames;
        // The arena comes in at the end of the frame that takes its load: the next second is the start.
        std::size_t arrival = f.size();
        for (std::size_t i = 0; i < f.size(); ++i)
            if (f[i].loads_taken > 0) arrival = i;
        std::vector<float> dts;
        for (const auto& frame : f) dts.push_back(frame.dt);
        std::nth_element(dts.begin(), dts.begin() + std::ptrdiff_t(dts.size() / 2), dts.end());
        median = dts.empty() ? 0.0 : double(dts[dts.size() / 2]) * 1e3;
        start_over = longest_ms(f, arrival, arrival + 61, median, "start") - median;
        menu_first = longest_ms(f, 1, 11, median, "menu");   // the first frame's time is the window's opening
        std::ifstream out(dir / "out.txt");
        const std::string printed((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        const bool died = printed.find("result: game over") != std::string::npos;
        const std::size_t end = r->result_at ? std::size_t(*r->result_at) : f.size();
        death_over = died ? longest_ms(f, end > 30 ? end - 30 : 0, f.size(), median, "death") - median : -1.0;
        state.counters["frames"] = double(f.size());
    }
    fs::remove_all(dir);
    state.counters["median_ms"] = median;
    state.counters["start_over_ms"] = start_over;
    state.counters["death_over_ms"] = death_over;
    state.counters["menu_first_ms"] = menu_first;
}

// Seeds only pick the arena and the bots' choices: a windowed run's frame times differ each time.
BENCHMARK(BM_Hitches)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
