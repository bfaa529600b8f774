#pragma once
// GAME_SUPER: the static class that holds the match registry and the player profile.
// Never instantiated; its members outlive scene changes.
//
// [SECTION] Match registry  (GAME_SUPER_registry.cpp)
// [SECTION] Player profile  (profile/GAME_SUPER_profile.cpp)
// [SECTION] Class initialisation
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/material.h"
#include "match/Player_Info.h"

// The registry: team name -> record, enumerated in the order of registration. Records are shared so
// that a list taken from records() stays readable after clear(): the results walk such a list while
// the registry is being emptied under them.
class Player_List_Map {
public:
    Player_Info* find(const std::string& name);               // null when the name has no record
    const Player_Info* find(const std::string& name) const;
    bool add(const std::string& name, Player_Info info);      // false (and no change) when taken
    void clear();
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    // Records in registration order.
    std::vector<std::shared_ptr<Player_Info>> records();
    std::vector<std::shared_ptr<const Player_Info>> records() const;
    const std::vector<std::shared_ptr<Player_Info>>& in_order() const { return records_; }  // no copy

private:
    std::map<std::string, std::size_t> index_;                // name -> position in records_
    std::vector<std::shared_ptr<Player_Info>> records_;
};

class GAME_SUPER {
public:
    GAME_SUPER() = delete;

    // ---------------------------------------------------------------- [SECTION] Match registry
    static Player_List_Map Player_List;      // every team of the current match
    static bool Play_YN;                     // true while a match is running

    static void Set_nav(const std::vector<engine::ObjectRef>& m_nav);
    static void Set_start(const std::vector<engine::ObjectRef>& m_start);
    static engine::ObjectRef Get_start_Pos();   // advances the start cursor, returns its point
    static engine::ObjectRef Get_nav_Pos();     // advances the navigation cursor, returns its point
    static Player_List_Map& Get_List();
    static void ADD_Info(const std::string& name);
    static void Set_MAT(const std::string& name, engine::MaterialRef mat);
    static void Plus_Score(const std::string& name);
    static void ADD_Idol(const std::string& name);
    static void DEL_Idol(const std::string& name);
    static int32_t Get_Idol_cnt(const std::string& name);  // 99 for a name without a record
    static int32_t Get_Color();
    static void Clear_Info();

    // Read-only views for tests and the state dump.
    static const std::vector<engine::ObjectRef>& nav_points() { return nav; }
    static const std::vector<engine::ObjectRef>& start_points() { return start; }
    static int32_t nav_cursor() { return nav_cnt; }
    static int32_t start_cursor() { return start_cnt; }
    static const std::vector<int32_t>& color_pool() { return m_color; }

    // ---------------------------------------------------------------- [SECTION] Player profile
    static int32_t SelectPlayer_num;                       // skin worn by the human leader
    static int32_t TopScore;                               // best match score so far
    static int32_t Total_Score;                            // lifetime total; unlocks skins
    static std::optional<std::string> Real_Player_name;    // absent until loaded or saved

    static std::string SelectPlayer_path;
    static std::string TopSocre_path;
    static std::string Total_Socre_path;
    static std::string PlayerName_path;

    static constexpr int32_t Skin_count = 16;              // skins 1..16; any other stored number shows skin 1
    // Name of the model of skin n, wherever it is built or looked up: "MAIN_Player " + n.
    static std::string skin_model_name(int32_t n) { return "MAIN_Player " + std::to_string(n); }

    static void First_Data();
    static void Load_SelectPlayer();
    static void Load_TopScore();
    static void Load_Total_Score();
    static void Load_Real_Player_name();
    // Each saver returns whether its file now holds the new value; when it does not, the log says
    // why and the value in memory stays the saved one. A file found unreadable is moved aside first.
    static bool Save_SelectPlayer(int32_t num);
    static bool Save_TopScore(int32_t num);
    static bool Save_Total_Score(int32_t num);            // the total saturates at 2^31-1, never wraps
    static bool Save_Real_Player_nam(const std::string& nm);
    static int32_t save_failures();                        // saves that failed since class initialisation

    // One match result, best score and total, as one update: both files change or neither does,
    // whatever moment a crash comes at. Writes S as the best score when it beats TopScore and the
    // total plus S; memory is left to the caller, in the results' own order.
    struct ResultSave {
        bool saved = false;   // the result is written (or journaled, to be finished at the next start)
        int32_t total = 0;    // the new total, when saved
    };
    static ResultSave Save_Result(int32_t S);
    // False while this run cannot save: the data folder is not ours, a file could not be read, or
    // the last save failed. The window says so.
    static bool can_save();

    // ---------------------------------------------------------------- [SECTION] Class initialisation
    // Puts every member back to its value after class initialisation (registry first, then the
    // profile values and the paths built from the platform's data folder). The program calls it
    // once at start; tests call it to begin from a fresh process state.
    static void Class_Init();

private:
    static void init_registry();
    static void init_profile();

    static std::vector<engine::ObjectRef> nav;
    static std::vector<engine::ObjectRef> start;
    static int32_t nav_cnt;
    static int32_t start_cnt;
    static std::vector<int32_t> m_color;
};
