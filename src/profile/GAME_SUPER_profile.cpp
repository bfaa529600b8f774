#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "profile/file_io.h"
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

enum class Presence { missing, present, unknown };

Presence presence(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return Presence::missing;
    if (ec) {
        error = ec.message();
        return Presence::unknown;
    }
    return Presence::present;
}

void log_cannot(const char* verb, const std::string& path, const std::string& why) {
    engine::log_line(std::string("cannot ") + verb + " " + path + ": " + why);
}

// The loaders' steps. A file that is there but unreadable or not of its kind is reported and left
// alone, and the value keeps what it holds, exactly as for an empty file.
template <class Value, class Read>
void load_value(const std::string& path, Value& value, Read read) {
    std::string error;
    switch (presence(path, error)) {
        case Presence::missing: engine::log_line("파일없음 로드실패"); return;
        case Presence::unknown: log_cannot("load", path, error); return;
        case Presence::present: break;
    }
    const auto file = profile::read_file(path);
    if (!file) {
        log_cannot("load", path, file.error);
        return;
    }
    if (file.value->empty()) {
        engine::log_line("파일이 없음");
        return;
    }
    engine::log_line("파일이 있음");
    auto parsed = read(*file.value);
    if (!parsed) {
        log_cannot("load", path, parsed.error);
        return;
    }
    value = std::move(*parsed.value);
}

// True when the file now holds exactly `bytes`; otherwise the old file is untouched and the log
// says why.
bool save_bytes(const std::string& path, const profile::Bytes& bytes) {
    const std::string error = profile::save_file_atomically(path, bytes);
    if (error.empty()) return true;
    log_cannot("save", path, error);
    return false;
}

// First_Data's step for one value. The default goes into memory only once its file holds it, so a
// folder that cannot be written leaves memory as it was.
template <class SetDefault>
void load_or_create(const std::string& path, void (*load)(), const profile::Bytes& default_file, SetDefault set_default) {
    std::string error;
    if (presence(path, error) != Presence::missing) {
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

void GAME_SUPER::Load_SelectPlayer() { load_value(SelectPlayer_path, SelectPlayer_num, profile::read_int32_file); }
void GAME_SUPER::Load_TopScore() { load_value(TopSocre_path, TopScore, profile::read_int32_file); }
void GAME_SUPER::Load_Total_Score() { load_value(Total_Socre_path, Total_Score, profile::read_int32_file); }
void GAME_SUPER::Load_Real_Player_name() { load_value(PlayerName_path, Real_Player_name, profile::read_string_file); }

void GAME_SUPER::Save_SelectPlayer(int32_t num) { save_bytes(SelectPlayer_path, profile::encode_int32_file(num)); }

void GAME_SUPER::Save_TopScore(int32_t num) { save_bytes(TopSocre_path, profile::encode_int32_file(num)); }

void GAME_SUPER::Save_Total_Score(int32_t num) {
    // 32-bit two's-complement addition: a total past the top wraps instead of being undefined.
    const auto total = static_cast<int32_t>(static_cast<uint32_t>(Total_Score) + static_cast<uint32_t>(num));
    if (save_bytes(Total_Socre_path, profile::encode_int32_file(total))) Total_Score = total;
}

void GAME_SUPER::Save_Real_Player_nam(const std::string& nm) {
    const auto file = profile::encode_string_file(nm);
    if (!file) {
        log_cannot("save", PlayerName_path, file.error);
        return;
    }
    if (save_bytes(PlayerName_path, *file.value)) Real_Player_name = nm;
}
