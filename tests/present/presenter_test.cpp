// How a match looks: the follow view, the decor filled from a real arena, the effects at match
// moments, and that none of it touches the game.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <optional>

#include "engine/core/dump.h"
#include "engine/core/renderer.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/widgets.h"
#include "content/scene_menu.h"
#include "content/scene_store.h"
#include "frontend/Store.h"
#include "frontend/frontend_test_support.h"
#include "match/Player_Control.h"
#include "match/match_scene.h"
#include "present/presenter.h"

namespace {

using engine::Vec3;
using engine::gfx::View;
using present::Follow_View;
using present::Presenter;

// Screen point (0..1, y up) of a world point seen from `v` with the runner camera's lens.
engine::Vec2 on_screen(const View& v, Vec3 p, float aspect) {
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(55.f), aspect, 0.3f, 500.f) * glm::lookAtLH(v.eye, v.target, v.up);
    const glm::vec4 c = vp * glm::vec4(p, 1.f);
    return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f};
}

// About a twelfth of the screen's height, whatever the window's shape, and the screen's middle
// lies ahead of the runner whichever way it runs.
TEST(FollowView, RunnerIsATwelfthOfTheScreenWithRoomAhead) {
    const Vec3 headings[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-0.6f, 0, 0.8f}};
    for (float aspect : {1280.f / 720.f, 720.f / 1280.f, 2560.f / 1080.f})
        for (Vec3 h : headings) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << " heading " << h.x << "," << h.z);
            const Vec3 at{10.f, 0.f, -5.f};
            const View v = Follow_View::at(at, h);
            // The screen height the runner's body (0.9 across, 1.6 tall) covers.
            float low = 1.f, high = 0.f;
            for (float x : {-0.45f, 0.45f})
                for (float y : {0.f, 1.6f})
                    for (float z : {-0.45f, 0.45f}) {
                        const float sy = on_screen(v, at + Vec3(x, y, z), aspect).y;
                        low = std::min(low, sy);
                        high = std::max(high, sy);
                    }
            const float tall = high - low;
            EXPECT_GT(tall, 1.f / 15.f);
            EXPECT_LT(tall, 1.f / 8.f);
            const engine::Vec2 ahead = on_screen(v, at + h * 2.f, aspect) - on_screen(v, at, aspect);
            const engine::Vec2 to_middle = engine::Vec2(0.5f) - on_screen(v, at, aspect);
            EXPECT_GT(glm::dot(ahead, to_middle), 0.f) << "the runner sits behind the middle of the screen";
        }
}

// Where the screen point (0..1, y up) meets the ground, seen from `v`; nullopt over the horizon.
std::optional<Vec3> ground_at(const View& v, engine::Vec2 s, float aspect) {
    const glm::mat4 inv = glm::inverse(glm::perspectiveLH_NO(glm::radians(55.f), aspect, 0.3f, 500.f) *
                                       glm::lookAtLH(v.eye, v.target, v.up));
    const glm::vec4 far = inv * glm::vec4(s.x * 2.f - 1.f, s.y * 2.f - 1.f, 1.f, 1.f);
    const Vec3 dir = glm::normalize(Vec3(far) / far.w - v.eye);
    if (dir.y > -1e-3f) return std::nullopt;
    return v.eye + dir * (-v.eye.y / dir.y);
}

