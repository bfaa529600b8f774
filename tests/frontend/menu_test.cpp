// The main menu scene: profile, turning preview, name field, play, store, quit and review panel.
#include <gtest/gtest.h>

#include <cmath>

#include "content/scene_menu.h"
#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "engine/input/input.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_system.h"
#include "frontend/Loding.h"
#include "frontend/MAIN.h"
#include "frontend_test_support.h"

namespace {

using frontend_test::FrontEnd;
namespace names = content::menu_names;

// Fixture for the menu scene. Each helper looks its object up again on every call, so after a
// scene has been reopened it reads the new menu, not one kept from the last visit.
class Menu : public FrontEnd {
protected:
    // Call it after the menu scene is open: EXPECT_NE records a failure but does not stop, and the
    // pointer is dereferenced right after it.
    MAIN& menu() {
        MAIN* m = world.find_first<MAIN>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    std::string field_text() { return menu().Main_Player_name->text; }
    // The preview instance under the anchor, if any.
    engine::Object* preview() {
        engine::Object* anchor = menu().MP_Pos1.get();
        return anchor && !anchor->children().empty() ? anchor->children().front() : nullptr;
    }
};

// Heading of an object seen from above, in degrees: 0 along +z, positive towards +x (clockwise).
float yaw_degrees(const engine::Object& o) {
    // With x as the first argument, a forward vector of (0,0,1) gives 0 and (1,0,0) gives 90. The
    // result wraps at 180 degrees, so a difference of two headings has to be wrapped again before
    // it is compared.
    const engine::Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST_F(Menu, FirstRunCreatesTheProfileAndShowsPlayer) {
    open("Main");
    EXPECT_EQ(field_text(), "Player");
    EXPECT_EQ(stored_name(), "Player");
    EXPECT_EQ(stored_int("selectplayer.dat"), 1);
    EXPECT_EQ(stored_int("TobScore.dat"), 0);
    EXPECT_EQ(stored_int("Total_Score.dat"), 0);
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->name, "MAIN_Player 1");
    EXPECT_FALSE(menu().Review_Pan->active_self());
}

TEST_F(Menu, EmptyStoredNameShowsPlayerAndPlayWithoutEditingSavesIt) {
    for (bool zero_byte_file : {false, true}) {
        SCOPED_TRACE(zero_byte_file ? "0-byte name file" : "stored empty name");
        // The first pass ends with "Player" in the static name, while the check before Play
        // expects something else, so each pass initialises the shared state again.
        GAME_SUPER::Class_Init();
        if (zero_byte_file) profile_test::write_bytes(file("PlayerName.dat"), {});
        else write_name("");
        open("Main");
        EXPECT_EQ(field_text(), "Player");
        // The static is an optional, so this accepts both no value and an empty string; it rules
        // out just the fallback text having been copied into the profile.
        EXPECT_NE(GAME_SUPER::Real_Player_name, std::optional<std::string>("Player")) << "the menu does not store";
        ASSERT_TRUE(engine::press_button(world, names::kPlay));
        EXPECT_EQ(GAME_SUPER::Real_Player_name, std::optional<std::string>("Player"));
        EXPECT_EQ(stored_name(), "Player");
    }
}

TEST_F(Menu, EmptiedFieldStoresAnEmptyNameAndTheNextVisitShowsPlayer) {
    open("Main");
    // Typing an empty string clears the field, unlike text whose characters are all rejected,
    // which leaves the field as it was.
    ASSERT_TRUE(engine::type_text(world, names::kNameField, ""));
    EXPECT_EQ(field_text(), "");
    ASSERT_TRUE(engine::press_button(world, names::kPlay));
    EXPECT_EQ(GAME_SUPER::Real_Player_name, std::optional<std::string>(""));
    // An empty name is written as a 24-byte file, so it differs on disk from the 0-byte file that
    // the test above also covers.
    EXPECT_EQ(profile_test::read_bytes(file("PlayerName.dat")).size(), 24u);

    // On the second visit the fallback is display only: the field reads "Player" while the static
    // and the file keep the empty name until Play is pressed.
    open("Main");
    EXPECT_EQ(field_text(), "Player");
    EXPECT_EQ(GAME_SUPER::Real_Player_name, std::optional<std::string>(""));
    EXPECT_EQ(stored_name(), "");
}

TEST_F(Menu, PlaySavesATypedHangulNameByteForByteAndGoesThroughTheLoadingScreen) {
    open("Main");
    const std::string name = "한글Name";
    ASSERT_TRUE(engine::type_text(world, names::kNameField, name));
    EXPECT_EQ(field_text(), name);
    // Cleared first, so that "MAP" further down can only have been set by the Play press.
    Loding::SC = "";
    ASSERT_TRUE(engine::press_button(world, names::kPlay));
    // Compares the raw bytes with the encoder's output, so the file format itself is checked and
    // not just a round trip through the reader.
    EXPECT_EQ(profile_test::read_bytes(file("PlayerName.dat")), *profile::encode_string_file(name).value);
    EXPECT_EQ(GAME_SUPER::Real_Player_name, std::optional<std::string>(name));
    EXPECT_EQ(Loding::SC, "MAP");
    // Play loads the loading scene; the arena is at this point no more than the name held in
    // Loding::SC.
    EXPECT_EQ(loaded(), std::vector<std::string>{"Loding"});
}

// The name field keeps only well-formed UTF-8 without control characters, as it is typed.
TEST_F(Menu, TheNameFieldDropsControlCharactersAndBytesThatAreNotUtf8) {
    // Rows in order: an escape byte goes but the printable rest of its sequence stays; control
    // characters; bytes that cannot occur in UTF-8 and an overlong form; an encoded surrogate;
    // U+0085 dropped but the no-break space kept; a character cut after two of its three bytes.
    // The literal is split after \x85 because a hex escape would swallow the "C1" that follows.
    const struct {
        std::string typed, kept;
    } cases[] = {
        {"Bo\x1B[31mb", "Bo[31mb"},
        {"A\rB\nC\x07\x7F\tD", "ABCD"},
        {"bad\xFF\xC0\xAF" "name", "badname"},
        {"\xED\xA0\x80" "surrogate", "surrogate"},
        {"\xC2\x85" "C1 \xC2\xA0" "nbsp", "C1 \xC2\xA0" "nbsp"},
        {"젬\xEC\xA0", "젬"},
        {"\x1B\x07", "젬"},  // nothing typeable: the field keeps what it shows
    };
    open("Main");
    // The rows share one field and their order matters: the last row expects the text that the row
    // before it left there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        ASSERT_TRUE(engine::type_text(world, names::kNameField, c.typed));
        EXPECT_EQ(field_text(), c.kept);
    }
    // The loop ends with another text in the field, so the first case is typed again to show that
    // the filtered form is what reaches the file.
    ASSERT_TRUE(engine::type_text(world, names::kNameField, cases[0].typed));
    ASSERT_TRUE(engine::press_button(world, names::kPlay));
    EXPECT_EQ(stored_name(), cases[0].kept);
}

TEST_F(Menu, AnEditIsNotStoredWhenTheStoreIsOpened) {
    open("Main");
    // A marker value: it must survive the press, because the store is loaded directly and not
    // through the loading screen.
    Loding::SC = "untouched";
    ASSERT_TRUE(engine::type_text(world, names::kNameField, "Edited"));
    ASSERT_TRUE(engine::press_button(world, names::kStore));
    EXPECT_EQ(loaded(), std::vector<std::string>{"Store"});
    EXPECT_EQ(Loding::SC, "untouched");
    EXPECT_EQ(stored_name(), "Player");
    // The name is in capitals here and "Main" elsewhere; the menu must be found under both
    // spellings.
    open("MAIN");
    EXPECT_EQ(field_text(), "Player");
}

TEST_F(Menu, TurntableTurnsOneDegreePerFrameWhateverTheFrameTime) {
    open("Main");
    engine::Object& turntable = *menu().Main_MP.get();
    engine::Object& model = *preview();
    struct Case {
        float dt;
        int frames;   // one second
        float degrees;
    };
    for (const Case c : {Case{1.f / 60.f, 60, -60.f}, Case{1.f / 30.f, 30, -30.f}}) {
        // Read again for each case, since the second run goes on from the heading where the first
        // one stopped.
        const float before = yaw_degrees(turntable);
        const float model_before = yaw_degrees(model);
        for (int i = 0; i < c.frames; ++i) world.step(c.dt);
        // The remainder brings the difference back into -180..180. A turn from -150 by -60 ends at
        // a heading of 150; the plain difference is 300, and 300 - 360 gives the expected -60.
        EXPECT_NEAR(std::remainder(yaw_degrees(turntable) - before, 360.f), c.degrees, 0.01f) << c.dt;
        // the preview rides on the turntable
        EXPECT_NEAR(std::remainder(yaw_degrees(model) - model_before, 360.f), c.degrees, 0.01f) << c.dt;
    }
}

TEST_F(Menu, PreviewComesFromTheStoredSkinsTemplate) {
    write_int("selectplayer.dat", 12);
    EXPECT_EQ(MAIN::preview_path(12), "Player/MAIN_Player 12");
    // Makes sure that skin 12 has a model of its own, so the name checked below cannot come from
    // the fallback to skin 1.
    EXPECT_TRUE(world.resources().has_template("Player/MAIN_Player 12"));
    open("Main");
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->name, "MAIN_Player 12");
    EXPECT_EQ(preview()->parent(), menu().MP_Pos1.get());
    EXPECT_EQ(menu().MP_Pos1->parent(), menu().Main_MP.get()) << "the anchor is carried by the turntable";
}

