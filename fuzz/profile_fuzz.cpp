// The profile from bytes to files and back, with its backups and the result journal. The readers
// must accept exactly the files the writers make; the start, given any bytes in a profile file, a
// backup or the journal, must keep a value in range, never destroy a file (an unreadable one is
// restored from a good backup and kept aside whole, a journal that does not read is kept aside),
// and roll a good journal forward; the next save must hold exactly the value saved.
//
// Input: a 6-byte header, then the bytes planted in one file.
//   byte 0   which file gets the bytes: 0-3 a profile file (selection, best, total, name), 4-7 its
//            backup, 8 the result journal
//   byte 1   for each profile file not planted, two bits: a valid file, missing, empty, or the
//            planted bytes
//   2..5     the score credited after loading (little-endian, 32-bit signed)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "profile/result_journal.h"
#include "profile/single_value_file.h"

namespace {

namespace fs = std::filesystem;
using profile::Bytes;

void check(bool ok) {
    if (!ok) std::abort();
}

void readers_accept_exactly_what_writers_make(std::span<const std::uint8_t> file) {
    const Bytes bytes(file.begin(), file.end());
    const auto number = profile::read_int32_file(file);
    check(number.value.has_value() == number.error.empty());
    if (number) check(profile::encode_int32_file(*number.value) == bytes);
    const auto name = profile::read_string_file(file);
    check(name.value.has_value() == name.error.empty());
    if (name) {
        const auto again = profile::encode_string_file(*name.value);
        check(again && *again.value == bytes);
    }
    check(!(number && name));  // one file is never both kinds
    const auto journal = profile::read_result_journal(file);
    if (journal) {
        const std::string text = profile::encode_result_journal(*journal);
        check(Bytes(text.begin(), text.end()) == bytes);
    }
}

// One folder for the whole run, removed at exit (kept alive past the static destructors for that).
const std::string& folder() {
    static const std::string* dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "ta-profile-fuzz-XXXXXX").string();
        check(::mkdtemp(tmpl.data()) != nullptr);
        std::atexit([] { fs::remove_all(folder()); });
        return new std::string(tmpl);
    }();
    return *dir;
}

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> kept_aside(const std::string& path, const char* label) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder()))
        if (e.path().string().rfind(path + "." + label + "-", 0) == 0) out.push_back(e.path().string());
    return out;
}

std::optional<std::int32_t> stored_int(const std::string& path) { return profile::read_int32_file(read_bytes(path)).value; }

