/*
 * Checks how a profile file is replaced: the new bytes go to a temporary beside it, which is then
 * renamed over the old file. Because of that order, a save that stops at any step before the
 * rename leaves the old file whole. The write functions return an empty string on success and the
 * system's error text otherwise, while read_file returns either the bytes or an error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "profile/file_io.h"
#include "profile/profile_test_support.h"

namespace {

using profile::Bytes;
using profile_test::read_bytes;
using profile_test::TempFolder;

TEST(ProfileFileIo, SaveReplacesTheWholeFileAndLeavesNoTemporary) {
    TempFolder dir;
    const std::string path = dir.file("PlayerName.dat");
    // Writing 54 bytes in place over these 500 without cutting the file would leave old bytes at
    // the end.
    profile_test::write_bytes(path, Bytes(500, 0xAA));  // longer than what replaces it

    const Bytes bytes = profile::encode_int32_file(42);
    ASSERT_EQ(profile::save_file_atomically(path, bytes), "");
    EXPECT_EQ(read_bytes(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(profile::temp_path_for(path)));

    const auto back = profile::read_file(path);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, bytes);
}

// A crash after the new bytes are on disk but before the rename: the old file is still whole.
TEST(ProfileFileIo, CrashBetweenWriteAndRenameKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("Total_Score.dat");
    const Bytes old_file = profile::encode_int32_file(100);
    ASSERT_EQ(profile::save_file_atomically(path, old_file), "");

    // Doing only the first half of a save leaves the folder as a crash before the rename would.
    ASSERT_EQ(profile::write_temp_file(profile::temp_path_for(path), profile::encode_int32_file(200)), "");
    EXPECT_EQ(read_bytes(path), old_file);

    // The next save is not disturbed by the temporary the crash left behind.
    const Bytes new_file = profile::encode_int32_file(300);
    ASSERT_EQ(profile::save_file_atomically(path, new_file), "");
    EXPECT_EQ(read_bytes(path), new_file);
    EXPECT_FALSE(std::filesystem::exists(profile::temp_path_for(path)));
}

TEST(ProfileFileIo, FullDiskMidWriteKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("TobScore.dat");
    const Bytes old_file = profile::encode_int32_file(7);
    ASSERT_EQ(profile::save_file_atomically(path, old_file), "");

    std::string error;
    {
        profile_test::FileSizeLimit limit(20);  // the new file stops after 20 of its 54 bytes
        error = profile::save_file_atomically(path, profile::encode_int32_file(8));
    }
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_bytes(path), old_file);
    // A failed save removes its own half-written temporary.
    EXPECT_FALSE(std::filesystem::exists(profile::temp_path_for(path)));
}

TEST(ProfileFileIo, ReportsTheSystemsReason) {
    TempFolder dir;
    // The parent folder does not exist, and saving does not create it.
    EXPECT_EQ(profile::save_file_atomically(dir.file("missing/x.dat"), profile::encode_int32_file(1)),
              "No such file or directory");
    EXPECT_EQ(profile::read_file(dir.file("x.dat")).error, "No such file or directory");
    EXPECT_EQ(profile::read_file(dir.str()).error, "Is a directory");

    std::filesystem::create_directory(dir.file("taken.dat"));
    // The temporary can be written here; it is the rename over a directory that the system
    // refuses. The checks below make sure that the directory stays and the temporary goes.
    EXPECT_EQ(profile::save_file_atomically(dir.file("taken.dat"), profile::encode_int32_file(1)), "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("taken.dat.tmp")));
}

}  // namespace
