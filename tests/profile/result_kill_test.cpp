// A match result killed at any moment: afterwards the best score and the total are both from
// before the result or both from after it, never one of each. The kills come from a hook on the
// data folder's system calls in a child process, so no tracer is needed.
//   TA_KILL_ROUNDS=N   random kills to make (default 60; the soak makes many more)
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"

namespace {

using profile::Bytes;
using profile_test::read_bytes;
using profile_test::write_bytes;

constexpr int32_t kStartTotal = 100000;
constexpr int32_t kStartBest = 5;

// Which call kills the child, and at which of its calls (1 = the first).
enum class KillAt { none, rename, fsync };
KillAt kill_call = KillAt::none;
int kill_when = 0;
std::atomic<int> calls_seen{0};

int counting_rename(const char* from, const char* to) {
    if (kill_call == KillAt::rename && ++calls_seen == kill_when) ::raise(SIGKILL);
    return platform::system_file_calls().rename(from, to);
}
int counting_fsync(int fd) {
    if (kill_call == KillAt::fsync && ++calls_seen == kill_when) ::raise(SIGKILL);
    return platform::system_file_calls().fsync(fd);
}

// What the results do with the profile: the match score S = 10 * i of the i-th match is credited
// as the HUD credits it.
void play_results(int results) {
    GAME_SUPER::First_Data();
    for (int i = 1; i <= results; ++i) {
        const int32_t S = 10 * i;
        const GAME_SUPER::ResultSave saved = GAME_SUPER::Save_Result(S);
        if (S > GAME_SUPER::TopScore && saved.saved) GAME_SUPER::TopScore = S;
        if (saved.saved) GAME_SUPER::Total_Score = saved.total;
    }
}

class ResultKill : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    // The folder as a later match finds it: only a best score and a total.
    void reset() {
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
        write_bytes(dir.file("TobScore.dat"), profile::encode_int32_file(kStartBest));
        write_bytes(dir.file("Total_Score.dat"), profile::encode_int32_file(kStartTotal));
    }

    // Runs `results` results in a child; with a kill call, the child dies at that call. True when
    // the child was killed (false: it ran to its end).
    bool run_child(int results, KillAt call, int when, std::chrono::microseconds kill_after = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            engine::LogCapture quiet;   // the child's log is of no interest
            platform::set_persistent_data_path(dir.str());
            kill_call = call;
            kill_when = when;
            calls_seen = 0;
            platform::file_calls().rename = counting_rename;
            platform::file_calls().fsync = counting_fsync;
            GAME_SUPER::Class_Init();
            play_results(results);
            ::_exit(0);
        }
        if (kill_after.count() > 0) {
            std::this_thread::sleep_for(kill_after);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status);
    }

    // Starts again as the next run would and checks the files hold a whole state: before every
    // result, or after the k-th. Returns k.
    int check_whole() {
        engine::LogCapture log;
        platform::set_persistent_data_path(dir.str());
        GAME_SUPER::Class_Init();
        GAME_SUPER::First_Data();
        const auto best = profile::read_int32_file(read_bytes(dir.file("TobScore.dat")));
        const auto total = profile::read_int32_file(read_bytes(dir.file("Total_Score.dat")));
        EXPECT_TRUE(best && total) << "the files keep their exact layout";
        if (!best || !total) return -1;
        EXPECT_FALSE(std::filesystem::exists(dir.file("result.journal"))) << "rolled forward and removed";
        EXPECT_EQ(GAME_SUPER::TopScore, *best.value);
        EXPECT_EQ(GAME_SUPER::Total_Score, *total.value);
        const int k = *best.value == kStartBest ? 0 : *best.value / 10;
        EXPECT_EQ(*total.value, kStartTotal + 10 * k * (k + 1) / 2)
            << "best " << *best.value << " and total " << *total.value << " are from different results";
        // Whatever backup a kill left is a good file of its own kind.
        for (const char* name : {"TobScore.dat.bak", "Total_Score.dat.bak"})
            if (std::filesystem::exists(dir.file(name))) {
                EXPECT_TRUE(profile::read_int32_file(read_bytes(dir.file(name))));
            }
        return k;
    }

    int calls_of_one_result(KillAt call) {
        // The hook counts in the child; one result without a kill tells how many calls it makes.
        int n = 0;
        for (;;) {
            reset();
            if (!run_child(1, call, ++n)) return n - 1;
        }
    }

    profile_test::TempFolder dir;
};

// Every rename and every sync of a result, in turn.
TEST_F(ResultKill, AKillAtAnyRenameOrSyncLeavesTheResultWholeOrNotAtAll) {
    for (const KillAt call : {KillAt::rename, KillAt::fsync}) {
        const int calls = calls_of_one_result(call);
        // journal, two backups, two files; and their syncs, the journal's removal's too
        EXPECT_GE(calls, call == KillAt::rename ? 5 : 9);
        bool saw_before = false, saw_after = false;
        for (int when = 1; when <= calls; ++when) {
            SCOPED_TRACE((call == KillAt::rename ? "rename " : "fsync ") + std::to_string(when));
            reset();
            ASSERT_TRUE(run_child(1, call, when));
            const int k = check_whole();
            EXPECT_TRUE(k == 0 || k == 1);
            (k == 0 ? saw_before : saw_after) = true;
        }
        EXPECT_TRUE(saw_before && saw_after) << "kills both before and after the journal";
    }
}

// Kills at random moments of a run of many results.
TEST_F(ResultKill, KillsAtRandomMomentsLeaveWholeResults) {
    const char* env = std::getenv("TA_KILL_ROUNDS");
    const int rounds = env ? std::atoi(env) : 60;
    std::mt19937 rng{std::random_device{}()};
    int last = 0, killed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        reset();
        killed += run_child(40, KillAt::none, 0, std::chrono::microseconds(200 + rng() % 20000));
        last = check_whole();
        if (HasFailure()) break;
    }
    EXPECT_GT(killed, 0);
    RecordProperty("last_results", last);
}

}  // namespace
