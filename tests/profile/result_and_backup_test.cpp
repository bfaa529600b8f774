// One match result as one update, the backups that keep each file's previous good copy, and the
// files a run leaves alone because it could not read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "profile/profile_test_support.h"
#include "profile/result_journal.h"
#include "profile/single_value_file.h"
#include "support/file_faults.h"

namespace {

using profile::Bytes;
using profile_test::read_bytes;
using profile_test::write_bytes;
using test_support::FileFault;

Bytes int_file(int32_t v) { return profile::encode_int32_file(v); }

class Earnings : public ::testing::Test {
protected:
    void SetUp() override {
        write_bytes(best(), int_file(5));
        write_bytes(total(), int_file(100000));
        start();
    }
    void start(bool writable = true) {
        platform::set_persistent_data_path(dir.str(), writable);
        GAME_SUPER::Class_Init();
        GAME_SUPER::First_Data();
    }
    // What the results do with a score.
    bool credit(int32_t S) {
        const GAME_SUPER::ResultSave saved = GAME_SUPER::Save_Result(S);
        if (S > GAME_SUPER::TopScore && saved.saved) GAME_SUPER::TopScore = S;
        if (saved.saved) GAME_SUPER::Total_Score = saved.total;
        return saved.saved;
    }
    std::string best() const { return dir.file("TobScore.dat"); }
    std::string total() const { return dir.file("Total_Score.dat"); }
    std::string journal() const { return dir.file("result.journal"); }
    int files_named(const std::string& part) const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.path().filename().string().find(part) != std::string::npos;
        return n;
    }

    profile_test::TempFolder dir;
};

TEST_F(Earnings, AResultWritesBothFilesAndKeepsTheirPreviousCopies) {
    EXPECT_TRUE(credit(90));
    EXPECT_EQ(read_bytes(best()), int_file(90));
    EXPECT_EQ(read_bytes(total()), int_file(100090));
    EXPECT_EQ(read_bytes(best() + ".bak"), int_file(5));
    EXPECT_EQ(read_bytes(total() + ".bak"), int_file(100000));
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_TRUE(credit(10)) << "not a new best: only the total changes";
    EXPECT_EQ(read_bytes(best()), int_file(90));
    EXPECT_EQ(read_bytes(best() + ".bak"), int_file(5));
    EXPECT_EQ(read_bytes(total()), int_file(100100));
    EXPECT_EQ(read_bytes(total() + ".bak"), int_file(100090));
    EXPECT_TRUE(GAME_SUPER::can_save());
}

// A journal a crash left: rolled forward before anything reads the files, whatever of it was
// applied already.
TEST_F(Earnings, AJournalLeftByACrashIsRolledForwardAtStart) {
    const std::string text = profile::encode_result_journal(
        {{"TobScore.dat", int_file(90)}, {"Total_Score.dat", int_file(100090)}});
    for (const bool best_written : {false, true}) {
        SCOPED_TRACE(best_written);
        SetUp();
        if (best_written) write_bytes(best(), int_file(90));
        write_bytes(journal(), Bytes(text.begin(), text.end()));
        start();
        EXPECT_EQ(GAME_SUPER::TopScore, 90);
        EXPECT_EQ(GAME_SUPER::Total_Score, 100090);
        EXPECT_EQ(read_bytes(total()), int_file(100090));
        EXPECT_FALSE(std::filesystem::exists(journal()));
    }
}

// A journal that is not one this program wrote is kept aside and not applied; a folder this run
// may not write keeps its journal for a later run and writes nothing.
TEST_F(Earnings, ADamagedJournalIsKeptAsideAndAnUnwritableFolderKeepsItsJournal) {
    std::string text = profile::encode_result_journal({{"Total_Score.dat", int_file(7)}});
    std::string damaged = text;
    damaged[damaged.find("Total")] = 't';
    write_bytes(journal(), Bytes(damaged.begin(), damaged.end()));
    engine::LogCapture log;
    start();
    EXPECT_EQ(GAME_SUPER::Total_Score, 100000);
    EXPECT_EQ(files_named("result.journal.damaged-"), 1);
    EXPECT_FALSE(std::filesystem::exists(journal()));

    write_bytes(journal(), Bytes(text.begin(), text.end()));
    start(false);
    EXPECT_EQ(read_bytes(total()), int_file(100000));
    EXPECT_TRUE(std::filesystem::exists(journal()));
    EXPECT_FALSE(GAME_SUPER::can_save());
    EXPECT_FALSE(credit(50));
    EXPECT_EQ(read_bytes(total()), int_file(100000));
}

