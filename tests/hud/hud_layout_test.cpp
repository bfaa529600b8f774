// The HUD fits a landscape desktop window and a portrait phone alike: everything on screen, the
// top bar's parts apart, every button reachable by a finger.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_system.h"
#include "hud_fixture.h"

namespace hud_test {
namespace {

using namespace content::hud_names;

bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool inside(const engine::ScreenRect& inner, const engine::ScreenRect& outer) {
    constexpr float e = 0.5f;
    return inner.min.x >= outer.min.x - e && inner.min.y >= outer.min.y - e && inner.max.x <= outer.max.x + e &&
           inner.max.y <= outer.max.y + e;
}

class Layout : public HudMatch, public ::testing::WithParamInterface<engine::Vec2> {
protected:
    engine::ScreenRect rect_of(const std::vector<engine::UiElement>& elements, const std::string& name) {
        for (const auto& e : elements)
            if (e.object->name == name) return e.rect;
        ADD_FAILURE() << name << " is not laid out";
        return {};
    }
    // Everything of the HUD that is shown lies on screen; the named widgets lie apart (and inside
    // the panel), and a tap on a button's centre reaches that button.
    void check(const std::vector<std::string>& widgets, const std::string& panel) {
        const auto elements = engine::layout_ui(world);
        const engine::ScreenRect screen{engine::Vec2{0.f}, GetParam()};
        for (const auto& e : elements)
            if (e.object->scene()->name() == "GAME_MENU") {
                EXPECT_TRUE(inside(e.rect, screen)) << e.object->name;
            }
        for (size_t i = 0; i < widgets.size(); ++i) {
            const engine::ScreenRect r = rect_of(elements, widgets[i]);
            if (!panel.empty()) {
                EXPECT_TRUE(inside(r, rect_of(elements, panel))) << widgets[i];
            }
            if (object(widgets[i])->get<engine::Button>()) {
                EXPECT_EQ(engine::pointer_handler(engine::hit_test(elements, r.centre())), object(widgets[i])) << widgets[i];
            }
            for (size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(overlap(r, rect_of(elements, widgets[j]))) << widgets[i] << " and " << widgets[j];
        }
    }
};

TEST_P(Layout, EveryScreenOfTheHudFitsAndEveryButtonCanBeTapped) {
    engine::input(world).set_screen_size(GetParam());
    teams = {{"Player", 0}, {"A long bot name", 1230}, {"Gem젬", 40}, {"C", 30}, {"D", 20}, {"E", 10}};
    start_match();
    check({"Time_Main", "Borad", kMenuBtn}, "");

    ASSERT_TRUE(engine::press_button(world, kMenuBtn));
    check({kReturnBtn, kExitBtn}, "Pan");
    ASSERT_TRUE(engine::press_button(world, kReturnBtn));
    EXPECT_FALSE(shown("Pan"));

    time_up();
    check({kEndBonusBtn, kEndExitBtn}, "END_Pan");
    // A match has one result, so the game-over screen is set up as its result would leave it.
    object("END_Pan")->set_active(false);
    for (const char* hidden : {"Time_Main", "Borad", kMenuBtn}) object(hidden)->set_active(false);
    object("GaemOver_Pan")->set_active(true);
    frames(1);
    check({kOverBonusBtn, kOverExitBtn}, "GaemOver_Pan");
}

INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         ::testing::Values(engine::Vec2{1280.f, 720.f}, engine::Vec2{1920.f, 1080.f},
                                           engine::Vec2{2340.f, 1080.f}, engine::Vec2{2560.f, 1080.f}, engine::Vec2{720.f, 1280.f},
                                           engine::Vec2{1080.f, 2340.f}));

}  // namespace
}  // namespace hud_test
