#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "profile/result_journal.h"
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

std::string journal_path;

// Files that are there but could not be read as their kind. Whatever they hold may still matter to
// the player, so they are moved aside before their value is written anew, never overwritten.
std::set<std::string> unreadable;
// Files that failed to read in a way that may pass (a disk error, a signal) or for want of
// permission. Their value may be good and only out of reach now, so this run writes none of them.
std::set<std::string> read_only;
int32_t failed_saves = 0;
bool last_save_failed = false;

bool is_string_file(const std::string& path) { return path == GAME_SUPER::PlayerName_path; }

bool valid_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    return is_string_file(path) ? bool(profile::read_string_file(bytes)) : bool(profile::read_int32_file(bytes));
}

std::string backup_of(const std::string& path) { return path + ".bak"; }

// Whether something is at `path`; fails when that cannot be told.
engine::Result<bool> presence(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return engine::Result<bool>::ok(false);
    if (ec) return engine::Result<bool>::fail(ec.message());
    return engine::Result<bool>::ok(true);
}

void log_cannot(const char* verb, const std::string& path, const std::string& why) {
    engine::log_line(std::string("cannot ") + verb + " " + path + ": " + why);
}

void hold_read_only(const std::string& path, const std::string& why) {
    log_cannot("load", path, why + "; it is left as it is and not written this run");
    read_only.insert(path);
}

void cannot_load(const std::string& path, const std::string& why) {
    log_cannot("load", path, why);
    unreadable.insert(path);
}

// A read that failed with an error that may pass, or without permission, leaves the value as it is
// for the run; any other failure makes it unreadable.
void cannot_read(const std::string& path, const platform::FileRead& file) {
    if (file.code == platform::ReadError::may_pass || file.code == platform::ReadError::denied) {
        hold_read_only(path, file.error);
        return;
    }
    cannot_load(path, file.error);
}

bool failed(const std::string& path, const std::string& why) {
    log_cannot("save", path, why);
    ++failed_saves;
    last_save_failed = true;
    return false;
}