// No skin 99 exists: the menu shows skin 1 and the file keeps its number.
TEST_F(Menu, StoredSkinWithoutAModelShowsSkinOneAndTheMenuStillWorks) {
    // Written before the scene opens, because the menu picks its preview from the stored number on
    // entry.
    write_int("selectplayer.dat", 99);
    engine::LogCapture log;
    open("Main");
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->name, "MAIN_Player 1");
    EXPECT_EQ(field_text(), "Player");
    ASSERT_TRUE(engine::press_button(world, names::kPlay));
    EXPECT_EQ(Loding::SC, "MAP");
}

TEST_F(Menu, QuitAndReviewButtons) {
    open("Main");
    engine::Object& panel = *menu().Review_Pan.get();
    EXPECT_FALSE(engine::press_button(world, names::kReviewNO)) << "hidden panel cannot be pressed";
    // The panel starts hidden, so the test shows it by hand to reach its two buttons.
    panel.set_active(true);
    ASSERT_TRUE(engine::press_button(world, names::kReviewOK));
    EXPECT_TRUE(panel.active_self()) << "accepting does nothing";
    ASSERT_TRUE(engine::press_button(world, names::kReviewNO));
    EXPECT_FALSE(panel.active_self());

    // Checked before the press, so the request seen afterwards must come from the quit button.
    EXPECT_FALSE(platform::quit_requested());
    ASSERT_TRUE(engine::press_button(world, names::kQuit));
    EXPECT_TRUE(platform::quit_requested());
}

