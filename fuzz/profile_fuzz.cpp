// The profile from bytes to files and back. The readers must accept exactly the files the writers
// make; the loaders, given any bytes in a profile file, must keep a value in range and never
// destroy the file; the next save must move an unreadable file aside whole and then hold exactly the
// value saved.
//
// Input: a 6-byte header, then the bytes planted in one profile file.
//   byte 0   which file gets the bytes (selection, best, total, name)
//   byte 1   for each other file, two bits: a valid file, missing, empty, or the same bytes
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

std::vector<std::string> moved_aside(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder()))
        if (e.path().string().rfind(path + ".unreadable-", 0) == 0) out.push_back(e.path().string());
    return out;
}

std::optional<std::int32_t> stored_int(const std::string& path) { return profile::read_int32_file(read_bytes(path)).value; }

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
    GAME_SUPER::Class_Init();
    const std::string paths[4] = {GAME_SUPER::SelectPlayer_path, GAME_SUPER::TopSocre_path, GAME_SUPER::Total_Socre_path,
                                  GAME_SUPER::PlayerName_path};
    const Bytes valid[4] = {profile::encode_int32_file(3), profile::encode_int32_file(40), profile::encode_int32_file(500),
                            *profile::encode_string_file("Fuzz").value};
    const int target = data[0] % 4;
    for (int f = 0; f < 4; ++f) {
        const int how = f == target ? 3 : (data[1] >> (2 * f)) & 3;
        if (how == 0) write_bytes(paths[f], valid[f]);
        if (how == 2) write_bytes(paths[f], {});
        if (how == 3) write_bytes(paths[f], bytes);
    }
    Bytes before[4];
    for (int f = 0; f < 4; ++f) before[f] = read_bytes(paths[f]);

    GAME_SUPER::First_Data();

    check(GAME_SUPER::SelectPlayer_num >= 1 && GAME_SUPER::SelectPlayer_num <= GAME_SUPER::Skin_count);
    for (int f = 0; f < 4; ++f) {
        // Loading writes a file only where there was none; whatever was there is left as it was.
        if (!fs::exists(fs::symlink_status(paths[f]))) std::abort();
        if (!before[f].empty() || fs::file_size(paths[f]) == 0) check(read_bytes(paths[f]) == before[f]);
    }
    const bool total_readable = profile::read_int32_file(before[2]) || before[2].empty();
    const std::int32_t total_before = GAME_SUPER::Total_Score;
    if (const auto stored = stored_int(paths[2]); stored && !before[2].empty()) check(total_before == *stored);

    check(GAME_SUPER::Save_Total_Score(score));
    const auto expected = std::clamp<std::int64_t>(std::int64_t{total_before} + score, INT32_MIN, INT32_MAX);
    check(GAME_SUPER::Total_Score == expected);
    check(stored_int(paths[2]) == GAME_SUPER::Total_Score);
    const auto aside = moved_aside(paths[2]);
    if (total_readable) {
        check(aside.empty());
    } else {
        check(aside.size() == 1 && read_bytes(aside[0]) == before[2]);
    }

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