// Why nothing may be written to `path` this run, or empty.
std::string write_refusal(const std::string& path) {
    if (!platform::data_folder_writable()) return "the data folder is not this program's to write this run";
    if (read_only.contains(path)) return "it could not be read this run, so it is left as it is";
    return {};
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

// The good file about to be replaced becomes the backup, unless the backup holds it already. A
// file that is not good (unreadable, moved aside) never becomes one. The folder sync of the
// backup's rename is left to the save that follows it, in the same folder.
engine::Status keep_backup(const std::string& path, const profile::Bytes& next) {
    const auto current = platform::read_data_file(path);
    if (!current || current->empty() || *current == next || !valid_file(path, *current)) return engine::Status::ok();
    const std::string backup = backup_of(path);
    if (const auto held = platform::read_data_file(backup); held && *held == *current) return engine::Status::ok();
    const platform::Saved saved = platform::save_file_atomically(backup, *current);
    if (!platform::in_place(saved)) return engine::Status::fail("cannot keep its backup " + backup + ": " + saved.error);
    return engine::Status::ok();
}

// Writes `bytes` to `path`, its previous good copy kept as the backup first. True when the file now
// holds exactly `bytes`; otherwise the old file is untouched and the log says why.
bool write_value_file(const std::string& path, const profile::Bytes& bytes) {
    if (!keep_unreadable_file(path)) return false;
    if (const auto backup = keep_backup(path, bytes); !backup) return failed(path, backup.error);
    const platform::Saved saved = platform::save_file_atomically(path, bytes);
    if (!platform::in_place(saved)) return failed(path, saved.error);
    if (!saved.error.empty()) {
        // In place, but the rename may not last a crash: the save counts as failed, the value as saved.
        engine::log_line("saved " + path + ", but it may not survive a crash: " + saved.error);
        ++failed_saves;
        last_save_failed = true;
        return true;
    }
    last_save_failed = false;
    return true;
}

bool save_bytes(const std::string& path, const profile::Bytes& bytes) {
    if (const std::string refusal = write_refusal(path); !refusal.empty()) return failed(path, refusal);
    return write_value_file(path, bytes);
}

// A file that is there and not empty, but not a good file of its kind: the backup's value when it
// has a good one, the bad file moved aside and the backup put in its place. True when the value
// came from the backup.
template <class Value, class Read>
bool restore_from_backup(const std::string& path, Value& value, Read read) {
    const std::string backup = backup_of(path);
    const auto held = platform::read_data_file(backup);
    if (!held || held->empty()) return false;
    auto parsed = read(*held);
    if (!parsed) return false;
    engine::log_line("restoring " + path + " from its backup " + backup);
    value = std::move(*parsed.value);
    if (write_refusal(path).empty() && keep_unreadable_file(path)) {
        const platform::Saved put = platform::save_file_atomically(path, *held);
        if (!platform::in_place(put)) log_cannot("restore", path, put.error);
    }
    return true;
}

// The loaders' steps. A file that is there but unreadable or not of its kind is reported, its
// backup's value taken when there is a good one, and otherwise the value keeps what it holds,
// exactly as for an empty file. True when the value was read.
template <class Value, class Read>
bool load_value(const std::string& path, Value& value, Read read) {
    const auto present = presence(path);
    if (!present) {
        hold_read_only(path, present.error);
        return false;
    }
    if (!*present) {
        engine::log_line("파일없음 로드실패");
        return false;
    }
    const platform::FileRead file = platform::read_data_file(path);
    if (!file) {
        cannot_read(path, file);
        if (file.code == platform::ReadError::refused) return restore_from_backup(path, value, read);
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
        return restore_from_backup(path, value, read);
    }
    value = std::move(*parsed.value);
    unreadable.erase(path);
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

std::string folder_file(const std::string& name) { return platform::persistent_data_path() + "/" + name; }

// A journal left by a crash between its write and its removal: its files are written again (each
// whole), then it goes. Until that has worked, this run writes none of its files, so a later save
// is never undone by the journal at the next start.
void roll_forward() {
    const platform::FileRead file = platform::read_data_file(journal_path);
    if (!file && file.code == platform::ReadError::missing) return;
    if (!file) {
        log_cannot("read", journal_path, file.error);
        return;
    }
    const auto entries = profile::read_result_journal(*file);
    if (!entries) {
        log_cannot("roll forward", journal_path, entries.error);
        if (platform::data_folder_writable()) {
            if (const auto aside = platform::move_aside(journal_path, "damaged"))
                engine::log_line("moved damaged " + journal_path + " aside to " + *aside);
        }
        return;
    }
    const auto hold = [&](const std::string& why) {
        log_cannot("roll forward", journal_path, why);
        for (const profile::JournalEntry& e : *entries) read_only.insert(folder_file(e.file));
    };
    if (!platform::data_folder_writable()) return hold("the data folder is not this program's to write this run");
    engine::log_line("rolling forward the result in " + journal_path);
    for (const profile::JournalEntry& e : *entries) {
        const std::string path = folder_file(e.file);
        if (const auto now = platform::read_data_file(path); now && *now == e.bytes) continue;
        if (!write_value_file(path, e.bytes)) return hold("cannot write " + path);
    }
    if (const auto removed = platform::remove_file_durably(journal_path); !removed)
        return hold("cannot remove it: " + removed.error);
}

}  // namespace

void GAME_SUPER::init_profile() {
    SelectPlayer_num = 1;
    TopScore = 0;
    Total_Score = 0;
    Real_Player_name.reset();
    unreadable.clear();
    read_only.clear();
    failed_saves = 0;
    last_save_failed = false;

    const std::string& dir = platform::persistent_data_path();
    SelectPlayer_path = dir + "/selectplayer.dat";
    TopSocre_path = dir + "/TobScore.dat";
    Total_Socre_path = dir + "/Total_Score.dat";
    PlayerName_path = dir + "/PlayerName.dat";
    journal_path = dir + "/" + profile::result_journal_name;
    roll_forward();
}

void GAME_SUPER::First_Data() {
    engine::log_line(SelectPlayer_path);
    roll_forward();   // a result whose files a failing disk left half written earlier in this run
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

GAME_SUPER::ResultSave GAME_SUPER::Save_Result(int32_t S) {
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Total_Score} + S, INT32_MIN, INT32_MAX));
    std::vector<std::pair<const std::string*, profile::Bytes>> files;
    if (S > TopScore) files.emplace_back(&TopSocre_path, profile::encode_int32_file(S));
    files.emplace_back(&Total_Socre_path, profile::encode_int32_file(total));
    // The best score's file counts even when it does not change: a best score out of reach may be
    // higher than S.
    for (const std::string* path : {&TopSocre_path, &Total_Socre_path})
        if (const std::string refusal = write_refusal(*path); !refusal.empty()) {
            failed(*path, refusal + "; the result is not written");
            return {};
        }
    for (const auto& [path, bytes] : files)
        if (!keep_unreadable_file(*path)) return {};

    std::vector<profile::JournalEntry> entries;
    for (const auto& [path, bytes] : files)
        entries.push_back({std::filesystem::path(*path).filename().string(), bytes});
    const platform::Saved journal = platform::save_file_atomically(journal_path, profile::encode_result_journal(entries));
    if (!platform::in_place(journal)) {
        failed(journal_path, journal.error + "; the result is not written");
        return {};
    }
    if (!journal.error.empty()) failed(journal_path, "it may not survive a crash: " + journal.error);

    // From here the result is as good as written: a crash rolls the journal forward.
    bool applied = true;
    for (const auto& [path, bytes] : files) applied = write_value_file(*path, bytes) && applied;
    if (!applied) {
        // Whatever was written, the journal holds the whole result; nothing else writes these
        // files until it is rolled forward.
        for (const auto& [path, bytes] : files) read_only.insert(*path);
        engine::log_line("the result stays in " + journal_path + " until it can be written");
    } else if (const auto removed = platform::remove_file_durably(journal_path); !removed) {
        failed(journal_path, "cannot remove it: " + removed.error);
        for (const auto& [path, bytes] : files) read_only.insert(*path);
    }
    return {true, total};
}

bool GAME_SUPER::can_save() { return platform::data_folder_writable() && read_only.empty() && !last_save_failed; }

bool GAME_SUPER::Save_Real_Player_nam(const std::string& nm) {
    const auto file = profile::encode_string_file(nm);
    if (!file) return failed(PlayerName_path, file.error);
    if (!save_bytes(PlayerName_path, *file.value)) return false;
    Real_Player_name = nm;
    return true;
}

int32_t GAME_SUPER::save_failures() { return failed_saves; }