// In a 102 x 102 arena, at each window shape: the runner, feet to name, stays in the middle of
// the screen (on a tall one under the board), the screen shows the same width of arena whatever its shape, little
// of what lies beyond the arena shows once the runner is a few steps off the wall, and the view
// never turns.
TEST(FollowView, FramesTheArenaForEveryShape) {
    const present::Arena_Bounds arena{{-51.f, -51.f}, {51.f, 51.f}};
    const auto beyond = [&](const View& v, float aspect) {
        int out = 0, n = 0;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j, ++n) {
                const auto g = ground_at(v, {(float(i) + 0.5f) / 40.f, (float(j) + 0.5f) / 40.f}, aspect);
                out += !g || g->x < arena.min.x || g->x > arena.max.x || g->z < arena.min.y || g->z > arena.max.y;
            }
        return float(out) / float(n);
    };
    // How much may lie beyond, on a wide and on a tall screen. A tall screen shows the width a
    // wide one does and so far more length: heading at a wall its top shows past it until the
    // runner is some 14 units off, as the runner must stay under the board.
    struct Spot {
        Vec3 at, heading;
        float wide_beyond, tall_beyond;
    };
    const Spot spots[] = {
        {{0, 0, 0}, {0, 0, 1}, 0.f, 0.f},          // open arena
        {{0, 0, 42}, {0, 0, 1}, 0.05f, 0.2f},      // running at a wall, 8 units off it
        {{0, 0, 36}, {0, 0, 1}, 0.05f, 0.05f},     // 14 units off it
        {{-42, 0, 0}, {-1, 0, 0}, 0.05f, 0.05f},
        {{10, 0, -43}, {0, 0, -1}, 0.05f, 0.05f},
        {{43, 0, 43}, {0.7f, 0, 0.7f}, 0.05f, 0.27f},   // into a corner
        {{0, 0, 49}, {0, 0, 1}, 0.3f, 0.35f},      // against the wall: the runner's place on screen wins
    };
    for (float aspect : {1280.f / 720.f, 720.f / 1280.f, 2560.f / 1080.f}) {
        float width = 0.f;
        for (const Spot& sp : spots) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << " at " << sp.at.x << "," << sp.at.z);
            const View v = Follow_View::frame(sp.at, sp.heading, aspect, 55.f, arena);
            EXPECT_EQ(v.up, engine::kForward);
            EXPECT_FLOAT_EQ(v.eye.x, v.target.x) << "the view never turns";
            const engine::Vec2 me = present::screen_point(v, sp.at, aspect, 55.f);
            EXPECT_GE(me.x, Follow_View::kMiddle - 1e-3f);
            EXPECT_LE(me.x, 1.f - Follow_View::kMiddle + 1e-3f);
            EXPECT_GE(me.y, Follow_View::kMiddle - 1e-3f);
            const float name = present::screen_point(v, sp.at + Vec3(0.f, Follow_View::kNameTop, 0.f), aspect, 55.f).y;
            EXPECT_LE(name, (aspect < 1.f ? Follow_View::kTallTop : 1.f - Follow_View::kMiddle) + 1e-3f) << "the name too";
            EXPECT_LE(beyond(v, aspect), (aspect < 1.f ? sp.tall_beyond : sp.wide_beyond) + 1e-3f);
            if (sp.at == Vec3(0.f)) {
                const auto l = ground_at(v, {0.f, me.y}, aspect), r = ground_at(v, {1.f, me.y}, aspect);
                ASSERT_TRUE(l && r);
                width = r->x - l->x;
            }
        }
        const float wide = 2.f * std::hypot(Follow_View::kHeight, Follow_View::kBack) * std::tan(glm::radians(27.5f)) * 16.f / 9.f;
        if (aspect <= 16.f / 9.f + 1e-3f) {
            EXPECT_NEAR(width, wide, wide * 0.15f) << "aspect " << aspect << ": the width a 16:9 screen shows";
        } else {
            EXPECT_GE(width, wide * 0.95f) << "a wider screen shows more, never less";
        }
    }
}

