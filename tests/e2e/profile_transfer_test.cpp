// --export-profile and --import-profile: a played profile carried to another folder and back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "profile/profile_bundle.h"
#include "profile/single_value_file.h"
#include "support/files.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::read_bytes;
using test_support::run_program;
using test_support::TempFolder;

// Runs the program as a child process and compares the files that exporting and importing a
// profile leave behind. The first test plays a match, exports its folder to a bundle, imports that
// into a second folder, then tries a corrupted copy; each step needs what the one before left on
// disk. The second test goes through refused command lines while holding the lock of one folder
// itself. files_in takes the before and after pictures of a folder, leaving out the lock file,
// which is no part of the profile.
std::map<std::string, Bytes> files_in(const std::string& folder) {
    std::map<std::string, Bytes> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != ".lock") out[e.path().filename().string()] = read_bytes(e.path().string());
    return out;
}

TEST(ProfileTransfer, APlayedProfileCarriesToAnotherFolderByteForByte) {
    TempFolder dir;
    const std::string played = dir.file("played"), other = dir.file("other"), bundle = dir.file("me.taprofile");
    const auto match = run_program({"--headless", "--autoplay", "--seed", "3", "--name", "이동", "--data-dir", played}, dir.str());
    ASSERT_EQ(match.status, 0) << match.err;

    const auto exported = run_program({"--data-dir", played, "--export-profile", bundle}, dir.str());
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "exported the profile to " + bundle + "\n");

    // The other folder has a profile of its own, which the import keeps as .bak.
    std::filesystem::create_directories(other);
    // The folder holds just this one file before the import, with a total of 42 that can be told
    // from the imported one when the .bak is read back.
    const Bytes old_total = profile::encode_int32_file(42);
    test_support::write_bytes(other + "/Total_Score.dat", old_total);
    const auto imported = run_program({"--data-dir", other, "--import-profile", bundle}, dir.str());
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (std::string_view name : profile::profile_file_names)
        EXPECT_EQ(read_bytes(other + "/" + std::string(name)), read_bytes(played + "/" + std::string(name))) << name;
    EXPECT_EQ(read_bytes(other + "/Total_Score.dat.bak"), old_total);

    // One byte changed anywhere: refused, every file as it was.
    Bytes damaged = read_bytes(bundle);
    // Flipping the lowest bit is sure to change the byte, whatever it holds, and keeps the length,
    // so the refusal cannot come from a short file.
    damaged[damaged.size() / 2] ^= 0x01;
    test_support::write_bytes(bundle, damaged);
    // Taken after the good import, so it includes the .bak; a refused import that rotated backups
    // again would show up as a difference too.
    const auto before = files_in(other);
    const auto refused = run_program({"--data-dir", other, "--import-profile", bundle}, dir.str());
    EXPECT_EQ(refused.status, 9);
    EXPECT_NE(refused.err.find("not imported: the file is damaged"), std::string::npos) << refused.err;
    EXPECT_EQ(files_in(other), before);
}

TEST(ProfileTransfer, RefusalsSayWhyWithTheirCodes) {
    TempFolder dir;
    const std::string empty = dir.file("empty"), held = dir.file("held");
    std::filesystem::create_directories(held);
    // A flock belongs to one opening of the file, so the program, which opens .lock for itself,
    // conflicts with this one until the descriptor is closed below.
    const int lock = ::open((held + "/.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"--data-dir", empty, "--export-profile", dir.file("x")}, 9, "cannot export the profile: " + empty + "/selectplayer.dat is missing"},
        {{"--data-dir", empty, "--import-profile", dir.file("nowhere")}, 9, "cannot read " + dir.file("nowhere")},
        {{"--data-dir", held, "--export-profile", dir.file("x")}, 8, "is in use by another program"},
        {{"--headless", "--export-profile", dir.file("x")}, 2, "take only --data-dir besides"},
        {{"--export-profile", dir.file("x"), "--import-profile", dir.file("y")}, 2, "do not go together"},
        {{"--import-profile"}, 2, "--import-profile needs a value"},
    };
    for (const auto& c : cases) {
        const auto r = run_program(c.args, dir.str());
        EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The export rows share the target x, so one check after the loop shows that none of them left
    // a bundle behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    ::close(lock);
}

}  // namespace