// A damaged file with a good backup: the backup's value, the damaged file kept aside, the backup's
// bytes back in place. Without a backup the value keeps what it holds, as before.
TEST_F(Earnings, ADamagedFileIsRestoredFromItsBackup) {
    ASSERT_TRUE(credit(90));
    const struct {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"trailing byte", [](const std::string& p) { Bytes b = read_bytes(p); b.push_back(0); write_bytes(p, b); }},
        {"cut", [](const std::string& p) { Bytes b = read_bytes(p); b.resize(30); write_bytes(p, b); }},
        {"a string", [](const std::string& p) { write_bytes(p, *profile::encode_string_file("100090").value); }},
        {"a fifo", [](const std::string& p) { std::filesystem::remove(p); ::mkfifo(p.c_str(), 0644); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(total(), int_file(100090));
        write_bytes(total() + ".bak", int_file(100000));
        const int aside = files_named(".unreadable-");
        c.damage(total());
        engine::LogCapture log;
        start();
        EXPECT_TRUE(log.contains("restoring " + total() + " from its backup " + total() + ".bak"));
        EXPECT_EQ(GAME_SUPER::Total_Score, 100000);
        EXPECT_EQ(read_bytes(total()), int_file(100000));
        EXPECT_EQ(files_named(".unreadable-"), aside + 1) << "never deleted";
    }
    std::filesystem::remove(total() + ".bak");
    write_bytes(total(), {0x00, 0x01});
    start();
    EXPECT_EQ(GAME_SUPER::Total_Score, 0) << "no backup: the value keeps what it holds";
}

// Errors that may pass and refused permissions: the value is out of reach, not bad, so nothing of
// a result is written this run and nothing is moved aside; the window says saving is off.
TEST_F(Earnings, AFileThatCouldNotBeReadIsNotWrittenThatRun) {
    const struct {
        const char* what;
        FileFault fault;
    } cases[] = {
        {"EIO on every read", {FileFault::Call::open, EIO, -1, "Total_Score.dat"}},
        {"EINTR on every read", {FileFault::Call::open, EINTR, -1, "Total_Score.dat"}},
        {"EAGAIN on every read", {FileFault::Call::open, EAGAIN, -1, "TobScore.dat"}},
        {"permission refused", {FileFault::Call::open, EACCES, -1, "Total_Score.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        {
            test_support::FileFaults faults(c.fault);
            start();
        }
        EXPECT_FALSE(GAME_SUPER::can_save());
        EXPECT_FALSE(credit(90)) << "either file out of reach holds the whole result back";
        if (c.fault.path_part == "Total_Score.dat") {
            EXPECT_FALSE(GAME_SUPER::Save_Total_Score(90));
        }
        EXPECT_EQ(read_bytes(best()), int_file(5));
        EXPECT_EQ(read_bytes(total()), int_file(100000));
        EXPECT_EQ(files_named(".unreadable-"), 0);
        EXPECT_FALSE(std::filesystem::exists(journal()));
        start();
        EXPECT_EQ(GAME_SUPER::Total_Score, 100000) << "the next run reads it again";
        EXPECT_TRUE(credit(90));
        EXPECT_EQ(read_bytes(total()), int_file(100090));
    }
}

// A run without the folder's lock writes nothing at all: no default files, no result, no bonus.
TEST_F(Earnings, AFolderThisRunMayNotWriteIsLeftAsItIs) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    write_bytes(total(), int_file(100000));
    start(false);
    EXPECT_FALSE(std::filesystem::exists(best()));
    EXPECT_FALSE(credit(90));
    EXPECT_FALSE(GAME_SUPER::Save_Total_Score(90));
    EXPECT_FALSE(GAME_SUPER::Save_Real_Player_nam("Other"));
    EXPECT_EQ(read_bytes(total()), int_file(100000));
    EXPECT_EQ(GAME_SUPER::Total_Score, 100000);
    EXPECT_FALSE(GAME_SUPER::can_save());
    EXPECT_EQ(files_named(".dat"), 1);
}

// A result whose files cannot all be written after its journal: memory takes the result (the
// journal finishes it at the next start) and nothing else writes those files until then.
TEST_F(Earnings, AResultCutShortByAFailingDiskIsFinishedFromItsJournal) {
    {
        test_support::FileFaults faults({FileFault::Call::rename, EIO, -1, "Total_Score.dat"});
        EXPECT_TRUE(credit(90));
    }
    EXPECT_EQ(GAME_SUPER::Total_Score, 100090);
    EXPECT_TRUE(std::filesystem::exists(journal()));
    EXPECT_FALSE(GAME_SUPER::can_save());
    EXPECT_FALSE(GAME_SUPER::Save_Total_Score(10)) << "would be undone by the journal";
    start();
    EXPECT_EQ(GAME_SUPER::TopScore, 90);
    EXPECT_EQ(GAME_SUPER::Total_Score, 100090);
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_TRUE(GAME_SUPER::can_save());
}

TEST(ResultJournal, ReadsWhatItWritesAndRefusesAnythingElse) {
    const std::vector<profile::JournalEntry> entries{{"TobScore.dat", int_file(90)}, {"Total_Score.dat", int_file(100090)}};
    const std::string text = profile::encode_result_journal(entries);
    const auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const auto back = profile::read_result_journal(bytes(text));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back, entries);

    std::string cut = text.substr(0, text.size() - 1);
    std::string renamed = text;
    renamed.replace(renamed.find("TobScore.dat"), 12, "../../x.dat1");
    const struct {
        std::string bytes;
        const char* error;
    } refused[] = {
        {"", "not a result journal"},
        {cut, "the journal is cut short"},
        {text + "x", "the journal is cut short"},
        {renamed, "the journal's checksum does not match"},
        {profile::encode_result_journal({{"../x.dat", int_file(1)}}), "the journal names a file that is not the profile's"},
        {profile::encode_result_journal({{"Total_Score.dat", int_file(1)}, {"Total_Score.dat", int_file(2)}}),
         "the journal names Total_Score.dat twice"},
        {profile::encode_result_journal({{"Total_Score.dat", Bytes{1, 2, 3}}}),
         "the journal's bytes for Total_Score.dat are not a profile file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.bytes);
        const auto r = profile::read_result_journal(bytes(c.bytes));
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.error);
    }
}

}  // namespace