TEST(FollowView, EasingClosesInWithoutOvershootAndStandsStillAtZeroTime) {
    const View from{{0, 10, 0}, {0, 0, 0}, {0, 0, 1}};
    const View to{{10, 10, 0}, {10, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(present::ease(from, to, 6.f, 0.f).eye, from.eye);
    View v = from;
    float last = 10.f;
    for (int i = 0; i < 60; ++i) {
        v = present::ease(v, to, 6.f, 1.f / 60.f);
        const float gap = glm::distance(v.eye, to.eye);
        EXPECT_LT(gap, last);
        last = gap;
    }
    EXPECT_LT(last, 0.05f) << "a second of frames brings it home";
}

TEST(SegmentBlink, OnlyTheLastHalfSecondBlinks) {
    struct Case {
        double left;
        bool flashed;
    };
    // Flashed for the first half of every eighth of a second, counted from expiry.
    const Case cases[] = {{3.0, false}, {0.51, false}, {0.49, false}, {0.43, true}, {0.374, false},
                          {0.3, true},  {0.01, true},  {0.0, false},  {-0.05, false}};
    for (const Case& c : cases) EXPECT_EQ(present::segment_flashed(c.left), c.flashed) << c.left;
}

class PresenterMatch : public match_test::ArenaMatch {
protected:
    void SetUp() override { start(); }
    void frames(Presenter& p, int n) {
        for (int i = 0; i < n; ++i) {
            step();
            p.update(world(), match_test::kDt);
        }
    }
};

TEST_F(PresenterMatch, DecorNamesEveryTeamMarksTheHumanAndPatternsTheArena) {
    Presenter p;
    frames(p, 2);
    const auto& d = p.decor();
    ASSERT_EQ(d.labels.size(), 12u);
    int marked = 0;
    for (const auto& label : d.labels) {
        const Player* leader = nullptr;
        for (Player* l : leaders)
            if (l->Player_name == label.text) leader = l;
        ASSERT_NE(leader, nullptr) << label.text;
        EXPECT_EQ(label.color, leader->team_mat->color);
        EXPECT_EQ(label.marked, leader->ORG_PLAYER);
        marked += label.marked;
    }
    EXPECT_EQ(marked, 1);
    int floors = 0, walls = 0;
    for (const auto& [o, style] : d.restyle) {
        floors += style.surface == engine::gfx::Surface::Floor;
        walls += style.surface == engine::gfx::Surface::Wall;
    }
    EXPECT_EQ(floors, 1);
    EXPECT_GE(walls, 4);
    // Thirty bobbing pickups, each with a shadow and a glow; a shadow under every runner; the
    // human's ring, white over a dark edge (no pickup glow is white), and its chevron ahead.
    int bobbing = 0;
    for (Plus_Item* item : pickups()) bobbing += d.restyle.count(&item->object()) && d.restyle.at(&item->object()).offset.y > 0.f;
    EXPECT_EQ(bobbing, 30);
    EXPECT_EQ(d.spots.size(), 30u * 2 + 12 + 2);
    EXPECT_EQ(std::count_if(d.spots.begin(), d.spots.end(), [](const auto& sp) { return sp.inner > 0.f; }), 2);
    for (const auto& sp : d.spots)
        if (sp.inner > 0.f) {
            EXPECT_TRUE(Vec3(sp.color) == Vec3(1.f) || Vec3(sp.color) == Vec3(0.f));
        }
    ASSERT_EQ(d.chevrons.size(), 1u);
    const Vec3 heading = human().object().child("A")->transform().forward();
    EXPECT_GT(glm::dot(d.chevrons[0].heading, glm::normalize(Vec3(heading.x, 0.f, heading.z))), 0.99f);
    EXPECT_GT(glm::dot(d.chevrons[0].at - human().transform().position(), d.chevrons[0].heading), 1.f) << "ahead of the runner";
    ASSERT_TRUE(d.view);
    EXPECT_NEAR(d.view->eye.y - human().transform().position().y, Follow_View::kHeight, 0.5f);
}

TEST_F(PresenterMatch, BlastsBurstInTheTeamColourAndTheHumansDeathIsHeldNamedAndFadedIn) {
    Presenter p;
    frames(p, 2);
    Player& bot = *leaders[3];
    hold(bot);
    place_segment_on(bot, leaders[4]->Player_name);
    frames(p, 3);
    ASSERT_FALSE(bot.is_Player);
    ASSERT_FALSE(p.particles().empty());
    for (const auto& part : p.particles()) EXPECT_EQ(Vec3(part.color), Vec3(bot.team_mat->color));
    EXPECT_EQ(p.decor().pieces.size(), p.particles().size());
    frames(p, 60);
    const auto burst_left = std::count_if(p.particles().begin(), p.particles().end(),
                                          [&](const auto& part) { return Vec3(part.color) == Vec3(bot.team_mat->color); });
    EXPECT_EQ(burst_left, 0) << "a burst is short";
    EXPECT_EQ(p.shake_left(), 0.f);

    // The human's death: the view holds on the spot and closes in, the cause is named over it in
    // the killer's colour, and the result panel fades in while its timing stays the game's.
    const Player& killer = *leaders[5];
    place_segment_on(human(), killer.Player_name);
    frames(p, 16);
    ASSERT_TRUE(GAME_MENU::GAMER_OVER || !human().is_Player);
    EXPECT_GT(p.shake_left(), 0.f);
    ASSERT_TRUE(p.death());
    const std::string words = "Hit by " + killer.Player_name + "'s trail";
    EXPECT_EQ(p.death()->words, words);
    const auto said = [&] {
        return std::find_if(p.decor().labels.begin(), p.decor().labels.end(), [&](const auto& l) { return l.text == words; });
    };
    ASSERT_NE(said(), p.decor().labels.end());
    EXPECT_EQ(said()->color, killer.team_mat->color);
    EXPECT_GT(said()->scale, 1.f);
    const GAME_MENU* menu = world().find_first<GAME_MENU>();
    ASSERT_NE(menu, nullptr);
    const engine::Object* panel = menu->GaemOver_Pan.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->active_in_hierarchy()) << "the panel comes when the game says, faded";
    ASSERT_TRUE(p.decor().ui_alpha.count(panel));
    EXPECT_LT(p.decor().ui_alpha.at(panel), 0.5f);
    const float eye_at_death = p.decor().view->eye.y;
    frames(p, 120);
    EXPECT_EQ(p.shake_left(), 0.f);
    EXPECT_FALSE(p.decor().ui_alpha.count(panel)) << "faded in whole";
    const Vec3 spot = p.death()->at;
    EXPECT_NEAR(p.decor().view->target.x, spot.x, 0.3f) << "held on the spot";
    EXPECT_NEAR(p.decor().view->target.z, spot.z, 0.3f);
    EXPECT_LT(p.decor().view->eye.y, eye_at_death - 1.f) << "closing in";
    EXPECT_NE(said(), p.decor().labels.end());
}

TEST(DeathWords, NameWhatKilledTheHuman) {
    using match_events::Touched;
    const struct {
        Touched touched;
        const char* team;
        const char* words;
    } cases[] = {
        {Touched::Trail, "Reds", "Hit by Reds's trail"},
        {Touched::Blast, "Blue Team", "Caught in Blue Team's blast"},
        {Touched::Runner, "Zed", "Ran into Zed"},
        {Touched::Trail, "", "Hit by a trail"},
        {Touched::Blast, "", "Hit by a trail"},
        {Touched::Runner, "", "Hit by a trail"},
    };
    for (const auto& c : cases) EXPECT_EQ(present::death_words(c.touched, c.team), c.words);
}

// A model is pictured as it would stand at the origin: every shown mesh below its root, where the
// engine's own transforms put it, whether or not the root itself is shown.
TEST(ModelPieces, PlaceEveryShownMeshAsTheTransformsDo) {
    engine::World w;
    engine::Object& root = w.create_object("Model");
    root.transform().set_local_position({3.f, 0.f, 0.f});
    root.set_active(false);
    engine::Object& body = w.create_object("Body", &root);
    body.transform().set_local_position({0.f, 1.f, 0.f});
    body.transform().set_local_rotation(engine::euler_degrees(0.f, 90.f, 0.f));
    body.transform().set_local_scale({2.f, 1.f, 2.f});
    body.add<engine::MeshRenderer>().mesh = engine::MeshKind::Capsule;
    engine::Object& hat = w.create_object("Hat", &body);
    hat.transform().set_local_position({0.5f, 0.4f, 0.f});
    auto& cone = hat.add<engine::MeshRenderer>();
    cone.mesh = engine::MeshKind::Cone;
    cone.material().color = {0.2f, 0.4f, 0.9f, 1.f};
    engine::Object& hidden = w.create_object("Hidden", &root);
    hidden.add<engine::MeshRenderer>();
    hidden.set_active(false);
    w.create_object("Unseen", &root).add<engine::MeshRenderer>().visible = false;

    const std::vector<engine::gfx::Piece> pieces = present::model_pieces(root);
    ASSERT_EQ(pieces.size(), 2u);
    const engine::Object* parts[] = {&body, &hat};
    for (std::size_t i = 0; i < 2; ++i) {
        const engine::Transform& t = parts[i]->transform();
        EXPECT_LT(glm::length(pieces[i].position - (t.position() - Vec3(3.f, 0.f, 0.f))), 1e-5f) << parts[i]->name;
        EXPECT_LT(glm::length(pieces[i].scale - t.lossy_scale()), 1e-5f) << parts[i]->name;
        EXPECT_GT(std::abs(glm::dot(pieces[i].rotation, t.rotation())), 1.f - 1e-5f) << parts[i]->name;
        EXPECT_EQ(pieces[i].mesh, parts[i]->get<engine::MeshRenderer>()->mesh);
        EXPECT_EQ(pieces[i].color, parts[i]->get<engine::MeshRenderer>()->draw_color());
    }
}

// In the store each skin button pictures its own skin's model; the worn skin is marked (skin 1
// for a stored number without a skin) and the buttons the store greyed are dimmed.
class PresenterStore : public frontend_test::FrontEnd {};

TEST_F(PresenterStore, EverySkinButtonPicturesItsSkinTheWornMarkedTheLockedDimmed) {
    struct Case {
        int32_t total, stored_skin, marked, first_locked;
    };
    const Case cases[] = {{0, 5, 5, 9}, {10000, 9, 9, 10}, {80000, 40, 1, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << ", skin " << c.stored_skin);
        write_int("Total_Score.dat", c.total);
        write_int("selectplayer.dat", c.stored_skin);
        open("Main");
        ASSERT_TRUE(engine::press_button(world, content::menu_names::kStore));
        step();
        Presenter p;
        p.update(world, frontend_test::kDt);
        const Store* store = world.find_first<Store>();
        ASSERT_NE(store, nullptr);
        const auto& pictures = p.decor().thumbnails;
        ASSERT_EQ(pictures.size(), std::size_t(GAME_SUPER::Skin_count));
        for (int s = 1; s <= GAME_SUPER::Skin_count; ++s) {
            const engine::gfx::Thumbnail& t = pictures[std::size_t(s - 1)];
            EXPECT_EQ(t.widget, store->m_select->child(content::skin_button_name(s))) << s;
            EXPECT_EQ(t.id, s);
            EXPECT_EQ(t.marked, s == c.marked) << s;
            EXPECT_EQ(t.dimmed, s >= c.first_locked) << s;
            const engine::Object* body = store->m_taget->child(GAME_SUPER::skin_model_name(s))->child("Body");
            const engine::Color body_colour = body->get<engine::MeshRenderer>()->draw_color();
            EXPECT_TRUE(std::any_of(t.model.begin(), t.model.end(), [&](const auto& piece) { return piece.color == body_colour; }))
                << "skin " << s << " in its own colours";
        }
    }
}

// Two worlds from one seed, one with a presenter watching every frame: the same game state.
TEST(PresenterLeavesTheGameAlone, SameSeedSameStateWithOrWithoutIt) {
    struct Run : match_test::ArenaMatch {
        void TestBody() override {}
        nlohmann::json play(bool watched) {
            start("MAP_1", 77);
            std::optional<Presenter> p;
            if (watched) p.emplace();
            for (int i = 0; i < 600; ++i) {
                step();
                if (p) p->update(world(), match_test::kDt);
            }
            nlohmann::json out = engine::dump_world(world());
            TearDown();
            return out;
        }
    };
    Run a, b;
    EXPECT_EQ(a.play(false), b.play(true));
}

}  // namespace
