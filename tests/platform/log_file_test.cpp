// The windowed program's log file: lines exactly as logged, the last five runs kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "platform/log_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

TEST(LogFile, EachRunHasItsOwnFileAndTheLastFiveAreKept) {
    test_support::TempFolder data;
    const std::string log = data.file("logs/trail-arena.log");
    for (int run = 1; run <= 7; ++run) {
        const auto started = platform::start_log_file(data.str(), false);
        ASSERT_TRUE(started) << started.error;
        EXPECT_EQ(*started, log);
        engine::log_line("run " + std::to_string(run));
        engine::log_line("파일이 있음");
    }
    platform::stop_log_file();
    // This run's, then the four before it, newest first; the two oldest are gone.
    for (int back = 0; back < platform::kKeptLogs; ++back) {
        const std::string file = back == 0 ? log : log + "." + std::to_string(back);
        EXPECT_EQ(test_support::slurp(file), "run " + std::to_string(7 - back) + "\n파일이 있음\n") << file;
    }
    EXPECT_FALSE(std::filesystem::exists(log + "." + std::to_string(platform::kKeptLogs)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.file("logs")), {}), platform::kKeptLogs);
}

TEST(LogFile, APlantedLinkIsNotWrittenThrough) {
    test_support::TempFolder data;
    std::filesystem::create_directory(data.file("logs"));
    std::filesystem::create_symlink(data.file("elsewhere.txt"), data.file("logs/trail-arena.log.1"));
    std::filesystem::create_symlink(data.file("target.txt"), data.file("logs/trail-arena.log"));
    // The link is moved up like any earlier log, and the new log is a file of its own.
    const auto started = platform::start_log_file(data.str(), false);
    ASSERT_TRUE(started) << started.error;
    engine::log_line("line");
    platform::stop_log_file();
    EXPECT_FALSE(std::filesystem::exists(data.file("target.txt")));
    EXPECT_FALSE(std::filesystem::is_symlink(data.file("logs/trail-arena.log")));
    EXPECT_EQ(test_support::slurp(data.file("logs/trail-arena.log")), "line\n");

    // A logs "folder" that is a link is refused; the log stays on stderr.
    test_support::TempFolder other;
    std::filesystem::create_directory(other.file("real"));
    std::filesystem::create_directory_symlink(other.file("real"), other.file("logs"));
    EXPECT_FALSE(platform::start_log_file(other.str(), false));
}

}  // namespace
