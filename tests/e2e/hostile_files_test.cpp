// The program against files and folders an adversarial tester plants: FIFOs, links, devices, huge
// recordings, folders it may not lock. Each run returns (a hang is killed by the timeout and fails
// the case) with a clear message, and nothing outside the folder it was given is touched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/recording.h"
#include "profile/single_value_file.h"
#include "support/files.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::TempFolder;

namespace {

constexpr int kKilledByTimeout = 137;

// The program under `timeout`, so that a hang ends as exit 137 instead of hanging the suite.
ProgramRun run(std::vector<std::string> args, const TempFolder& dir, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"-s", "KILL", "60", TA_PROGRAM});
    env.push_back("XDG_DATA_HOME=" + dir.file("xdg"));
    return test_support::run_program(args, dir.str(), env, "timeout");
}

std::string output(const ProgramRun& r) { return r.out + r.err; }

int32_t int_value(const std::string& path) {
    const auto v = profile::read_int32_file(test_support::read_bytes(path));
    return v ? *v.value : -1;
}

// A recording of the program's own version: made by recording a short run.
engine::Recording short_recording(const TempFolder& dir) {
    const std::string rec = dir.file("short.rec");
    run({"--headless", "--frames", "3", "--record", rec, "--data-dir", dir.file("rec-data")}, dir);
    engine::RecordingRead r = engine::decode_recording(test_support::slurp(rec));
    return r ? std::move(*r) : engine::Recording{};
}

// A recording of `n` frames that change nothing (a byte each), written straight as bytes: the
// program would otherwise have to hold them all to encode them.
std::string empty_frames(const engine::Recording& like, uint64_t n) {
    std::string payload;
    const auto varint = [&](uint64_t v) {
        while (v >= 0x80) {
            payload += char(uint8_t(v) | 0x80);
            v >>= 7;
        }
        payload += char(v);
    };
    const auto text = [&](const std::string& s) {
        varint(s.size());
        payload += s;
    };
    text(like.version);
    varint(like.seed);
    text(like.start_scene);
    payload += '\0';   // no result, no bonus
    varint(0);         // no files
    varint(n);
    payload.append(n, '\0');
    payload.append(8, '\0');   // end digest
    std::string file = "TARP";
    file += char(engine::kRecordingFormat & 0xff);
    file += char(engine::kRecordingFormat >> 8);
    for (int i = 0; i < 4; ++i) file += char(payload.size() >> (8 * i));
    file += payload;
    const uint32_t crc = engine::crc32(payload);
    for (int i = 0; i < 4; ++i) file += char(crc >> (8 * i));
    return file;
}

void write_text(const std::string& path, const std::string& bytes) {
    test_support::write_bytes(path, profile::Bytes(bytes.begin(), bytes.end()));
}

