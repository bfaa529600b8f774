// The rule core of a match on the runner: trail, pickups, contacts and death.
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "hud/GAME_MENU.h"
#include "match/COM_1.h"
#include "match/GAME_SUPER.h"
#include "match/Player.h"
#include "match/Player_Control.h"
#include "match/Plus_Item.h"
#include "match/Tail_Cube.h"
#include "match/match_events.h"
#include "match/refs.h"
#include "platform/vibration.h"

using engine::Object;

namespace {
constexpr float kDropInterval = 0.2f;
constexpr float kBlastAfterExpiry = 0.1f;
constexpr float kMaxCool = 5.f;
constexpr float kDeathDelay = 0.2f;
const engine::Vec3 kParking{-9999.f, 0.f, 0.f};

match_events::Runner_Moment moment(const Player& p) {
    return {p.transform().position(), p.team_mat ? p.team_mat->color : engine::Color(1.f), p.Player_name, p.ORG_PLAYER,
            p.supervisor};
}

void tell(const engine::Event<const match_events::Runner_Moment&>& event, const Player& p) {
    // With no listener the payload, with its copy of the team name, is never built.
    if (event.size() == 0) return;
    event.raise(moment(p));
}
}  // namespace

engine::Routine Player::Tail_set() {
    if (!is_Player) co_return;
    co_await engine::wait_seconds(kDropInterval);
    for (;;) {
        drop_segment();
        // Tested after the drop, so a runner that leaves play during the wait can still leave one
        // last segment when the routine resumes.
        if (!is_Player) co_return;
        co_await engine::wait_seconds(kDropInterval);
    }
}

void Player::drop_segment() {
    Object* drop_point = PO.get();
    const engine::Transform& at = drop_point ? drop_point->transform() : transform();
    Object* segment = world().instantiate(m_Tail, at.position(), at.rotation());
    if (!segment) return;
    if (auto* r = segment->get_in_children<engine::MeshRenderer>()) r->shared_material = team_mat;
    // The name marks the owner: hit_by() compares it with the touching runner's Player_name and
    // passes it to Plus_Score() on a kill.
    segment->name = Player_name;
    if (auto* tail = segment->get<Tail_Cube>()) {
        // item_start() waits for this value, so it is set before the routine starts. A pickup
        // taken later changes cool_Time for new segments only.
        tail->cool = cool_Time;
        tail->dropped_at = world().time().time;
        tail->start_routine(tail->item_start());
    }
    // The extra 0.1 s lets item_start() rename the segment and raise its blast before the object
    // goes: with cool_Time 3 it expires at 3 s and is destroyed at 3.1 s.
    world().destroy(*segment, cool_Time + kBlastAfterExpiry);
}

void Player::on_trigger_enter(engine::Collider& other) { on_overlap(other); }
void Player::on_trigger_stay(engine::Collider& other) { on_overlap(other); }

void Player::on_overlap(engine::Collider& other) {
    // Enter and stay both arrive here, so one contact can report repeatedly. Once hit_by() has
    // cleared the flag, a dying runner can neither be hit again nor collect a pickup.
    if (!is_Player) return;
    Object& o = other.object();
    if (o.tag == "plusitem")
        take_pickup(o);
    else
        hit_by(o);
}

void Player::take_pickup(Object& item) {
    spawn_blast(world(), "ITEMS/PLUS_ITEM_FBX", transform().position(), transform().rotation(), 1.f);
    tell(match_events::pickup_taken, *this);
    if (auto* p = item.get<Plus_Item>())
        p->Move_Next();
    else
        engine::log_line("pickup " + item.name + " has no Plus_Item");
    // Starting from 3, two pickups give 4 and then 5; further ones leave it at 5.
    cool_Time += 1.f;
    if (cool_Time > kMaxCool) cool_Time = kMaxCool;
    // The human leader recruits without a cap, the human's followers never do, and a bot team's
    // runners do so while the count is below MAX_IDOL: with 10, a count of 9 still recruits and 10
    // does not.
    if ((GAME_SUPER::Get_Idol_cnt(Player_name) < MAX_IDOL && !supervisor) || ORG_PLAYER) recruit_follower();
}

void Player::recruit_follower() {
    const engine::Template tpl = world().resources().load("Player/MAIN_Player");
    Object* f = world().instantiate(tpl, transform().position(), transform().rotation());
    if (!f) return;
    Player* follower = f->get_in_children<Player>();
    if (!follower) {
        engine::log_line("runner template has no Player");
        return;
    }
    follower->Select_Player = Select_Player;
    match_refs::show_skin(*f, Select_Player);
    if (Object* cam = f->child("MainCamera")) cam->set_active(false);
    follower->team_mat = team_mat;
    // Copied so that the test in take_pickup() keeps followers of the human's team from
    // recruiting.
    follower->supervisor = supervisor;
    follower->start_Navi();
    follower->Player_name = Player_name;
    if (Object* sensor = f->child("COM_1")) sensor->add<COM_1>().Player_name = object().name;
    GAME_SUPER::ADD_Idol(Player_name);
}

void Player::hit_by(Object& other) {
    // A team's own live segments are harmless to it. The second test keeps an expired segment
    // deadly even to a team that happened to be named "ALL_DIE".
    if (other.name == Player_name && other.name != "ALL_DIE") return;
    spawn_blast(world(), "ITEMS/DIE_BOOM", transform().position(), transform().rotation(), 1.f);
    if (match_events::runner_hit.size() != 0) {
        match_events::Runner_Moment m = moment(*this);
        const Player* body = nullptr;
        // The collider may sit on a child object, so the search climbs the parents until it finds
        // a Player.
        for (const Object* o = &other; o && !body; o = o->parent()) body = o->get<Player>();
        if (body) {
            m.touched = match_events::Touched::Runner;
            m.touched_team = body->Player_name;
            if (body->team_mat) m.touched_color = body->team_mat->color;
        } else if (other.name == "ALL_DIE" || other.tag == "tail") {
            m.touched = other.name == "ALL_DIE" ? match_events::Touched::Blast : match_events::Touched::Trail;
            if (m.touched == match_events::Touched::Trail) m.touched_team = other.name;
            if (const auto* r = other.get_in_children<engine::MeshRenderer>()) m.touched_color = r->main_color();
        }
        match_events::runner_hit.raise(m);
    }
    if (auto* a = agent.get()) a->set_is_stopped(true);
    // A blast has no owner left in its name, so dying to one scores for nobody.
    if (other.name != "ALL_DIE") GAME_SUPER::Plus_Score(other.name);
    start_routine(Dies());
    // Stops further overlaps during the 0.2 s that Dies() waits, and ends the trail routine at its
    // next check.
    is_Player = false;
}

engine::Routine Player::Dies() {
    co_await engine::wait_seconds(kDeathDelay);
    spawn_blast(world(), "ITEMS/DIE_BOOM", transform().position(), transform().rotation(), 1.5f);
    // Player_Control tells the human leader from the rest: the leader stays where it fell and ends
    // the game, while other runners are parked far away and deactivated.
    if (auto* control = object().get<Player_Control>()) {
        control->Let_go = false;
        GAME_MENU::GAMER_OVER = true;
        platform::vibrate();
        tell(match_events::human_lost, *this);
    } else {
        transform().set_position(kParking);
        transform().look_at(engine::Vec3(0.f));
        object().set_active(false);  // ends this routine once it returns
    }
    // Nothing suspends after the deactivation above, so this still runs for parked runners. It
    // also runs for a leader, which is why a team without followers can drop from 0 to -1.
    GAME_SUPER::DEL_Idol(Player_name);
}
