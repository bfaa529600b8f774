// The skin store scene: greying and progress labels, previews, the select button, choosing a skin
// and going back to the menu.
#include <gtest/gtest.h>

#include "content/scene_menu.h"
#include "content/scene_store.h"
#include "engine/core/log.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/Loding.h"
#include "frontend/MAIN.h"
#include "frontend/Store.h"
#include "frontend_test_support.h"

namespace {

using frontend_test::FrontEnd;
namespace names = content::store_names;

// Compared with == below; 0.5 and 1 are exact in a float, so no tolerance is needed.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.f};

// Fixture that reaches the store through the menu and reads back what a player would see: button
// colours, labels, visible models and the select button. Skins are numbered from 1, while the
// buttons collected by the store are indexed from 0.
class StoreScene : public FrontEnd {
protected:
    // The store reads the profile the menu loaded; a visit starts from the menu as a player's does.
    void open_store(int32_t total) {
        // The total must be on disk before the menu opens, because that is when the profile is
        // read; a later write would not reach this visit.
        write_int("Total_Score.dat", total);
        open("Main");
        ASSERT_TRUE(engine::press_button(world, content::menu_names::kStore));
        // The store does its setup in this step, so the buttons are not collected or coloured
        // before it.
        step();
    }
    Store& store() {
        Store* s = world.find_first<Store>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Finds the button by its name under m_select and not by position in select_btn, so the checks
    // do not depend on the order in which the store collected them.
    engine::Object& skin_button(int s) {
        engine::Object* b = store().m_select->child(content::skin_button_name(s));
        EXPECT_NE(b, nullptr) << s;
        return *b;
    }
    engine::Color colour(int s) { return skin_button(s).get<engine::Image>()->color; }
    std::string label(int s) { return skin_button(s).get_in_children<engine::Text>()->text; }
    // Names of the models shown under the holder.
    std::vector<std::string> shown_models() {
        std::vector<std::string> out;
        // Hidden models may stay under the holder, so inactive children are skipped.
        for (engine::Object* m : store().m_taget->children())
            if (m->active_self()) out.push_back(m->name);
        return out;
    }
    bool select_visible() { return store().select_btn_view->active_self(); }
    void press_skin(int s) {
        ASSERT_TRUE(engine::press_button(world, content::skin_button_name(s)));
        step();   // the per-frame mirror shows or hides the select button
    }
};

TEST_F(StoreScene, LockedButtonsAreGreyWithTheirProgress) {
    struct Case {
        int32_t total;
        int first_locked_skin;   // 17: none
        const char* skin16_label;
    };
    // Skin s from 9 on needs (s - 8) * 10000. A total of 79999 misses the 80000 of skin 16 by one,
    // and 17 means that nothing is locked. The label divides by the button index instead: 79999 /
    // 150000 is 53.3 percent, cut to the four characters "53.%".
    for (const Case c : {Case{0, 9, "0%"}, Case{10000, 10, "6.6%"}, Case{79999, 16, "53.%"}, Case{80000, 17, ""},
                         Case{1000000, 17, ""}}) {
        SCOPED_TRACE(testing::Message() << "T=" << c.total);
        open_store(c.total);
        // An ASSERT, because the loop below counts on all sixteen buttons being there.
        ASSERT_EQ(store().select_btn.size(), 16u);
        for (int s = 1; s <= 16; ++s) {
            const bool locked = s >= c.first_locked_skin;
            EXPECT_EQ(colour(s) == kGrey, locked) << "skin " << s;
            if (!locked) {
                EXPECT_EQ(label(s), "") << "skin " << s;
            }
            EXPECT_LE(label(s).size(), 4u);
        }
        EXPECT_EQ(label(16), c.skin16_label);
    }
}

TEST_F(StoreScene, AtTenThousandSkinNineIsFreeAndSkinTenReadsEleven) {
    open_store(10000);
    EXPECT_NE(colour(9), kGrey);
    EXPECT_EQ(label(9), "");
    EXPECT_EQ(colour(10), kGrey);
    // Skin 10 sits on button 9, so the label is 10000 / 90000, or 11.1 percent, cut to four
    // characters. The unlock itself needs 20000.
    EXPECT_EQ(label(10), "11.%");
}

TEST_F(StoreScene, PreviewingLockedThenUnlockedSkins) {
    open_store(0);
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 1"}) << "the current skin on entry";
    EXPECT_FALSE(select_visible());
    // Zero means that no button has been pressed in this visit, although the current skin's model
    // is already on show.
    EXPECT_EQ(store().select_num, 0);

    // Starts after the store has opened, so the captured lines belong to the three presses alone.
    engine::LogCapture log;
    press_skin(9);
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 9"});
    EXPECT_FALSE(select_visible());
    // The static flag and the visible button must agree: a locked skin is previewed, but cannot be
    // chosen.
    EXPECT_FALSE(Store::select_btn_view_YN);
    EXPECT_EQ(store().select_num, 9);

    press_skin(3);
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 3"});
    EXPECT_TRUE(select_visible());

    press_skin(12);   // a greyed button still previews
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 12"});
    EXPECT_FALSE(select_visible());
    // Each press: the skin test's quotient and the skin, then the button's own click line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"0 = 9", "AAAA", "2 = 3", "AAAA", "0 = 12", "AAAA"}));

    // The last preview was locked, so the select button is hidden, the press is refused and the
    // profile keeps skin 1.
    EXPECT_FALSE(engine::press_button(world, names::kSelect));
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 1);
}

TEST_F(StoreScene, EveryVisitStartsWithTheSelectButtonHidden) {
    open_store(0);
    press_skin(2);
    ASSERT_TRUE(select_visible());
    ASSERT_TRUE(Store::select_btn_view_YN);
    ASSERT_TRUE(engine::press_button(world, names::kBack));
    // Opens the menu directly without waiting for the loading screen. The store is then entered
    // without open_store, whose built-in step would hide the moment checked next.
    open("Main");
    ASSERT_TRUE(engine::press_button(world, content::menu_names::kStore));
    EXPECT_TRUE(Store::select_btn_view_YN) << "the flag outlives the scene";
    step();   // the new store's creation step, then its first mirror
    EXPECT_FALSE(Store::select_btn_view_YN);
    EXPECT_FALSE(select_visible());
    EXPECT_EQ(store().select_num, 0);
    EXPECT_FALSE(engine::press_button(world, names::kSelect)) << "nothing to choose before a preview";
    EXPECT_EQ(stored_int("selectplayer.dat"), 1);
}

TEST_F(StoreScene, ChoosingSkinFiveAndGoingBack) {
    open_store(0);
    press_skin(5);
    ASSERT_TRUE(engine::press_button(world, names::kSelect));
    EXPECT_EQ(GAME_SUPER::SelectPlayer_num, 5);
    // The choice is saved by the select press itself, before the player leaves the store.
    EXPECT_EQ(stored_int("selectplayer.dat"), 5);
    EXPECT_NE(world.find("star_FX"), nullptr) << "the select effect";
    // Forty frames are enough to outlast the effect.
    step(40);
    EXPECT_EQ(world.find("star_FX"), nullptr) << "gone half a second later";

    engine::LogCapture log;
    // Emptied so that the name below must come from the back button, which returns through the
    // loading screen although the way in does not use it.
    Loding::SC = "";
    ASSERT_TRUE(engine::press_button(world, names::kBack));
    EXPECT_TRUE(log.contains(" => 5"));
    EXPECT_EQ(Loding::SC, "Main");
    EXPECT_EQ(loaded(), std::vector<std::string>{"Loding"});

    open("Main");
    MAIN* menu = world.find_first<MAIN>();
    ASSERT_NE(menu, nullptr);
    // Exactly one preview: the chosen skin takes the place of the default and is not added beside
    // it.
    ASSERT_EQ(menu->MP_Pos1->children().size(), 1u);
    EXPECT_EQ(menu->MP_Pos1->children().front()->name, "MAIN_Player 5");

    ASSERT_TRUE(engine::press_button(world, content::menu_names::kStore));
    step();
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 5"});
}

TEST_F(StoreScene, AnUnlockedHighSkinCanBeChosen) {
    // Exactly the price of skin 11, (11 - 8) * 10000, so this also checks that reaching the
    // threshold is enough. Skin 12 needs 40000.
    open_store(30000);   // skins up to 11
    press_skin(11);
    ASSERT_TRUE(select_visible());
    ASSERT_TRUE(engine::press_button(world, names::kSelect));
    EXPECT_EQ(stored_int("selectplayer.dat"), 11);
    press_skin(12);
    EXPECT_FALSE(select_visible());
}

TEST_F(StoreScene, ALeftStoreNoLongerListens) {
    open_store(0);
    // The event is static and outlives the scene, so a store has to take its handler out again
    // when it goes.
    EXPECT_EQ(Store_BTN::player_set.size(), 1u);
    ASSERT_TRUE(engine::press_button(world, names::kBack));
    step();
    EXPECT_EQ(Store_BTN::player_set.size(), 0u);
    // Skin 3 is free, so a handler still subscribed would show up by raising the flag checked
    // next.
    Store_BTN::player_set.raise(3);   // nobody listens: nothing happens
    EXPECT_FALSE(Store::select_btn_view_YN);
}

TEST_F(StoreScene, TheStoredSkinWithoutAModelShowsSkinOne) {
    // No model 40 exists, so the entry preview falls back to skin 1; the press on skin 4 then
    // shows that the fallback model is replaced like any other.
    write_int("selectplayer.dat", 40);
    open_store(0);
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 1"});
    press_skin(4);
    EXPECT_EQ(shown_models(), std::vector<std::string>{"MAIN_Player 4"});
}

// The count of skins is the count of buttons: a store of eight never greys, and a hidden button
// is not collected.
TEST_F(FrontEnd, StoreCollectsOnlyActiveButtonsAndNeverGreysTheFreeEight) {
    // Builds a small store by hand, with no menu visit and no content scene, so the number of
    // buttons can differ from sixteen.
    engine::Object& canvas = world.create_object("Canvas");
    canvas.add<engine::Canvas>();
    engine::Object& holder = world.create_object("m_select", &canvas);
    std::vector<engine::Image*> images;
    for (int s = 1; s <= 9; ++s) {
        engine::Object& b = world.create_object("B" + std::to_string(s), &holder);
        images.push_back(&b.add<engine::Image>());
        b.add<engine::Button>();
        world.create_object("Label", &b).add<engine::Text>().text = "x";
        // B4 is left out, so B9 becomes the eighth button collected, index 7. The rule goes by
        // position and not by name, which is why B9 stays free.
        if (s == 4) b.set_active(false);
    }
    Store& store = world.create_object("Store").add<Store>();
    // The holder must be set before the first step, in which the store collects its buttons.
    store.m_select = holder.ref();
    step();
    ASSERT_EQ(store.select_btn.size(), 8u);
    for (const engine::Image* image : images) EXPECT_NE(image->color, kGrey);
    // The labels started as "x", so an empty text proves that the store cleared them.
    for (const auto& b : store.select_btn) EXPECT_EQ(b->object().get_in_children<engine::Text>()->text, "");
}

}  // namespace