// Recordings that are not, or that claim what no window makes: refused at once with exit 20.
TEST(HostileFiles, ReplaysOfWhatIsNoRecordingAreRefusedAtOnce) {
    TempFolder dir("ta-hostile");
    const engine::Recording like = short_recording(dir);
    ASSERT_FALSE(like.version.empty());
    ASSERT_EQ(::mkfifo(dir.file("fifo.rec").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.rec"));
    const auto claiming = [&](std::function<void(engine::RecordedFrame&)> change) {
        engine::Recording r = like;
        change(r.frames.at(1));
        return engine::encode_recording(r);
    };
    const float inf = std::numeric_limits<float>::infinity();
    write_text(dir.file("inf.rec"), claiming([&](engine::RecordedFrame& f) { f.dt = inf; }));
    write_text(dir.file("nan.rec"), claiming([](engine::RecordedFrame& f) { f.dt = std::nanf(""); }));
    write_text(dir.file("3e38.rec"), claiming([](engine::RecordedFrame& f) { f.dt = 3e38f; }));
    write_text(dir.file("1e6.rec"), claiming([](engine::RecordedFrame& f) { f.dt = 1e6f; }));
    write_text(dir.file("pointer.rec"), claiming([&](engine::RecordedFrame& f) { f.pointer.position = {inf, inf}; }));
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"fifo.rec", "not a regular file"},
        {"zero.rec", "not a regular file"},
        {"inf.rec", "contents make no sense"},
        {"nan.rec", "contents make no sense"},
        {"3e38.rec", "contents make no sense"},
        {"1e6.rec", "contents make no sense"},
        {"pointer.rec", "contents make no sense"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun r = run({"--headless", "--replay", dir.file(c.file)}, dir);
        EXPECT_EQ(r.status, 20) << output(r);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// 20 MB of frames that change nothing: the replay holds the file, not 20 million decoded frames.
TEST(HostileFiles, AReplaysMemoryGrowsWithTheFileNotWithWhatItClaims) {
    if (std::getenv("ASAN_OPTIONS")) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    TempFolder dir("ta-hostile");
    const engine::Recording like = short_recording(dir);
    write_text(dir.file("big.rec"), empty_frames(like, 20'000'000));
    // 600 MB of address space: the program and its 20 MB, never a few GB of frames.
    const std::string cmd = "ulimit -v 600000; exec timeout -s KILL 60 " + std::string(TA_PROGRAM) +
                            " --headless --frames 200 --replay " + dir.file("big.rec") + " --data-dir " +
                            dir.file("data") + " >" + dir.file("out") + " 2>&1";
    const int status = std::system(("bash -c '" + cmd + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test_support::slurp(dir.file("out"));
}

// A stop signal ends a replay at once, with the signal's exit code and without its temporary
// folder; a folder a replay killed outright left behind goes at the next replay.
TEST(HostileFiles, AStoppedReplayLeavesNoTemporaryFolder) {
    TempFolder dir("ta-hostile");
    const engine::Recording like = short_recording(dir);
    write_text(dir.file("long.rec"), empty_frames(like, 10'000'000));
    const std::string tmp = dir.file("tmp");
    fs::create_directories(tmp + "/trail-arena-replay-999999999-stale");   // no such process
    fs::create_directories(tmp + "/trail-arena-replay-1-kept");             // init's: alive
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string cmd = "TMPDIR=" + tmp + " exec " + std::string(TA_PROGRAM) + " --headless --replay " +
                                dir.file("long.rec") + " >/dev/null 2>&1";
        pid_t pid = 0;
        const char* argv[] = {"bash", "-c", cmd.c_str(), nullptr};
        ASSERT_EQ(posix_spawnp(&pid, "bash", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // Until its temporary folder is there: then the replay is under way.
        const auto replaying = [&] {
            for (const auto& e : fs::directory_iterator(tmp))
                if (e.path().filename().string().starts_with("trail-arena-replay-" + std::to_string(pid))) return true;
            return false;
        };
        for (int i = 0; i < 6000 && !replaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(replaying());
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_FALSE(replaying());
    }
    EXPECT_FALSE(fs::exists(tmp + "/trail-arena-replay-999999999-stale"));
    EXPECT_TRUE(fs::exists(tmp + "/trail-arena-replay-1-kept"));
}

// What sits at a profile name or beside the file a recording goes to is never read through,
// blocked on or written through.
TEST(HostileFiles, PlantedLinksAndFifosAroundRecordingsAreNeverFollowed) {
    TempFolder dir("ta-hostile");
    const std::string outside = dir.file("outside");
    fs::create_directories(dir.file("data"));
    const std::string rec = dir.file("r.rec");
    fs::create_symlink(outside, rec + ".part");
    ASSERT_EQ(::mkfifo(dir.file("data/TobScore.dat").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("data/Total_Score.dat"));
    const ProgramRun recorded = run({"--headless", "--frames", "5", "--record", rec, "--data-dir", dir.file("data")}, dir);
    EXPECT_EQ(recorded.status, 0) << output(recorded);
    EXPECT_FALSE(fs::exists(outside)) << "written through a planted link";
    EXPECT_EQ(fs::symlink_status(rec).type(), fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(dir.file("data/TobScore.dat")).type(), fs::file_type::fifo);

    // Replayed into a folder holding a dangling link or a FIFO at a profile name: refused.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo);
        const std::string data = dir.file(fifo ? "replay-fifo" : "replay-link");
        fs::create_directories(data);
        if (fifo) ASSERT_EQ(::mkfifo((data + "/PlayerName.dat").c_str(), 0644), 0);
        else fs::create_symlink(outside, data + "/PlayerName.dat");
        const ProgramRun r = run({"--headless", "--replay", rec, "--data-dir", data}, dir);
        EXPECT_EQ(r.status, 3) << output(r);
        EXPECT_NE(r.err.find("holds something else"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(outside));
    }

    // A state dump to a FIFO is a new file in its place, never a write that waits for a reader.
    ASSERT_EQ(::mkfifo(dir.file("state.json").c_str(), 0644), 0);
    const ProgramRun dumped = run({"--headless", "--frames", "2", "--dump-state", dir.file("state.json"), "--data-dir",
                                   dir.file("dump-data")}, dir);
    EXPECT_EQ(dumped.status, 0) << output(dumped);
    EXPECT_EQ(fs::symlink_status(dir.file("state.json")).type(), fs::file_type::regular);
}

// A folder the program cannot lock: a --data-dir exits 3; the default folder is played on without
// being written at all, however the match ends.
TEST(HostileFiles, AFolderThatCannotBeLockedIsNeverWritten) {
    TempFolder dir("ta-hostile");
    const std::string data = dir.file("xdg/trail-arena");
    fs::create_directories(data + "/.lock");   // a folder where the lock file goes
    test_support::write_bytes(data + "/Total_Score.dat", profile::encode_int32_file(100000));
    const ProgramRun given = run({"--headless", "--frames", "2", "--data-dir", data}, dir);
    EXPECT_EQ(given.status, 3) << output(given);
    EXPECT_NE(given.err.find(".lock"), std::string::npos) << given.err;

    for (int copy = 0; copy < 2; ++copy) {
        const ProgramRun r = run({"--headless", "--autoplay", "--seed", "1"}, dir);
        EXPECT_EQ(r.status, 7) << "a save that could not happen is not a success: " << output(r);
        EXPECT_NE(r.err.find("progress will not be saved"), std::string::npos) << r.err;
    }
    EXPECT_EQ(int_value(data + "/Total_Score.dat"), 100000);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(data)) ++files;
    EXPECT_EQ(files, 2) << "nothing but the lock folder and the total";
}

// Every argument is checked before the data folder is made or locked: a bad one leaves no folder,
// and a folder in use does not hide the real error.
TEST(HostileFiles, BadArgumentsAreRefusedBeforeTheDataFolderIsTouched) {
    TempFolder dir("ta-hostile");
    const ProgramRun fresh = run({"--headless", "--scene", "Nowhere", "--data-dir", dir.file("new")}, dir);
    EXPECT_EQ(fresh.status, 2);
    EXPECT_NE(fresh.err.find("unknown scene \"Nowhere\""), std::string::npos) << fresh.err;
    EXPECT_FALSE(fs::exists(dir.file("new")));
    EXPECT_FALSE(fs::exists(dir.file("xdg")));

    fs::create_directories(dir.file("held"));
    const int fd = ::open(dir.file("held/.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const ProgramRun held = run({"--headless", "--scene", "Nowhere", "--data-dir", dir.file("held")}, dir);
    ::close(fd);
    EXPECT_EQ(held.status, 2);
    EXPECT_NE(held.err.find("unknown scene"), std::string::npos) << held.err;
}

}  // namespace
