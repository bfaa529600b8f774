/*
 * Holds a leader's team material and moves bots between navigation points. start() assigns the
 * material and begins Tail_set(). Match setup calls start_Navi() for bots; it sets a first target
 * and starts Navi_set(), which calls retarget() on each arrival. When Play_YN falls, update()
 * clears is_Player, and that flag ends the roaming.
 */
#include "match/Player.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/ui/utf8.h"
#include "match/GAME_SUPER.h"
#include "match/refs.h"

using engine::Object;

void Player::start() {
    MAX_IDOL = 10;
    match_refs::refs_with_tag(world(), "nav", nav);
    // A material set beforehand is kept and no number is drawn, as Get_Color() takes each number
    // it draws out of the shared pool.
    if (!team_mat) {
        const int32_t color = GAME_SUPER::Get_Color();
        team_mat = world().resources().load_material("Color/Color_" + std::to_string(color));
    }
    // The board takes its swatch colour from this record; a name without a record is ignored.
    GAME_SUPER::Set_MAT(Player_name, team_mat);
    if (Object* marker = m_waygo.get()) {
        if (auto* r = marker->get_in_children<engine::MeshRenderer>(); r && team_mat)
            r->material().set_color("_TintColor", team_mat->color);
        marker->set_active(false);
    }
    agent = object().get<engine::NavAgent>();
    start_routine(Tail_set());
}

void Player::update() {
    // Outside a running match the agent is stopped every frame, and clearing is_Player makes
    // Navi_set() return when it next resumes.
    if (GAME_SUPER::Play_YN) return;
    if (auto* a = agent.get()) a->set_is_stopped(true);
    is_Player = false;
}

void Player::start_Navi() {
    // Fetches nav and agent itself, as start() does, so it does not rely on start() having run
    // first.
    match_refs::refs_with_tag(world(), "nav", nav);
    agent = object().get<engine::NavAgent>();
    if (nav.empty()) {
        engine::log_line("no navigation points: " + engine::printable_text(Player_name) + " stands still");
        return;
    }
    taget_pos = nav[engine::Random::range(0, int(nav.size()))];
    if (auto* a = agent.get(); a && taget_pos) a->set_destination(taget_pos->transform().position());
    start_routine(Navi_set());
}

engine::Routine Player::Navi_set() {
    for (;;) {
        if (!is_Player) co_return;
        Object* target = taget_pos.get();
        // Within 0.5 units counts as arrival: at 0.4 a new target is drawn, at 0.6 the runner
        // keeps going. Without a live target the test is skipped.
        if (target && glm::distance(transform().position(), target->transform().position()) <= 0.5f) retarget();
        // Gives control back until the next frame; without it this endless loop would block the
        // game.
        co_await engine::next_frame();
    }
}

void Player::retarget() {
    if (nav.empty()) return;
    // The draw can return the point just reached; the next frame's distance test then draws again.
    taget_pos = nav[engine::Random::range(0, int(nav.size()))];
    Object* target = taget_pos.get();
    if (auto* a = agent.get(); a && target) a->set_destination(target->transform().position());
}

void Player::camera_set(bool yn) {
    if (Object* cam = m_Camera.get()) cam->set_active(yn);
}

void Player::View_waygo(bool yn) {
    if (Object* marker = m_waygo.get()) marker->set_active(yn);
}

void Player::Plus_cool() { cool_Time += 1.f; }

void Player::dump_fields(nlohmann::json& out) const {
    out["m_Camera"] = engine::dump_ref(m_Camera);
    out["m_Tail"] = m_Tail.path;
    out["PO"] = engine::dump_ref(PO);
    out["m_waygo"] = engine::dump_ref(m_waygo);
    out["agent"] = engine::dump_ref(agent.id);
    out["taget_pos"] = engine::dump_ref(taget_pos);
    out["Player_name"] = Player_name;
    out["nav"] = match_refs::dump_refs(nav);
    out["is_Player"] = is_Player;
    out["cool_Time"] = cool_Time;
    out["Select_Player"] = Select_Player;
    out["ORG_PLAYER"] = ORG_PLAYER;
    out["supervisor"] = supervisor;
    out["MAX_IDOL"] = MAX_IDOL;
    out["team_mat"] = team_mat ? nlohmann::json(team_mat->name) : nlohmann::json(nullptr);
    out["team_color"] = team_mat ? engine::dump_color(team_mat->color) : nlohmann::json(nullptr);
}

void spawn_blast(engine::World& w, const std::string& template_path, const engine::Vec3& position,
                 const engine::Quat& rotation, float scale) {
    const engine::Template tpl = w.resources().load(template_path);
    Object* blast = w.instantiate(tpl, position, rotation);
    if (!blast) return;
    blast->transform().set_local_scale(engine::Vec3(scale));
    // Removal is arranged here with a delay of 0.5, so the caller gets no handle and has nothing
    // to clean up.
    w.destroy(*blast, 0.5f);
}
