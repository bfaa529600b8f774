/*
 * Checks how data files are saved, read, moved aside and locked, using real files in temporary
 * folders. A save goes through a uniquely named temporary that is renamed over the target, so the
 * tests break off or fail that sequence at different points and then look at the bytes and names
 * left on disk. Helper objects such as FileSizeLimit and FileFaults make system calls fail for as
 * long as they are in scope. Tests that take a folder with init_data_folder change process-wide
 * state, so they end by setting the data path back to ".".
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "support/file_faults.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test_support::FileFault;
using test_support::FileFaults;
using test_support::FileSizeLimit;
using test_support::read_bytes;
using test_support::write_bytes;
using test_support::TempFolder;

// Directory iteration has no fixed order, so the names go into a set. Dot files are listed too,
// which lets a comparison with the full expected set catch a stray temporary.
std::set<std::string> names_in(const TempFolder& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
    return out;
}

// The two differ in length as well as in value: 30 new bytes written over 54 old ones in place
// would leave 24 old bytes at the end and match neither.
const Bytes kOld(54, 0x11);
const Bytes kNew(30, 0x22);

TEST(DataFolderFiles, SaveReplacesTheWholeFileAndLeavesNoTemporary) {
    TempFolder dir;
    const std::string path = dir.file("PlayerName.dat");
    write_bytes(path, Bytes(500, 0xAA));  // longer than what replaces it

    const platform::Saved saved = platform::save_file_atomically(path, kNew);
    EXPECT_TRUE(saved) << saved.error;
    // Writing over the old file without truncating it would give 500 bytes here, not 30.
    EXPECT_EQ(read_bytes(path), kNew);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"PlayerName.dat"});

    const auto back = platform::read_data_file(path);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back, kNew);
}

// A crash after the new bytes are on disk but before the rename: the old file is still whole.
TEST(DataFolderFiles, CrashBetweenWriteAndRenameKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("Total_Score.dat");
    write_bytes(path, kOld);

    // Does the first half of a save and stops before the rename, which leaves the disk as a crash
    // at that moment would. The result holds the temporary's path.
    const auto temp = platform::write_temp_file(path, kNew);
    ASSERT_TRUE(temp) << temp.error;
    EXPECT_EQ(read_bytes(path), kOld);
    EXPECT_EQ(read_bytes(*temp), kNew);

    // The next save is not disturbed by the temporary the crash left behind.
    const Bytes newer(54, 0x33);
    EXPECT_TRUE(platform::save_file_atomically(path, newer));
    EXPECT_EQ(read_bytes(path), newer);
    // The leftover still has its own bytes, so the second save picked another name for its
    // temporary instead of reusing this one.
    EXPECT_EQ(read_bytes(*temp), kNew);
}

TEST(DataFolderFiles, FullDiskMidWriteKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("TobScore.dat");
    write_bytes(path, kOld);
    platform::Saved saved;
    {
        FileSizeLimit limit(20);  // the new file stops after 20 of its 54 bytes
        saved = platform::save_file_atomically(path, Bytes(54, 0x44));
    }
    EXPECT_FALSE(platform::in_place(saved));
    // This is the system's text for EFBIG, the error for writing past a process's file size limit,
    // which stands in for a full disk here.
    EXPECT_EQ(saved.error, "File too large");
    EXPECT_EQ(read_bytes(path), kOld);
    // A failed save also has to remove its half-written temporary, or repeated failures would fill
    // the folder.
    EXPECT_EQ(names_in(dir), std::set<std::string>{"TobScore.dat"});
}

TEST(DataFolderFiles, ReportsTheSystemsReason) {
    TempFolder dir;
    EXPECT_EQ(platform::save_file_atomically(dir.file("missing/x.dat"), kNew).error, "No such file or directory");
    EXPECT_EQ(platform::read_data_file(dir.file("x.dat")).error, "No such file or directory");

    fs::create_directory(dir.file("taken.dat"));
    // A file cannot be renamed over a directory. The directory has to survive the attempt, and the
    // temporary must not stay beside it.
    const platform::Saved saved = platform::save_file_atomically(dir.file("taken.dat"), kNew);
    EXPECT_FALSE(platform::in_place(saved));
    EXPECT_EQ(saved.error, "Is a directory");
    EXPECT_TRUE(fs::is_directory(dir.file("taken.dat")));
    EXPECT_EQ(names_in(dir), std::set<std::string>{"taken.dat"});
    // One byte over the cap, 1048577 bytes, is refused on saving, just as read_data_file refuses
    // it on reading. Otherwise a save could succeed and never be read back.
    EXPECT_FALSE(platform::in_place(platform::save_file_atomically(dir.file("big.dat"), Bytes(platform::max_data_file_size + 1))));
}

// Only regular files are read, without blocking and never past the cap.
TEST(DataFolderFiles, ReadsRegularFilesOnly) {
    TempFolder dir;
    const std::string fifo = dir.file("fifo.dat");
    // A plain open of a FIFO for reading waits until a writer appears. None does here, so a
    // blocking open would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.dat"));
    fs::create_directory(dir.file("folder.dat"));
    const std::string huge = dir.file("huge.dat");
    write_bytes(huge, {});
    // Growing an empty file this way gives it the wanted size without writing a megabyte of data.
    fs::resize_file(huge, platform::max_data_file_size + 1);
    const std::string largest = dir.file("largest.dat");
    write_bytes(largest, {});
    fs::resize_file(largest, platform::max_data_file_size);

    fs::create_symlink(largest, dir.file("link.dat"));
    const std::string settings = dir.file("settings.txt");
    write_bytes(settings, {});
    // At 65537 bytes this is far below the default cap, so its refusal depends on the smaller
    // max_size passed with the case.
    fs::resize_file(settings, platform::max_settings_file_size + 1);

    // Links are refused in the data folder, where the program also writes; elsewhere a link is
    // read through, and what it leads to must still be a regular file within the cap.
    const platform::ReadOptions follow{.follow_links = true};
    // zero.dat appears twice to tell two checks apart: by default the link itself is refused,
    // while with follow_links the link is passed and the device behind it is refused.
    const struct {
        std::string path;
        platform::ReadOptions options;
        std::string error;
        platform::ReadError kind;
    } refused[] = {
        {fifo, {}, "not a regular file", platform::ReadError::refused},
        {dir.file("zero.dat"), {}, "a link, which is not read here", platform::ReadError::refused},
        {dir.file("zero.dat"), follow, "not a regular file", platform::ReadError::refused},
        {dir.file("link.dat"), {}, "a link, which is not read here", platform::ReadError::refused},
        {dir.file("folder.dat"), {}, "not a regular file", platform::ReadError::refused},
        {huge, {}, "larger than 1048576 bytes", platform::ReadError::refused},
        {settings, {.max_size = platform::max_settings_file_size}, "larger than 65536 bytes", platform::ReadError::refused},
        {dir.file("none.dat"), {}, "No such file or directory", platform::ReadError::missing},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const platform::FileRead read = platform::read_data_file(c.path, c.options);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error, c.error);
        // The kind separates a file that is absent from one that is there but not acceptable, so
        // callers need not compare message texts.
        EXPECT_EQ(read.code, c.kind);
    }
    // The cap is inclusive: exactly 1048576 bytes are read in full, both directly and through a
    // followed link.
    for (const auto& [path, options] : {std::pair{largest, platform::ReadOptions{}}, std::pair{dir.file("link.dat"), follow}}) {
        const auto read = platform::read_data_file(path, options);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read->size(), platform::max_data_file_size);
    }
}

// Links planted where the old fixed names were, or at the file itself, are replaced or left
// alone, never written through.
TEST(DataFolderFiles, PlantedLinksAreNeverWrittenThrough) {
    TempFolder dir, outside;
    const std::string victim = outside.file("victim");
    write_bytes(victim, kOld);
    const std::string path = dir.file("Total_Score.dat");
    // Opening either of these names for writing in the ordinary way would follow the link and
    // change the victim.
    fs::create_symlink(victim, path + ".tmp");
    fs::create_symlink(victim, dir.file(".write-test"));

    EXPECT_TRUE(platform::save_file_atomically(path, kNew));
    const auto folder = platform::init_data_folder(dir.str());
    EXPECT_TRUE(folder) << folder.error;
    // The first save left a regular file here, and a symlink cannot be created under a name that
    // is taken.
    fs::remove(path);
    fs::create_symlink(victim, path);
    EXPECT_TRUE(platform::save_file_atomically(path, kNew));

    EXPECT_EQ(read_bytes(victim), kOld);
    // Renaming replaces the link itself, not the file it points to.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_bytes(path), kNew);
    platform::set_persistent_data_path(".");
}

// A crash between writing and renaming leaves a temporary; the next program to take the folder
// removes it, and nothing else.
TEST(DataFolderFiles, TakingTheFolderRemovesStaleTemporaries) {
    TempFolder dir;
    const std::string path = dir.file("Total_Score.dat");
    write_bytes(path, kOld);
    const auto left = platform::write_temp_file(path, kNew);
    ASSERT_TRUE(left) << left.error;
    const auto probe = platform::create_unique_file(dir.file(".write-test"), "probe");
    ASSERT_TRUE(probe) << probe.error;
    ::close(probe->fd);
    // Near misses for the cleanup: matching on ".tmp" alone would delete the first three, and the
    // last is named like a file that was moved aside.
    for (const char* kept : {"Total_Score.dat.tmp", "notes.tmp-12-zz", "a.tmp-x-0123456789abcdef", "Total_Score.dat.unreadable-1"})
        write_bytes(dir.file(kept), kOld);

    const auto folder = platform::init_data_folder(dir.str());
    ASSERT_TRUE(folder) << folder.error;
    // Taking the folder adds .lock, while the temporary and the probe are both gone.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{".lock", "Total_Score.dat", "Total_Score.dat.tmp", "notes.tmp-12-zz",
                                                    "a.tmp-x-0123456789abcdef", "Total_Score.dat.unreadable-1"}));
    EXPECT_EQ(read_bytes(path), kOld);
    platform::set_persistent_data_path(".");
}

TEST(DataFolderFiles, TemporaryNamesAreUnique) {
    TempFolder dir;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        // The file comes back already open, and the caller has to close the descriptor. None of
        // the files is deleted, so all 50 names must coexist.
        const auto file = platform::create_unique_file(dir.file("x.dat"), "tmp");
        ASSERT_TRUE(file) << file.error;
        ::close(file->fd);
        EXPECT_TRUE(seen.insert(file->path).second) << file->path;
    }
}

// An error that may pass is tried again a few times; one that will not is reported at once.
TEST(DataFolderFiles, TransientReadErrorsAreRetried) {
    TempFolder dir;
    const std::string path = dir.file("TobScore.dat");
    write_bytes(path, kOld);
    // The expected count includes failed calls and those that got through: two failed opens and a
    // good one make 3. A count of -1 keeps the fault going, so EIO gives up after read_attempts
    // opens, while EACCES stops after the first.
    const struct {
        FileFault fault;
        bool read;
        int calls;
        std::string error;
    } cases[] = {
        {{FileFault::Call::open, EIO, 1, "TobScore"}, true, 2, ""},
        {{FileFault::Call::open, ENOSPC, 2, "TobScore"}, true, 3, ""},
        {{FileFault::Call::read, EIO, 1}, true, 3, ""},  // failed, then the bytes and the end
        {{FileFault::Call::open, EIO, -1, "TobScore"}, false, platform::read_attempts, "Input/output error"},
        {{FileFault::Call::open, EACCES, -1, "TobScore"}, false, 1, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + " " + std::to_string(c.calls));
        FileFaults faults(c.fault);
        const auto got = platform::read_data_file(path);
        EXPECT_EQ(bool(got), c.read);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(faults.calls(), c.calls);
    }
}

TEST(DataFolderFiles, FailedFolderSyncIsReported) {
    TempFolder dir;
    const std::string path = dir.file("Total_Score.dat");
    FileFaults faults({FileFault::Call::fsync, EIO, 1, "", true});
    const platform::Saved saved = platform::save_file_atomically(path, kNew);
    // The rename has already happened when the folder sync fails, so the new bytes are in place
    // although the save does not count as a full success. Callers must not take a false result to
    // mean that the old file is still there.
    EXPECT_TRUE(platform::in_place(saved));
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.code, platform::SaveError::not_synced);
    EXPECT_EQ(saved.error, "cannot sync its folder: Input/output error");
    EXPECT_EQ(read_bytes(path), kNew);
}

TEST(DataFolderFiles, MovingAsideNeverReplacesAFile) {
    TempFolder dir;
    const std::string path = dir.file("Total_Score.dat");
    std::set<std::string> asides;
    for (std::uint8_t i = 0; i < 3; ++i) {
        // Different bytes in each round would reveal an earlier aside being overwritten by a later
        // one.
        write_bytes(path, Bytes(3, i));
        const auto aside = platform::move_aside(path, "unreadable");
        ASSERT_TRUE(aside) << aside.error;
        EXPECT_EQ(aside->rfind(path + ".unreadable-", 0), 0u) << *aside;
        EXPECT_EQ(read_bytes(*aside), Bytes(3, i));
        asides.insert(*aside);
    }
    EXPECT_EQ(asides.size(), 3u);
    EXPECT_FALSE(fs::exists(path));
    // The last round moved the file away, so nothing is left under the original name to move.
    EXPECT_EQ(platform::move_aside(path, "unreadable").error, "No such file or directory");
}

// The folder belongs to the program that locked it; the lock goes with the folder in use.
TEST(DataFolderFiles, ALockedFolderIsInUse) {
    TempFolder dir, other;
    // A flock belongs to the open file, not to the process, so this separate descriptor conflicts
    // with init_data_folder just as another program's would.
    const int held = ::open(dir.file(".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    auto folder = platform::init_data_folder(dir.str());
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.code, platform::DataFolderError::in_use);
    EXPECT_EQ(folder.error, "data folder " + dir.str() + " is in use by another program; close it or choose another --data-dir");
    folder = platform::init_data_folder(other.str());
    EXPECT_TRUE(folder) << folder.error;

    ::close(held);
    // Closing the descriptor released its lock, so the same folder can now be taken.
    folder = platform::init_data_folder(dir.str());
    EXPECT_TRUE(folder) << folder.error;
    // Now ours: another taker is refused, and a switch to another folder lets it go.
    const int taker = ::open(dir.file(".lock").c_str(), O_RDWR);
    EXPECT_NE(::flock(taker, LOCK_EX | LOCK_NB), 0);
    folder = platform::init_data_folder(other.str());
    EXPECT_TRUE(folder) << folder.error;
    // The same call that was refused above now succeeds, which shows that the switch released the
    // lock.
    EXPECT_EQ(::flock(taker, LOCK_EX | LOCK_NB), 0);
    ::close(taker);
    // The lock file outlives the lock. Its presence alone does not mean that the folder is in use.
    EXPECT_EQ(names_in(dir), std::set<std::string>{".lock"});
    platform::set_persistent_data_path(".");
}

}  // namespace
