#include <numeric>

#include "engine/core/random.h"
#include "match/GAME_SUPER.h"

namespace {

constexpr int32_t kColorCount = 20;  // colour numbers 1..20, one material each

std::vector<int32_t> full_color_pool() {
    std::vector<int32_t> pool(kColorCount);
    std::iota(pool.begin(), pool.end(), 1);
    return pool;
}

// Advance first, then use: after a reset call k yields element k mod N.
engine::ObjectRef advance_cursor(const std::vector<engine::ObjectRef>& points, int32_t& cursor) {
    const int32_t last = static_cast<int32_t>(points.size()) - 1;  // -1 for an empty array
    cursor = cursor < last ? cursor + 1 : 0;
    if (points.empty()) return {};  // no points handed over: a null point, not a crash
    return points[static_cast<std::size_t>(cursor)];
}

}  // namespace

// ---------------------------------------------------------------- Player_List_Map

Player_Info* Player_List_Map::find(const std::string& name) {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : records_[it->second].get();
}

const Player_Info* Player_List_Map::find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : records_[it->second].get();
}

bool Player_List_Map::add(const std::string& name, Player_Info info) {
    if (!index_.emplace(name, records_.size()).second) return false;
    records_.push_back(std::make_shared<Player_Info>(std::move(info)));
    return true;
}

void Player_List_Map::clear() {
    index_.clear();
    records_.clear();
}

std::vector<std::shared_ptr<Player_Info>> Player_List_Map::records() { return records_; }

std::vector<std::shared_ptr<const Player_Info>> Player_List_Map::records() const {
    return {records_.begin(), records_.end()};
}

// ---------------------------------------------------------------- GAME_SUPER registry

Player_List_Map GAME_SUPER::Player_List;
bool GAME_SUPER::Play_YN = false;
std::vector<engine::ObjectRef> GAME_SUPER::nav;
std::vector<engine::ObjectRef> GAME_SUPER::start;
int32_t GAME_SUPER::nav_cnt = 0;
int32_t GAME_SUPER::start_cnt = 0;
std::vector<int32_t> GAME_SUPER::m_color = full_color_pool();

void GAME_SUPER::Set_nav(const std::vector<engine::ObjectRef>& m_nav) {
    nav = m_nav;
    nav_cnt = 0;
    start_cnt = 0;  // setup hands over nav first, so both cursors begin a match at 0
}

void GAME_SUPER::Set_start(const std::vector<engine::ObjectRef>& m_start) {
    start = m_start;
    start_cnt = 0;
}

engine::ObjectRef GAME_SUPER::Get_start_Pos() { return advance_cursor(start, start_cnt); }

engine::ObjectRef GAME_SUPER::Get_nav_Pos() { return advance_cursor(nav, nav_cnt); }

Player_List_Map& GAME_SUPER::Get_List() { return Player_List; }

void GAME_SUPER::ADD_Info(const std::string& name) {
    Player_List.add(name, Player_Info{name, 0, 0, nullptr});  // a taken name keeps its record
}

void GAME_SUPER::Set_MAT(const std::string& name, engine::MaterialRef mat) {
    if (Player_Info* info = Player_List.find(name)) info->Player_Mat = std::move(mat);
}

void GAME_SUPER::Plus_Score(const std::string& name) {
    if (Player_Info* info = Player_List.find(name)) info->Player_Score += 10;
}

void GAME_SUPER::ADD_Idol(const std::string& name) {
    if (Player_Info* info = Player_List.find(name)) ++info->Idol_cnt;
}

void GAME_SUPER::DEL_Idol(const std::string& name) {
    if (Player_Info* info = Player_List.find(name)) --info->Idol_cnt;
}

int32_t GAME_SUPER::Get_Idol_cnt(const std::string& name) {
    const Player_Info* info = Player_List.find(name);
    return info ? info->Idol_cnt : 99;  // above the bots' follower cap, so no record recruits none
}

int32_t GAME_SUPER::Get_Color() {
    // More than 20 leaders between two clearings: colours must repeat, so draw one at random and
    // leave the (empty) pool alone until the next clearing refills it.
    if (m_color.empty()) return engine::Random::range(1, kColorCount + 1);
    const int index = engine::Random::range(0, static_cast<int>(m_color.size()));
    const int32_t color = m_color[static_cast<std::size_t>(index)];
    m_color.erase(m_color.begin() + index);
    return color;
}

void GAME_SUPER::Clear_Info() {
    Player_List.clear();
    m_color = full_color_pool();
}

void GAME_SUPER::init_registry() {
    Player_List.clear();
    Play_YN = false;
    nav.clear();
    start.clear();
    nav_cnt = 0;
    start_cnt = 0;
    m_color = full_color_pool();
}

void GAME_SUPER::Class_Init() {
    init_registry();
    init_profile();
}
