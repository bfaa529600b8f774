/*
 * Runs the static GAME_SUPER profile state against real files in a temporary folder and checks the
 * values in memory, the bytes on disk and the log lines. Class_Init sets the defaults and the four
 * file paths, First_Data then loads each file or creates it with its default, and each Save_ call
 * writes one file. That state is static and outlives a test, so the fixture points the data path
 * at its own folder and runs Class_Init before each body. Calling Class_Init again inside a test
 * stands for a new process: memory starts over while the files stay.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "profile/profile_state.h"
#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"
#include "support/file_faults.h"

namespace {

using profile::Bytes;
using profile_test::read_bytes;
using profile_test::write_bytes;
using Lines = std::vector<std::string>;

Bytes int_file(int32_t v) { return profile::encode_int32_file(v); }
// The result is dereferenced without a check, so the text passed in must be one that encodes.
Bytes name_file(const std::string& s) { return *profile::encode_string_file(s).value; }

// gtest builds a new fixture object for each test, so each test gets its own `dir`. The GAME_SUPER
// statics belong to the process and have to be reset in SetUp.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // The data path must be set first, because Class_Init builds the four file paths from it.
        platform::set_persistent_data_path(dir.str());
        GAME_SUPER::Class_Init();
    }

    // These helpers spell the file names out instead of reading GAME_SUPER's path members, so a
    // wrong member path shows up as a file that is not where the test looks.
    std::string selection() const { return dir.file("selectplayer.dat"); }
    std::string best() const { return dir.file("TobScore.dat"); }
    std::string total() const { return dir.file("Total_Score.dat"); }
    std::string name() const { return dir.file("PlayerName.dat"); }

    profile_test::TempFolder dir;
};

TEST_F(Profile, ClassInitialisationSetsValuesAndPaths) {
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
    EXPECT_EQ(GAME_SUPER::TopScore, 0);
    EXPECT_EQ(GAME_SUPER::Total_Score, 0);
    // Absent is a state of its own, different from an empty name;
    // EmptyNameFileStaysEmptyAndTheNameAbsent relies on the difference.
    EXPECT_FALSE(GAME_SUPER::Real_Player_name.has_value());
    EXPECT_EQ(GAME_SUPER::SelectPlayer_path, dir.str() + "/selectplayer.dat");
    EXPECT_EQ(GAME_SUPER::TopSocre_path, dir.str() + "/TobScore.dat");
    EXPECT_EQ(GAME_SUPER::Total_Socre_path, dir.str() + "/Total_Score.dat");
    EXPECT_EQ(GAME_SUPER::PlayerName_path, dir.str() + "/PlayerName.dat");
}

TEST_F(Profile, FirstRunCreatesTheFourFilesWithTheirDefaults) {
    engine::LogCapture log;
    GAME_SUPER::First_Data();

    // First_Data logs the selection path before anything else. Creating a file with its default
    // adds no line, so a first run logs just this one.
    EXPECT_EQ(log.lines(), Lines{selection()});
    // The value of an integer file starts at byte 49, low byte first, so setting that byte to 1
    // turns a stored 0 into a stored 1 without encoding 1 here.
    Bytes holding_1 = profile_test::int_file_holding_0();
    holding_1[49] = 0x01;
    EXPECT_EQ(read_bytes(selection()), holding_1);
    EXPECT_EQ(read_bytes(best()), profile_test::int_file_holding_0());
    EXPECT_EQ(read_bytes(total()), profile_test::int_file_holding_0());
    EXPECT_EQ(read_bytes(name()), profile_test::string_file_holding_Player());
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
    EXPECT_EQ(GAME_SUPER::TopScore, 0);
    EXPECT_EQ(GAME_SUPER::Total_Score, 0);
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "Player");
    // Exactly four entries means that creating the files left no temporary and no backup behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.str()), {}), 4);
}

TEST_F(Profile, LaterRunLoadsEachFileIntoItsOwnValue) {
    GAME_SUPER::First_Data();
    // Save_SelectPlayer writes its argument and does not touch SelectPlayer_num, so the test sets
    // both, as a caller has to.
    GAME_SUPER::SelectPlayer_num = 9;
    GAME_SUPER::Save_SelectPlayer(9);
    GAME_SUPER::Save_TopScore(300);
    // The argument is an amount to add; the total is 0 here, so 12345 is also the new total.
    GAME_SUPER::Save_Total_Score(12345);
    GAME_SUPER::Save_Real_Player_nam("플레이어");

    GAME_SUPER::Class_Init();  // a new process
    engine::LogCapture log;
    GAME_SUPER::First_Data();
    // The selection path comes first, then one "file exists" line for each of the four files.
    EXPECT_EQ(log.lines(), (Lines{selection(), "파일이 있음", "파일이 있음", "파일이 있음", "파일이 있음"}));
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 9);
    EXPECT_EQ(GAME_SUPER::TopScore, 300);
    EXPECT_EQ(GAME_SUPER::Total_Score, 12345);
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "플레이어");
}

// One row per loader. `load` is a plain function pointer, which works because the loaders are
// static and take no arguments.
struct LoaderCase {
    const char* file;
    void (*load)();
    Bytes present;                         // a valid file of its kind
    std::function<std::string()> value;    // the value, printed
    std::string loaded;                    // what `present` loads
};

// Missing, empty and present files, for each of the four loaders.
TEST_F(Profile, LoadersLogMissingEmptyAndPresentFiles) {
    // The inner lambda holds a reference to the static itself, so each call prints the value at
    // that moment and not the one from when the table was built.
    const auto num = [](const int32_t& v) { return [&v] { return std::to_string(v); }; };
    // The numbers differ from the defaults, so a loader that does nothing fails. They also cover a
    // negative value and the largest int32_t, while 5 lies inside the skin range and is taken as
    // it is.
    const LoaderCase cases[] = {
        {"selectplayer.dat", GAME_SUPER::Load_SelectPlayer, int_file(5), num(GAME_SUPER::SelectPlayer_num), "5"},
        {"TobScore.dat", GAME_SUPER::Load_TopScore, int_file(-40), num(GAME_SUPER::TopScore), "-40"},
        {"Total_Score.dat", GAME_SUPER::Load_Total_Score, int_file(INT32_MAX), num(GAME_SUPER::Total_Score), "2147483647"},
        {"PlayerName.dat", GAME_SUPER::Load_Real_Player_name, name_file("Gem젬"),
         [] { return GAME_SUPER::Real_Player_name.value_or("<none>"); }, "Gem젬"},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.file);
        GAME_SUPER::Class_Init();
        const std::string before = c.value();
        const std::string path = dir.file(c.file);
        // Removing a path that does not exist is not an error, so this needs no check first.
        std::filesystem::remove(path);
        {
            engine::LogCapture log;
            c.load();
            EXPECT_EQ(log.lines(), Lines{"파일없음 로드실패"});
            EXPECT_EQ(c.value(), before);
            // A loader on its own never creates the file it misses; First_Data is what writes the
            // defaults.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        {
            write_bytes(path, {});
            engine::LogCapture log;
            c.load();
            // An empty file gets a different message from a missing one, although both leave the
            // value as it was.
            EXPECT_EQ(log.lines(), Lines{"파일이 없음"});
            EXPECT_EQ(c.value(), before);
            EXPECT_EQ(std::filesystem::file_size(path), 0u);
        }
        {
            write_bytes(path, c.present);
            engine::LogCapture log;
            c.load();
            EXPECT_EQ(log.lines(), Lines{"파일이 있음"});
            EXPECT_EQ(c.value(), c.loaded);
        }
    }
}

TEST_F(Profile, EmptyNameFileStaysEmptyAndTheNameAbsent) {
    write_bytes(name(), {});
    engine::LogCapture log;
    GAME_SUPER::First_Data();
    // The other three files are missing and are created without a log line. The empty name file
    // counts as present, so it is neither filled with "Player" nor reported as invalid.
    EXPECT_EQ(log.lines(), (Lines{selection(), "파일이 없음"}));
    EXPECT_FALSE(GAME_SUPER::Real_Player_name.has_value());
    EXPECT_EQ(std::filesystem::file_size(name()), 0u);

    GAME_SUPER::Save_Real_Player_nam("");
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "");
    // A saved empty name still takes 24 bytes, the part of a string file that is not text. That is
    // how an empty name on disk differs from a file with no name in it.
    EXPECT_EQ(read_bytes(name()).size(), 24u);
}

TEST_F(Profile, SaveTotalScoreAddsAndWritesTheNewTotal) {
    GAME_SUPER::First_Data();
    GAME_SUPER::Save_Total_Score(100);
    // With the file gone, only a real write can bring it back, so this shows that adding 0 does
    // not skip the save.
    std::filesystem::remove(total());
    GAME_SUPER::Save_Total_Score(0);  // rewrites the unchanged total
    EXPECT_EQ(GAME_SUPER::Total_Score, 100);
    EXPECT_EQ(read_bytes(total()), int_file(100));

    GAME_SUPER::Save_Total_Score(25);
    // The same amount twice has to count twice: 100 + 25 + 25 = 150.
    GAME_SUPER::Save_Total_Score(25);
    EXPECT_EQ(GAME_SUPER::Total_Score, 150);
    EXPECT_EQ(read_bytes(total()), int_file(150));

    // Near the top the total saturates instead of wrapping negative.
    for (const auto& [before, add] : {std::pair{INT32_MAX, 1}, std::pair{INT32_MAX - 10, 250}, std::pair{INT32_MAX, INT32_MAX}}) {
        // The sum starts from memory, not from the file, so setting the static is enough to begin
        // near the top. In the second case INT32_MAX - 10 + 250 would pass the limit by 240 and is
        // held at INT32_MAX.
        GAME_SUPER::Total_Score = before;
        EXPECT_TRUE(GAME_SUPER::Save_Total_Score(add));
        EXPECT_EQ(GAME_SUPER::Total_Score, INT32_MAX);
        EXPECT_EQ(read_bytes(total()), int_file(INT32_MAX));
    }
    EXPECT_EQ(read_bytes(best()), int_file(0));  // the best score is a file of its own
}

TEST_F(Profile, SaveTopScoreAndSelectionWriteButLeaveTheValue) {
    GAME_SUPER::First_Data();
    GAME_SUPER::Save_TopScore(70);
    // Unlike Save_Total_Score, this save neither adds nor updates memory: the file holds 70 while
    // TopScore stays 0 until the next load.
    EXPECT_EQ(GAME_SUPER::TopScore, 0);
    EXPECT_EQ(read_bytes(best()), int_file(70));

    GAME_SUPER::Save_SelectPlayer(12);
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
    EXPECT_EQ(read_bytes(selection()), int_file(12));
    EXPECT_EQ(read_bytes(total()), int_file(0));
}

// Present, not empty, not a valid file of its kind: reported, value kept, file left as found.
TEST_F(Profile, InvalidFilesAreReportedAndLeftAlone) {
    struct Case {
        std::string path;
        Bytes bytes;
        std::string reason;
    };
    // An integer file is 54 bytes: the value at offsets 49 to 52 and the end record at 53. One
    // extra byte makes 55, and the first 50 bytes keep just one of the four value bytes.
    Bytes long_int = int_file(3);
    long_int.push_back(0);
    const Bytes short_int(long_int.begin(), long_int.begin() + 50);
    // The rows follow the order in which First_Data loads the files, because the expected log is
    // built from them in this order.
    const Case cases[] = {
        {selection(), name_file("5"), "holds a string, not an integer"},
        {best(), long_int, "1 trailing byte after the end record at offset 53"},
        {total(), short_int, "file ends at offset 50 inside the value (4 bytes from offset 49)"},
        {name(), int_file(3), "holds an integer, not a string"},
    };
    for (const Case& c : cases) write_bytes(c.path, c.bytes);
    // These values differ from the defaults and from the numbers in the bad files, so neither a
    // reset nor a partial load could go unnoticed.
    GAME_SUPER::SelectPlayer_num = 4;
    GAME_SUPER::TopScore = 5;
    GAME_SUPER::Total_Score = 6;
    GAME_SUPER::Real_Player_name = "Kept";

    engine::LogCapture log;
    GAME_SUPER::First_Data();
    Lines expected{selection()};
    for (const Case& c : cases) {
        // The "file exists" line comes before the decoding, so an invalid file gives two lines:
        // that one and then the reason.
        expected.push_back("파일이 있음");
        expected.push_back("cannot load " + c.path + ": " + c.reason);
    }
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 4);
    EXPECT_EQ(GAME_SUPER::TopScore, 5);
    EXPECT_EQ(GAME_SUPER::Total_Score, 6);
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "Kept");
    for (const Case& c : cases) EXPECT_EQ(read_bytes(c.path), c.bytes) << c.path;

    // The value kept in memory is 6, so adding 1 writes 7; nothing is taken from the bad file.
    GAME_SUPER::Save_Total_Score(1);  // the next save of that value replaces the bad file
    EXPECT_EQ(read_bytes(total()), int_file(7));
}

TEST_F(Profile, FailedSavesLeaveMemoryAndFileUnchanged) {
    GAME_SUPER::First_Data();
    GAME_SUPER::Save_Total_Score(50);
    GAME_SUPER::Save_Real_Player_nam("Before");

    engine::LogCapture log;
    {
        // The limit holds for this block alone. Both files on disk are longer than 10 bytes, so
        // the copy kept as .bak is the first write to hit it, and the save stops before the real
        // file is touched.
        profile_test::FileSizeLimit full_disk(10);
        GAME_SUPER::Save_Total_Score(5);
        GAME_SUPER::Save_Real_Player_nam("After");
    }
    EXPECT_EQ(log.lines(), (Lines{"cannot save " + total() + ": cannot keep its backup " + total() + ".bak: File too large",
                                  "cannot save " + name() + ": cannot keep its backup " + name() + ".bak: File too large"}));
    EXPECT_EQ(GAME_SUPER::Total_Score, 50);
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "Before");
    EXPECT_EQ(read_bytes(total()), int_file(50));
    EXPECT_EQ(read_bytes(name()), name_file("Before"));

    log.clear();
    // The byte 0xFF never occurs in UTF-8, so the name is refused with a reason of its own, and
    // memory and file keep "Before".
    GAME_SUPER::Save_Real_Player_nam("bad\xFF");
    EXPECT_EQ(log.lines(), Lines{"cannot save " + name() + ": name is not valid UTF-8"});
    EXPECT_EQ(GAME_SUPER::Real_Player_name, "Before");
    EXPECT_EQ(read_bytes(name()), name_file("Before"));
}

// A data folder that cannot be used: every save says why and the game goes on in memory.
TEST_F(Profile, UnusableDataFolderKeepsTheValuesInMemory) {
    const std::string not_a_folder = dir.file("plain-file");
    write_bytes(not_a_folder, {0x01});
    platform::set_persistent_data_path(not_a_folder);
    // The paths from SetUp still point into `dir`; running Class_Init again rebuilds them under
    // the plain file, where nothing can be created.
    GAME_SUPER::Class_Init();

    engine::LogCapture log;
    GAME_SUPER::First_Data();
    GAME_SUPER::Save_Total_Score(10);
    GAME_SUPER::Save_TopScore(10);
    const std::string why = ": Not a directory";
    // First_Data tries to create the four defaults and each attempt logs its failure. The last two
    // lines come from the explicit saves of the total and the best score.
    EXPECT_EQ(log.lines(), (Lines{GAME_SUPER::SelectPlayer_path,
                                  "cannot save " + GAME_SUPER::SelectPlayer_path + why,
                                  "cannot save " + GAME_SUPER::TopSocre_path + why,
                                  "cannot save " + GAME_SUPER::Total_Socre_path + why,
                                  "cannot save " + GAME_SUPER::PlayerName_path + why,
                                  "cannot save " + GAME_SUPER::Total_Socre_path + why,
                                  "cannot save " + GAME_SUPER::TopSocre_path + why}));
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
    // A save that fails does not add its amount, so the total is still 0. The name stays absent
    // too, because its default reaches memory only when it could be written.
    EXPECT_EQ(GAME_SUPER::Total_Score, 0);
    EXPECT_FALSE(GAME_SUPER::Real_Player_name.has_value());
    EXPECT_EQ(read_bytes(not_a_folder), Bytes{0x01});
}

TEST_F(Profile, UnreadableFileIsReported) {
    std::filesystem::create_directory(best());  // present, but not a file
    engine::LogCapture log;
    GAME_SUPER::Load_TopScore();
    // The "file exists" line is not logged here: something that is not a regular file is turned
    // down before that point.
    EXPECT_EQ(log.lines(), Lines{"cannot load " + best() + ": not a regular file"});
}

// What the folder holds besides the four files: the names of files moved aside.
std::vector<std::string> moved_aside(const profile_test::TempFolder& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".unreadable-") != std::string::npos) out.push_back(e.path().string());
    // Full paths are returned so that a caller can compare them with the path named in the log.
    return out;
}

// A total file present but not readable as a total: the load keeps the value in memory and leaves
// the file as found; the next save moves it aside (named in the log) and only then writes anew.
TEST_F(Profile, UnreadableFilesAreMovedAsideBeforeTheNextSave) {
    using test_support::FileFault;
    // `plant` puts the bad file in place, `load_error` is the reason expected in the log, and
    // `kept` is the type the entry must have before and after it is moved, with links not
    // followed.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
        std::optional<FileFault> fault;
        std::string load_error;
        std::filesystem::file_type kept;
    };
    // The inner lambda keeps its own copy of the bytes, since it is called long after this helper
    // has returned.
    const auto bytes = [](Bytes b) { return [b](const std::string& p) { write_bytes(p, b); }; };
    Bytes cut = int_file(1000);
    cut.resize(40);
    // Opening a FIFO that has no writer can block, and /dev/zero never ends, so a loader that read
    // before looking at the type would hang on these rows.
    const Case cases[] = {
        {"corrupt", bytes(cut), std::nullopt, "file ends at offset 40 inside the member name (7 bytes from offset 40)",
         std::filesystem::file_type::regular},
        {"a string", bytes(name_file("1000")), std::nullopt, "holds a string, not an integer", std::filesystem::file_type::regular},
        {"fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, std::nullopt, "not a regular file",
         std::filesystem::file_type::fifo},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, std::nullopt,
         "a link, which is not read here", std::filesystem::file_type::symlink},
        {"dangling link", [](const std::string& p) { std::filesystem::create_symlink("/nowhere/at/all", p); },
         std::nullopt, "a link, which is not read here", std::filesystem::file_type::symlink},
        {"trailing byte", [](const std::string& p) { Bytes b = int_file(1000); b.push_back(0); write_bytes(p, b); },
         std::nullopt, "1 trailing byte after the end record at offset 53", std::filesystem::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps the count of moved files at one; the fixture's `dir`
        // stays free for the comparison copy below.
        profile_test::TempFolder folder;
        platform::set_persistent_data_path(folder.str());
        GAME_SUPER::Class_Init();
        const std::string path = GAME_SUPER::Total_Socre_path;
        c.plant(path);
        {
            std::optional<test_support::FileFaults> faults;
            if (c.fault) faults.emplace(*c.fault);
            engine::LogCapture log;
            GAME_SUPER::First_Data();
            const Lines lines = log.lines();
            // The line is searched for and not compared as a whole log, because First_Data also
            // logs its path line and, for some rows, a "file exists" line.
            EXPECT_NE(std::find(lines.begin(), lines.end(), "cannot load " + path + ": " + c.load_error), lines.end());
        }
        EXPECT_EQ(GAME_SUPER::Total_Score, 0);
        // symlink_status looks at the link itself, so the dangling link is still seen as a link
        // and not as a missing file.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.kept);
        EXPECT_TRUE(moved_aside(folder).empty());

        engine::LogCapture log;
        EXPECT_TRUE(GAME_SUPER::Save_Total_Score(250));
        const std::vector<std::string> aside = moved_aside(folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(log.lines(), Lines{"moved unreadable " + path + " aside to " + aside[0]});
        EXPECT_EQ(std::filesystem::symlink_status(aside[0]).type(), c.kept);
        if (c.kept == std::filesystem::file_type::regular && !c.fault) {
            // The original path holds the new total by now, so the same bytes are planted again
            // elsewhere as the reference for the moved file.
            c.plant(dir.file("planted"));
            EXPECT_EQ(read_bytes(aside[0]), read_bytes(dir.file("planted")));
        }
        EXPECT_EQ(read_bytes(path), int_file(250));

        GAME_SUPER::Save_Total_Score(1);  // moved once, then saved as usual
        EXPECT_EQ(moved_aside(folder).size(), 1u);
        EXPECT_EQ(read_bytes(path), int_file(251));
    }
}

// One failure to open, or a few, is retried: the total is loaded, not counted again from 0.
TEST_F(Profile, TransientErrorsAtLoadAreRetried) {
    write_bytes(total(), int_file(1000));
    for (const int err : {EIO, ENOSPC, EINTR}) {
        SCOPED_TRACE(err);
        GAME_SUPER::Class_Init();
        // The number of failures is one less than the loader's attempts, so the last attempt is
        // the one that succeeds.
        test_support::FileFaults faults({test_support::FileFault::Call::open, err, platform::read_attempts - 1, "Total_Score"});
        GAME_SUPER::First_Data();
        EXPECT_EQ(GAME_SUPER::Total_Score, 1000);
        // Without this count the test would also pass if the faults had never been reached.
        EXPECT_EQ(faults.failed(), platform::read_attempts - 1);
    }
    // 1000 + 250 gives 1250; a load that had given up would have left 0 in memory and put 250 in
    // the file.
    GAME_SUPER::Save_Total_Score(250);
    EXPECT_EQ(read_bytes(total()), int_file(1250));
    EXPECT_TRUE(moved_aside(dir).empty());
}

TEST_F(Profile, FailedSavesAreCountedAndAFailedFolderSyncIsReported) {
    GAME_SUPER::First_Data();
    EXPECT_EQ(GAME_SUPER::save_failures(), 0);
    {
        test_support::FileFaults faults({test_support::FileFault::Call::write, ENOSPC, 1});
        EXPECT_FALSE(GAME_SUPER::Save_Total_Score(40));
    }
    // The amount is added only when the file could be written, so the failed 40 is not part of the
    // total, and saving 40 again below gives 40 and not 80.
    EXPECT_EQ(GAME_SUPER::Total_Score, 0);
    EXPECT_EQ(GAME_SUPER::save_failures(), 1);

    engine::LogCapture log;
    {
        // The rename is done by the time the folder is synced. That sync is what makes the new
        // directory entry last through a crash, so its failure gives a warning while the save
        // returns true.
        test_support::FileFaults faults({test_support::FileFault::Call::fsync, EIO, -1, "", true});
        EXPECT_TRUE(GAME_SUPER::Save_Total_Score(40));
    }
    // The new file is in place, so memory follows it; the save still counts as failed.
    EXPECT_EQ(log.lines(), Lines{"saved " + total() + ", but it may not survive a crash: cannot sync its folder: Input/output error"});
    EXPECT_EQ(GAME_SUPER::Total_Score, 40);
    EXPECT_EQ(read_bytes(total()), int_file(40));
    EXPECT_EQ(GAME_SUPER::save_failures(), 2);
    EXPECT_FALSE(GAME_SUPER::Save_Real_Player_nam("bad\xFF"));
    // A name refused for its bytes counts as a failed save just like a disk error.
    EXPECT_EQ(GAME_SUPER::save_failures(), 3);
}

// A skin number we have no model for shows skin 1; the file keeps its number.
TEST_F(Profile, SkinOutsideTheRangeShowsSkinOne) {
    // 0 and 17 lie just outside the range 1 to 16; the two int32_t limits cover the extremes.
    for (const int32_t stored : {0, -1, 17, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(stored);
        GAME_SUPER::Class_Init();
        // Class_Init already sets 1, so starting from 7 proves that the loader is what puts 1
        // there.
        GAME_SUPER::SelectPlayer_num = 7;
        write_bytes(selection(), int_file(stored));
        engine::LogCapture log;
        GAME_SUPER::Load_SelectPlayer();
        EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
        EXPECT_EQ(log.lines(), (Lines{"파일이 있음", "skin " + std::to_string(stored) + " in " + selection() +
                                                         " is not one of 1 to 16; showing skin 1"}));
        EXPECT_EQ(read_bytes(selection()), int_file(stored));
    }
    // Both ends of the range belong to it and load without being replaced.
    for (const int32_t stored : {1, 16}) {
        write_bytes(selection(), int_file(stored));
        GAME_SUPER::Load_SelectPlayer();
        EXPECT_EQ(GAME_SUPER::SelectPlayer_num, stored);
    }
}

TEST_F(Profile, StateShowsTheFourValuesByName) {
    // An absent name is shown as JSON null, not as an empty string. The values are compared as
    // parsed JSON, so the order of the keys does not matter.
    EXPECT_EQ(profile_state(), nlohmann::json::parse(R"({"SelectPlayer_num":1,"TopScore":0,"Total_Score":0,"Real_Player_name":null})"));
    GAME_SUPER::First_Data();
    GAME_SUPER::Save_Total_Score(30);
    GAME_SUPER::Save_Real_Player_nam("젬");
    EXPECT_EQ(profile_state(), nlohmann::json::parse(R"({"SelectPlayer_num":1,"TopScore":0,"Total_Score":30,"Real_Player_name":"젬"})"));
}

}  // namespace