// Every control lies on screen and apart from the others, on desktop windows and phone shapes.
TEST_F(Menu, ControlsAreOnScreenAndApartInLandscapeAndPortraitWindows) {
    open("Main");
    const char* controls[] = {names::kNameField, names::kPlay, names::kStore, names::kQuit};
    for (engine::Vec2 screen : {engine::Vec2{1280.f, 720.f}, engine::Vec2{1920.f, 1080.f}, engine::Vec2{720.f, 1280.f},
                                engine::Vec2{1080.f, 2340.f}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        // The size has to be set before layout_ui runs below, since the rectangles are compared
        // with these screen limits.
        engine::input(world).set_screen_size(screen);
        std::vector<engine::ScreenRect> rects;
        for (const char* name : controls) {
            const engine::ScreenRect* r = nullptr;
            // Keep this list alive as long as r is used: r points into it. The rectangle is copied
            // into rects before the list goes away.
            const auto elements = engine::layout_ui(world);
            for (const auto& e : elements)
                if (e.object->name == name) r = &e.rect;
            ASSERT_NE(r, nullptr) << name;
            EXPECT_TRUE(r->min.x >= 0.f && r->min.y >= 0.f && r->max.x <= screen.x && r->max.y <= screen.y) << name;
            // Each control is compared with those placed before it, so four controls give six
            // pairs. The comparisons are strict, so rectangles that merely share an edge do not
            // count as overlapping.
            for (const engine::ScreenRect& other : rects)
                EXPECT_FALSE(r->min.x < other.max.x && other.min.x < r->max.x && r->min.y < other.max.y &&
                             other.min.y < r->max.y) << name << " overlaps another control";
            rects.push_back(*r);
        }
        // This press leaves the menu, so the scene is opened again for the next screen size.
        ASSERT_TRUE(engine::press_button(world, names::kStore)) << "a finger reaches it";
        open("Main");
    }
}

}  // namespace
