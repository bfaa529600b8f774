#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "profile/single_value_file.h"

int32_t GAME_SUPER::SelectPlayer_num = 1;
int32_t GAME_SUPER::TopScore = 0;
int32_t GAME_SUPER::Total_Score = 0;
std::optional<std::string> GAME_SUPER::Real_Player_name;

std::string GAME_SUPER::SelectPlayer_path;
std::string GAME_SUPER::TopSocre_path;
std::string GAME_SUPER::Total_Socre_path;
std::string GAME_SUPER::PlayerName_path;

namespace {

constexpr int32_t default_SelectPlayer_num = 1;
constexpr int32_t default_TopScore = 0;
constexpr int32_t default_Total_Score = 0;
constexpr const char* default_Real_Player_name = "Player";

// Files that are there but could not be read as their kind. Whatever they hold may still matter to
// the player, so they are moved aside before their value is written anew, never overwritten.
std::set<std::string> unreadable;
int32_t failed_saves = 0;

// Whether something is at `path`; fails when that cannot be told.
engine::Result<bool> presence(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return engine::Result<bool>::ok(false);
    if (ec) return engine::Result<bool>::fail(ec.message());
    return engine::Result<bool>::ok(true);
}

void log_cannot(const char* verb, const std::string& path, const std::string& why) {
    engine::log_line(std::string("cannot ") + verb + " " + path + ": " + why);
}

void cannot_load(const std::string& path, const std::string& why) {
    log_cannot("load", path, why);
    unreadable.insert(path);
}

// The loaders' steps. A file that is there but unreadable or not of its kind is reported and left
// where it is, and the value keeps what it holds, exactly as for an empty file. True when the
// value was read from the file.
template <class Value, class Read>
bool load_value(const std::string& path, Value& value, Read read) {
    const auto present = presence(path);
    if (!present) {
        cannot_load(path, present.error);
        return false;
    }
    if (!*present) {
        engine::log_line("파일없음 로드실패");
        return false;
    }
    const auto file = platform::read_data_file(path);
    if (!file) {
        cannot_load(path, file.error);
        return false;
    }
    if (file->empty()) {
        engine::log_line("파일이 없음");
        return false;
    }
    engine::log_line("파일이 있음");
    auto parsed = read(*file);
    if (!parsed) {
        cannot_load(path, parsed.error);
        return false;
    }
    value = std::move(*parsed.value);
    unreadable.erase(path);
    return true;
}

bool failed(const std::string& path, const std::string& why) {
    log_cannot("save", path, why);
    ++failed_saves;
    return false;
}

// Before a file found unreadable is replaced: rename it aside. False when it is still in the way.
bool keep_unreadable_file(const std::string& path) {
    if (!unreadable.contains(path)) return true;
    if (const auto aside = platform::move_aside(path, "unreadable")) {
        engine::log_line("moved unreadable " + path + " aside to " + *aside);
    } else {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) return failed(path, "cannot move the unreadable file aside: " + aside.error);
    }
    unreadable.erase(path);  // kept aside, or gone meanwhile
    return true;
}

// True when the file now holds exactly `bytes`; otherwise the old file is untouched and the log
// says why.
bool save_bytes(const std::string& path, const profile::Bytes& bytes) {
    if (!keep_unreadable_file(path)) return false;
    const platform::FileSave saved = platform::save_file_atomically(path, bytes);
    if (!saved.written) return failed(path, saved.error);
    if (!saved.error.empty()) {
        // In place, but the rename may not last a crash: the save counts as failed, the value as saved.
        engine::log_line("saved " + path + ", but it may not survive a crash: " + saved.error);
        ++failed_saves;
    }
    return true;
}

// First_Data's step for one value. The default goes into memory only once its file holds it, so a
// folder that cannot be written leaves memory as it was.
template <class SetDefault>
void load_or_create(const std::string& path, void (*load)(), const profile::Bytes& default_file, SetDefault set_default) {
    // Present, or not known to be missing: the loader says what is wrong with it.
    if (const auto present = presence(path); !present || *present) {
        load();
        return;
    }
    if (save_bytes(path, default_file)) set_default();
}

}  // namespace

void GAME_SUPER::init_profile() {
    SelectPlayer_num = 1;
    TopScore = 0;
    Total_Score = 0;
    Real_Player_name.reset();
    unreadable.clear();
    failed_saves = 0;

    const std::string& dir = platform::persistent_data_path();
    SelectPlayer_path = dir + "/selectplayer.dat";
    TopSocre_path = dir + "/TobScore.dat";
    Total_Socre_path = dir + "/Total_Score.dat";
    PlayerName_path = dir + "/PlayerName.dat";
}

void GAME_SUPER::First_Data() {
    engine::log_line(SelectPlayer_path);
    load_or_create(SelectPlayer_path, Load_SelectPlayer, profile::encode_int32_file(default_SelectPlayer_num),
                   [] { SelectPlayer_num = default_SelectPlayer_num; });
    load_or_create(TopSocre_path, Load_TopScore, profile::encode_int32_file(default_TopScore),
                   [] { TopScore = default_TopScore; });
    load_or_create(Total_Socre_path, Load_Total_Score, profile::encode_int32_file(default_Total_Score),
                   [] { Total_Score = default_Total_Score; });
    load_or_create(PlayerName_path, Load_Real_Player_name, *profile::encode_string_file(default_Real_Player_name).value,
                   [] { Real_Player_name = default_Real_Player_name; });
}

void GAME_SUPER::Load_SelectPlayer() {
    int32_t num = 0;
    if (!load_value(SelectPlayer_path, num, profile::read_int32_file)) return;
    // A skin we have no model for shows skin 1; the file keeps its number until a skin is chosen.
    if (num < 1 || num > Skin_count) {
        engine::log_line("skin " + std::to_string(num) + " in " + SelectPlayer_path + " is not one of 1 to " +
                         std::to_string(Skin_count) + "; showing skin 1");
        num = 1;
    }
    SelectPlayer_num = num;
}

void GAME_SUPER::Load_TopScore() { load_value(TopSocre_path, TopScore, profile::read_int32_file); }
void GAME_SUPER::Load_Total_Score() { load_value(Total_Socre_path, Total_Score, profile::read_int32_file); }
void GAME_SUPER::Load_Real_Player_name() { load_value(PlayerName_path, Real_Player_name, profile::read_string_file); }

bool GAME_SUPER::Save_SelectPlayer(int32_t num) { return save_bytes(SelectPlayer_path, profile::encode_int32_file(num)); }

bool GAME_SUPER::Save_TopScore(int32_t num) { return save_bytes(TopSocre_path, profile::encode_int32_file(num)); }

bool GAME_SUPER::Save_Total_Score(int32_t num) {
    // Saturating: a lifetime total near the top stays at the top instead of turning negative.
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Total_Score} + num, INT32_MIN, INT32_MAX));
    if (!save_bytes(Total_Socre_path, profile::encode_int32_file(total))) return false;
    Total_Score = total;
    return true;
}

bool GAME_SUPER::Save_Real_Player_nam(const std::string& nm) {
    const auto file = profile::encode_string_file(nm);
    if (!file) return failed(PlayerName_path, file.error);
    if (!save_bytes(PlayerName_path, *file.value)) return false;
    Real_Player_name = nm;
    return true;
}

int32_t GAME_SUPER::save_failures() { return failed_saves; }
