/*
 * Checks the bundle that carries the four profile files between folders as one block of bytes: its
 * layout, the round trip through export and import, and what gets refused. Export reads a folder
 * and encodes it, and import decodes the bundle and then replaces the files in the target. A
 * bundle is accepted only as a whole, so the tests compare snapshots of the folder to show that a
 * refused import changed nothing. Files already in the target are kept as .bak when they are good
 * and moved aside when they are damaged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/input/recording.h"
#include "profile/profile_bundle.h"
#include "profile/profile_test_support.h"

namespace {

using profile::Bytes;
using profile_test::read_bytes;
using profile_test::TempFolder;
using profile_test::write_bytes;

Bytes int_file(int32_t v) { return profile::encode_int32_file(v); }
Bytes name_file(const std::string& s) { return *profile::encode_string_file(s).value; }

// Every file in the folder, name to bytes: what "untouched" is checked against.
std::map<std::string, Bytes> snapshot(const TempFolder& dir) {
    // Folders and FIFOs are recorded with no bytes, since reading them would fail or block; for
    // those a comparison sees only the name.
    std::map<std::string, Bytes> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        out[entry.path().filename().string()] = entry.is_regular_file() ? read_bytes(entry.path().string()) : Bytes{};
    return out;
}

void fill(const TempFolder& dir, const profile::ProfileFiles& files) {
    // The index ties contents to names: the order is skin, best score, total, name, as in the
    // bundle.
    for (std::size_t i = 0; i < profile::profile_file_count; ++i)
        write_bytes(dir.file(profile::profile_file_names[i]), files[i]);
}

profile::ProfileFiles some_profile() {
    // The four contents all differ, so two files that changed places would be noticed.
    return {int_file(12), int_file(95), int_file(2'000'000'000), name_file("달리기 선수")};
}

// A bundle whose checksum is made right again after `edit`, so the edit alone is what is refused.
Bytes edited(Bytes bundle, const std::function<void(Bytes&)>& edit) {
    // The last four bytes are the checksum. It is cut off before the edit, so `edit` sees the body
    // alone and may also change its length.
    bundle.resize(bundle.size() - 4);
    edit(bundle);
    const uint32_t crc = engine::crc32(std::string_view(reinterpret_cast<const char*>(bundle.data()), bundle.size()));
    // The checksum is stored low byte first, so 0x11223344 would be appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) bundle.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return bundle;
}

TEST(ProfileBundle, LayoutIsTheFourFilesBehindNamesAndSizesWithAChecksum) {
    const profile::ProfileFiles files = {int_file(1), int_file(0), int_file(0), name_file("Player")};
    const Bytes bundle = *profile::encode_profile_bundle(files);
    // Each entry is a length byte, the name, a four-byte size and the contents. That makes 8 + 75
    // + 71 + 74 + 49 + 4 = 281 bytes.
    ASSERT_EQ(bundle.size(), 8u + (1 + 16 + 4 + 54) + (1 + 12 + 4 + 54) + (1 + 15 + 4 + 54) + (1 + 14 + 4 + 30) + 4);
    EXPECT_EQ(std::string(bundle.begin(), bundle.begin() + 8), "TAPROF01");
    // The first entry starts right after the eight-byte mark: name length at 8, name at 9 to 24,
    // size at 25 to 28 with the low byte first, contents at 29 to 82.
    EXPECT_EQ(bundle[8], 16);
    EXPECT_EQ(std::string(bundle.begin() + 9, bundle.begin() + 25), "selectplayer.dat");
    EXPECT_EQ(Bytes(bundle.begin() + 25, bundle.begin() + 29), (Bytes{54, 0, 0, 0}));
    EXPECT_EQ(Bytes(bundle.begin() + 29, bundle.begin() + 83), files[0]);
    const auto back = profile::read_profile_bundle(bundle);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back, files);
}

TEST(ProfileBundle, ExportThenImportCarriesTheFilesByteForByte) {
    TempFolder from, to;
    // An empty name file is a profile file too (a name with no value).
    for (const profile::ProfileFiles& files :
         {some_profile(), profile::ProfileFiles{int_file(-7), int_file(INT32_MIN), int_file(INT32_MAX), Bytes{}}}) {
        fill(from, files);
        // The target starts with other values, so a file that the import skipped would still hold
        // the old ones.
        fill(to, {int_file(3), int_file(4), int_file(5), name_file("old")});
        const auto bundle = profile::export_profile(from.str());
        ASSERT_TRUE(bundle) << bundle.error;
        const auto imported = profile::import_profile(to.str(), *bundle);
        ASSERT_TRUE(imported) << imported.error;
        for (std::size_t i = 0; i < profile::profile_file_count; ++i)
            EXPECT_EQ(read_bytes(to.file(profile::profile_file_names[i])), files[i]) << profile::profile_file_names[i];
    }
}

TEST(ProfileBundle, ImportKeepsGoodFilesAsBakAndMovesDamagedOnesAside) {
    TempFolder dir;
    write_bytes(dir.file("selectplayer.dat"), int_file(4));
    write_bytes(dir.file("TobScore.dat"), Bytes{0x00, 0x01, 0x02});   // damaged
    write_bytes(dir.file("Total_Score.dat"), Bytes{});                 // empty: nothing worth keeping
    write_bytes(dir.file("Total_Score.dat.bak"), int_file(777));      // an earlier good copy stays
    // no name file at all
    ASSERT_TRUE(profile::import_profile(dir.str(), *profile::encode_profile_bundle(some_profile())));

    EXPECT_EQ(read_bytes(dir.file("selectplayer.dat.bak")), int_file(4));
    // Backing up the empty file would have replaced this good copy with nothing.
    EXPECT_EQ(read_bytes(dir.file("Total_Score.dat.bak")), int_file(777));
    EXPECT_FALSE(std::filesystem::exists(dir.file("TobScore.dat.bak")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("PlayerName.dat.bak")));
    // What follows ".unreadable-" is not fixed by the test, so the moved file is found by the
    // start of its name and counted.
    int aside = 0;
    for (const auto& [name, bytes] : snapshot(dir))
        if (name.starts_with("TobScore.dat.unreadable-")) {
            ++aside;
            EXPECT_EQ(bytes, (Bytes{0x00, 0x01, 0x02}));
        }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(read_bytes(dir.file("TobScore.dat")), some_profile()[1]);
}

TEST(ProfileBundle, AnyDamageIsRefusedAndLeavesTheFolderUntouched) {
    const Bytes good = *profile::encode_profile_bundle(some_profile());
    // The offsets follow the layout test. Byte 7 ends the mark, byte 9 is the first letter of the
    // first name, and bytes 25 to 28 are the first size: FF FF there means 65535 bytes, and a 1 in
    // byte 28 means 54 + 16777216. Rows built with `edited` carry a matching checksum, so the
    // check behind it has to refuse them.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"another file", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"later version", edited(good, [](Bytes& b) { b[7] = '2'; })},
        {"trailing byte", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"trailing byte inside the checksum", edited(good, [](Bytes& b) { b.push_back(0); })},
        {"entries out of order", edited(good, [](Bytes& b) { b[9] = 'T'; })},
        {"size past the end", edited(good, [](Bytes& b) { b[25] = 0xFF; b[26] = 0xFF; })},
        {"size above the cap", edited(good, [](Bytes& b) { b[28] = 0x01; })},
        {"integer of the wrong layout", edited(good, [](Bytes& b) { b[29 + 22] = 0x0D; })},
        {"name file where an integer goes", [&] {
             profile::ProfileFiles files = some_profile();
             Bytes b = *profile::encode_profile_bundle(files);
             return edited(b, [&](Bytes& body) {
                 // Swap the best-score file for a name file of the same length, sizes fixed up.
                 const Bytes wrong = name_file(std::string(54 - 24, 'x'));
                 // The second entry's contents start at 8 + 75 + 1 + 12 + 4 = 100. A name file is
                 // 24 bytes plus its text, so 30 letters make the same 54 bytes and the size field
                 // stays true.
                 std::copy(wrong.begin(), wrong.end(), body.begin() + 8 + 75 + 1 + 12 + 4);
             });
         }()},
        {"name that is not UTF-8", [&] {
             profile::ProfileFiles files = some_profile();
             files[3] = name_file("ab");
             Bytes b = *profile::encode_profile_bundle(files);
             // With the checksum cut off, the body ends with the name file. Its last byte is the
             // end record, so the one before it is the "b" of "ab".
             return edited(b, [](Bytes& body) { body[body.size() - 2] = 0xFF; });
         }()},
    };
    // Every cut and every flipped byte of a good bundle.
    for (std::size_t n = 0; n < good.size(); ++n) cases.emplace_back("cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + n));
    for (std::size_t n = 0; n < good.size(); ++n) {
        Bytes b = good;
        // Flipping a bit always changes the byte, and the old checksum is kept, so even damage
        // inside a score or the name is noticed.
        b[n] ^= 0x10;
        cases.emplace_back("byte " + std::to_string(n) + " flipped", b);
    }

    TempFolder dir;
    fill(dir, {int_file(2), int_file(50), int_file(1234), name_file("keep me")});
    // One snapshot serves all the cases, because none of them may change the folder.
    const auto before = snapshot(dir);
    for (const auto& [what, bundle] : cases) {
        // Reading and importing are tried separately: the first shows that the bytes are refused,
        // the second that the refusal comes before anything is written.
        const auto read = profile::read_profile_bundle(bundle);
        EXPECT_FALSE(read) << what;
        const auto imported = profile::import_profile(dir.str(), bundle);
        EXPECT_FALSE(imported) << what;
        EXPECT_FALSE(imported.error.empty()) << what;
        EXPECT_EQ(snapshot(dir), before) << what;
    }
}

TEST(ProfileBundle, ExportAndImportRefuseAFolderTheyCannotReadWhole) {
    // `spoil` damages one file of a complete folder, and `error_names` is text that the export
    // error must contain.
    struct Case {
        std::string what;
        std::function<void(const TempFolder&)> spoil;
        std::string error_names;
    };
    const std::vector<Case> cases = {
        {"missing total", [](const TempFolder& d) { std::filesystem::remove(d.file("Total_Score.dat")); }, "Total_Score.dat is missing"},
        {"damaged name", [](const TempFolder& d) { write_bytes(d.file("PlayerName.dat"), Bytes{1, 2, 3}); }, "PlayerName.dat is damaged"},
        {"folder at the skin", [](const TempFolder& d) {
             std::filesystem::remove(d.file("selectplayer.dat"));
             std::filesystem::create_directory(d.file("selectplayer.dat"));
         }, "selectplayer.dat"},
        {"FIFO at the best score", [](const TempFolder& d) {
             std::filesystem::remove(d.file("TobScore.dat"));
             // An ASSERT inside the lambda leaves only the lambda; the test itself goes on, with
             // the failure recorded.
             ASSERT_EQ(::mkfifo(d.file("TobScore.dat").c_str(), 0600), 0);
         }, "TobScore.dat"},
    };
    const Bytes bundle = *profile::encode_profile_bundle(some_profile());
    for (const Case& c : cases) {
        TempFolder dir;
        fill(dir, {int_file(2), int_file(50), int_file(1234), name_file("keep me")});
        c.spoil(dir);
        const auto exported = profile::export_profile(dir.str());
        ASSERT_FALSE(exported) << c.what;
        EXPECT_NE(exported.error.find(c.error_names), std::string::npos) << c.what << ": " << exported.error;
        // Import copes with missing and damaged files; what it cannot read it refuses to replace.
        if (c.what.starts_with("folder") || c.what.starts_with("FIFO")) {
            // Taken after the spoiling, so it shows what the import alone does. The FIFO stands at
            // the second file, so an import that replaced files one by one before checking them
            // all would already have changed the skin file.
            const auto before = snapshot(dir);
            EXPECT_FALSE(profile::import_profile(dir.str(), bundle)) << c.what;
            EXPECT_EQ(snapshot(dir), before) << c.what;
        }
    }
}

}  // namespace
