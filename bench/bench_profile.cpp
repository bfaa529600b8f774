// Profile file round trips: a save (temporary file, flush to disk, rename) and a load of the same
// value, through GAME_SUPER as the game calls them; and the bytes alone, to show what the disk costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "profile/single_value_file.h"

namespace {

// Gives one benchmark its own data folder for as long as the object lives. Declare it before the
// saves and loads, since its constructor points the profile code there.
class BenchFolder {
public:
    BenchFolder() {
        // The process id and a random number keep apart parallel runs and repeated calls within
        // one process.
        path_ = std::filesystem::temp_directory_path() /
                ("ta-bench-profile-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
        // The folder must be set before Class_Init, which derives the profile file paths from it.
        platform::set_persistent_data_path(path_.string());
        GAME_SUPER::Class_Init();
        engine::LogCapture quiet;
        GAME_SUPER::First_Data();
    }
    ~BenchFolder() {
        // With an error code a failed removal is ignored; a throw from a destructor would end the
        // process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

void BM_save_load_total(benchmark::State& state) {
    BenchFolder folder;
    engine::LogCapture quiet;
    for (auto _ : state) {
        // The save adds to the running total, so from 0 the file holds 10, then 20, and its
        // content changes each round.
        GAME_SUPER::Save_Total_Score(10);
        GAME_SUPER::Load_Total_Score();
        quiet.clear();
    }
    benchmark::DoNotOptimize(GAME_SUPER::Total_Score);
}
BENCHMARK(BM_save_load_total)->Unit(benchmark::kMicrosecond);

void BM_save_load_name(benchmark::State& state) {
    BenchFolder folder;
    engine::LogCapture quiet;
    const std::string name = "플레이어 Player";
    for (auto _ : state) {
        GAME_SUPER::Save_Real_Player_nam(name);
        GAME_SUPER::Load_Real_Player_name();
        quiet.clear();
    }
    benchmark::DoNotOptimize(GAME_SUPER::Real_Player_name);
}
BENCHMARK(BM_save_load_name)->Unit(benchmark::kMicrosecond);

void BM_encode_read_int_in_memory(benchmark::State& state) {
    int32_t value = 0;
    for (auto _ : state) {
        // Each round starts from the value just decoded, so after three rounds it is 3 and no
        // round can be skipped.
        const auto back = profile::read_int32_file(profile::encode_int32_file(value + 1));
        value = *back.value;
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_encode_read_int_in_memory);

void BM_encode_read_name_in_memory(benchmark::State& state) {
    const std::string name(static_cast<std::size_t>(state.range(0)), 'n');
    for (auto _ : state) {
        const auto back = profile::read_string_file(*profile::encode_string_file(name).value);
        benchmark::DoNotOptimize(back.value);
    }
    // Counts the name's length once per round, without the encoding's extra bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_encode_read_name_in_memory)->Arg(6)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
