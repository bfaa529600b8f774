// The menu and the store at a landscape, an upright and an ultra-wide window: every widget on
// screen, no two boxes over each other, every button reachable by a finger and no smaller.
#include <algorithm>

#include "content/scene_menu.h"
#include "content/scene_store.h"
#include "engine/input/input.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/widgets.h"
#include "frontend_test_support.h"

namespace frontend_test {
namespace {

using engine::ScreenRect;
using engine::UiElement;

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    constexpr float e = 0.5f;
    return inner.min.x >= outer.min.x - e && inner.min.y >= outer.min.y - e && inner.max.x <= outer.max.x + e &&
           inner.max.y <= outer.max.y + e;
}

// A button or a field with what it holds is one box; so is a text standing on its own.
bool is_box(const engine::Object& o) {
    if (o.get<engine::Button>() || o.get<engine::InputField>()) return true;
    const engine::Text* t = o.get<engine::Text>();
    return t && !t->text.empty() && !engine::pointer_handler(&o);
}

bool below(const engine::Object& o, const engine::Object& ancestor) {
    for (const engine::Object* p = o.parent(); p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

class Layout : public FrontEnd, public ::testing::WithParamInterface<engine::Vec2> {
protected:
    // Every widget under `root` on screen; its boxes (texts, buttons, fields) apart unless one
    // holds the other; a tap on each button's centre reaches that button.
    void check(const engine::Object& root) {
        const std::vector<UiElement> elements = engine::layout_ui(world);
        const ScreenRect screen{engine::Vec2{0.f}, GetParam()};
        std::vector<const UiElement*> boxes;
        for (const UiElement& e : elements) {
            if (e.object != &root && !below(*e.object, root)) continue;
            EXPECT_TRUE(inside(e.rect, screen)) << e.object->name;
            if (is_box(*e.object)) boxes.push_back(&e);
        }
        ASSERT_GE(boxes.size(), 3u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Object& a = *boxes[i]->object;
            if (a.get<engine::Button>()) {
                EXPECT_EQ(engine::pointer_handler(engine::hit_test(elements, boxes[i]->rect.centre())), &a) << a.name;
                // A finger's width on any window: buttons never shrink to fit the shape.
                EXPECT_GE(std::min(boxes[i]->rect.size().x, boxes[i]->rect.size().y), 80.f) << a.name;
            }
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const engine::Object& b = *boxes[j]->object;
                if (below(a, b) || below(b, a)) continue;
                EXPECT_FALSE(overlap(boxes[i]->rect, boxes[j]->rect)) << a.name << " and " << b.name;
            }
        }
    }
    engine::Object& named(const std::string& name) {
        for (engine::Object* o : world.all_objects())
            if (o->name == name) return *o;
        ADD_FAILURE() << name << " is missing";
        return *world.all_objects().front();
    }
};

TEST_P(Layout, MenuAndReviewCardFit) {
    engine::input(world).set_screen_size(GetParam());
    open("Main");
    check(named("Canvas"));
    named(content::menu_names::kReviewPanel).set_active(true);
    check(named("ReviewCard"));
}

TEST_P(Layout, StoreWithItsSelectButtonFits) {
    engine::input(world).set_screen_size(GetParam());
    open("Store");
    ASSERT_TRUE(engine::press_button(world, content::skin_button_name(3)));
    step(2);
    ASSERT_TRUE(named(content::store_names::kSelectView).active_self());
    check(named("Canvas"));
}

INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         ::testing::Values(engine::Vec2{1280.f, 720.f}, engine::Vec2{720.f, 1280.f},
                                           engine::Vec2{2560.f, 1080.f}));

}  // namespace
}  // namespace frontend_test