bool good_file(int f, const Bytes& b) {
    return f == 3 ? bool(profile::read_string_file(b)) : bool(profile::read_int32_file(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::span<const std::uint8_t> planted(data + 6, size - 6);
    readers_accept_exactly_what_writers_make(planted);
    const Bytes bytes(planted.begin(), planted.end());
    std::int32_t score = 0;
    for (int i = 0; i < 4; ++i) score |= std::int32_t(std::uint32_t{data[2 + i]} << (8 * i));

    for (const auto& e : fs::directory_iterator(folder())) fs::remove_all(e.path());
    platform::set_persistent_data_path(folder());
    engine::LogCapture quiet;
    // The paths first, from a folder without a journal; the planted files go in after.
    GAME_SUPER::Class_Init();
    const std::string paths[4] = {GAME_SUPER::SelectPlayer_path, GAME_SUPER::TopSocre_path, GAME_SUPER::Total_Socre_path,
                                  GAME_SUPER::PlayerName_path};
    const std::string journal = folder() + "/" + profile::result_journal_name;
    const Bytes valid[4] = {profile::encode_int32_file(3), profile::encode_int32_file(40), profile::encode_int32_file(500),
                            *profile::encode_string_file("Fuzz").value};
    const int target = data[0] % 9;
    for (int f = 0; f < 4; ++f) {
        const int how = f == target ? 3 : (data[1] >> (2 * f)) & 3;
        if (how == 0) write_bytes(paths[f], valid[f]);
        if (how == 2) write_bytes(paths[f], {});
        if (how == 3) write_bytes(paths[f], bytes);
        // Every file has a good backup unless the backup is what gets the bytes.
        write_bytes(paths[f] + ".bak", target == 4 + f ? bytes : valid[f]);
    }
    if (target == 8) write_bytes(journal, bytes);
    Bytes before[4];
    for (int f = 0; f < 4; ++f) before[f] = read_bytes(paths[f]);

    GAME_SUPER::Class_Init();   // rolls the journal forward
    GAME_SUPER::First_Data();

    check(GAME_SUPER::SelectPlayer_num >= 1 && GAME_SUPER::SelectPlayer_num <= GAME_SUPER::Skin_count);
    check(!fs::exists(fs::symlink_status(journal)));
    const auto entries = target == 8 ? profile::read_result_journal(bytes) : decltype(profile::read_result_journal(bytes)){};
    if (target == 8) check(bool(entries) == kept_aside(journal, "damaged").empty());
    for (int f = 0; f < 4; ++f) {
        check(fs::exists(fs::symlink_status(paths[f])));
        const Bytes now = read_bytes(paths[f]);
        const Bytes backup = read_bytes(paths[f] + ".bak");
        const std::string name = fs::path(paths[f]).filename().string();
        const profile::JournalEntry* rolled = nullptr;
        if (entries)
            for (const auto& e : *entries.value)
                if (e.file == name) rolled = &e;
        if (rolled) {
            check(now == rolled->bytes);   // the journal's bytes, whatever was there
        } else if (!before[f].empty() && !good_file(f, before[f]) && good_file(f, backup)) {
            // Restored from its backup, the unreadable file kept aside whole.
            check(now == backup);
            const auto aside = kept_aside(paths[f], "unreadable");
            check(aside.size() == 1 && read_bytes(aside[0]) == before[f]);
        } else if (!before[f].empty() || fs::file_size(paths[f]) == 0) {
            check(now == before[f]);   // loading writes a file only where there was none
        }
    }
    const Bytes total_now = read_bytes(paths[2]);
    const bool total_readable = profile::read_int32_file(total_now) || total_now.empty();
    const auto aside_before = kept_aside(paths[2], "unreadable");
    const std::int32_t total_before = GAME_SUPER::Total_Score;
    if (const auto stored = stored_int(paths[2]); stored) check(total_before == *stored);

    check(GAME_SUPER::Save_Total_Score(score));
    const auto expected = std::clamp<std::int64_t>(std::int64_t{total_before} + score, INT32_MIN, INT32_MAX);
    check(GAME_SUPER::Total_Score == expected);
    check(stored_int(paths[2]) == GAME_SUPER::Total_Score);
    // The backup holds the good file the save replaced.
    if (profile::read_int32_file(total_now) && total_now != read_bytes(paths[2])) check(read_bytes(paths[2] + ".bak") == total_now);
    const auto aside = kept_aside(paths[2], "unreadable");
    if (total_readable) {
        check(aside.size() == aside_before.size());
    } else {
        check(aside.size() == aside_before.size() + 1);
    }

    // A result: both files, through the journal, and no journal left.
    const std::int32_t best_before = GAME_SUPER::TopScore;
    const GAME_SUPER::ResultSave result = GAME_SUPER::Save_Result(score);
    check(result.saved);
    check(stored_int(paths[2]) == result.total);
    if (score > best_before) check(stored_int(paths[1]) == score);
    check(!fs::exists(fs::symlink_status(journal)));

    const std::string name(planted.begin(), planted.end());
    const Bytes name_file = read_bytes(paths[3]);
    const bool saved = GAME_SUPER::Save_Real_Player_nam(name);
    check(saved == profile::is_valid_utf8(name));
    if (saved) check(*profile::read_string_file(read_bytes(paths[3])).value == name);
    if (!saved) check(read_bytes(paths[3]) == name_file);

    // Nothing else is left behind: no temporary, no probe.
    for (const auto& e : fs::directory_iterator(folder())) {
        const std::string n = e.path().filename().string();
        check(n.find(".tmp-") == std::string::npos);
    }
    return 0;
}
