/*
 * Checks a canvas UI from layout to clicks by driving a world one frame at a time. Most tests
 * share a fixture that builds widgets under one canvas, posts pointer edges to the input and steps
 * the world, then compares the names gathered by the buttons' handlers. Pointer positions and
 * laid-out rectangles are in window pixels with y up from the bottom left, while widget sizes are
 * in reference pixels; the two agree where the canvas scale is 1, as on the 1280x720 screen that
 * tests get without setting one. Text entry, UTF-8 helpers, the JSON dump and scripted drags are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scripted_input.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 60.f;

// A world with one canvas; widgets are added under it and counted when they click.
struct UiFixture : ::testing::Test {
    // Must stay above canvas: members are initialised in the order they are declared, and
    // make_canvas uses the world.
    World world;
    Object& canvas = make_canvas();
    std::vector<std::string> clicks;

    Object& make_canvas() {
        Object& c = world.create_object("Canvas");
        c.add<Canvas>();
        return c;
    }

    // Anchor and pivot are fractions of the parent and of the widget itself, counted from the
    // bottom left; pos and size are in reference pixels. The name is captured by value, since the
    // handler outlives this call.
    Object& button(const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size, Object* parent = nullptr) {
        Object& o = world.create_object(name, parent ? parent : &canvas);
        add_ui_rect(o, anchor, pivot, pos, size);
        o.add<Image>();
        o.add<Button>().on_click = [this, name] { clicks.push_back(name); };
        return o;
    }

    // An image over the whole parent without a button. Made last under the canvas, it lies above
    // the widgets made before it and stops their taps.
    Object& panel(const std::string& name, Object* parent = nullptr) {
        Object& o = world.create_object(name, parent ? parent : &canvas);
        o.add<UiRect>().fill_parent();
        o.add<Image>();
        return o;
    }

    void screen(float w, float h) { engine::input(world).set_screen_size({w, h}); }

    // One pointer edge per frame, as a finger between two frames.
    void down(Vec2 p) { engine::input(world).pointer_down(p); world.step(kDt); }
    void up(Vec2 p) { engine::input(world).pointer_up(p); world.step(kDt); }
    void tap(Vec2 p) { down(p); up(p); }

    // Lays the UI out anew on each call, so changes to the screen or a transform count without a
    // step. A missing object fails the test but still returns a default rectangle, so the caller
    // runs on.
    ScreenRect rect_of(const Object& o) {
        for (const UiElement& e : layout_ui(world))
            if (e.object == &o) return e.rect;
        ADD_FAILURE() << o.name << " is not laid out";
        return {};
    }
};

void expect_rect(const ScreenRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f);
    EXPECT_NEAR(r.min.y, min.y, 0.01f);
    EXPECT_NEAR(r.max.x, max.x, 0.01f);
    EXPECT_NEAR(r.max.y, max.y, 0.01f);
}

// The reference is 1280x720, or 720x1280 when upright, and the smaller of the two side ratios
// wins: 1080x2400 gives min(1080 / 720, 2400 / 1280) = min(1.5, 1.875) = 1.5. A window without
// area gives 1.
TEST(CanvasScale, ReferenceCanvasFitsWhole) {
    EXPECT_FLOAT_EQ(canvas_scale({1280.f, 720.f}), 1.f);
    EXPECT_FLOAT_EQ(canvas_scale({1920.f, 1080.f}), 1.5f);
    EXPECT_FLOAT_EQ(canvas_scale({720.f, 1280.f}), 1.f);       // portrait: a 720x1280 canvas
    EXPECT_FLOAT_EQ(canvas_scale({1080.f, 2400.f}), 1.5f);     // a tall phone: width decides
    EXPECT_FLOAT_EQ(canvas_scale({2560.f, 720.f}), 1.f);       // wide: height decides
    EXPECT_FLOAT_EQ(canvas_scale({0.f, 0.f}), 1.f);            // minimised window
}

TEST_F(UiFixture, AnchorsPivotsAndScalesResolveAtBothOrientations) {
    Object& corner = button("Corner", {1.f, 1.f}, {1.f, 1.f}, {-20.f, -20.f}, {200.f, 80.f});
    Object& centre = button("Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -100.f}, {300.f, 60.f});
    Object& strip = world.create_object("Strip", &canvas);
    // With anchors at both sides, size is added to the span between them: 1280 - 40 = 1240 wide,
    // centred, so 20 to 1260.
    UiRect& sr = strip.add<UiRect>();
    sr.anchor_min = {0.f, 0.f};
    sr.anchor_max = {1.f, 0.f};
    sr.pivot = {0.5f, 0.f};
    sr.size = {-40.f, 50.f};             // 20 in from each side, 50 high
    Object& bar = world.create_object("Bar", &strip);
    add_ui_rect(bar, {0.f, 0.5f}, {0.f, 0.5f}, {10.f, 0.f}, {100.f, 40.f});
    // Scale works about the pivot: 100x40 becomes 90x8, from x 20 + 10 = 30 to 120, and centred on
    // the strip's middle at y 25, from 21 to 29.
    bar.transform().set_local_scale({0.9f, 0.2f, 1.f});   // a bar fills from its left pivot

    struct Case {
        Vec2 screen;
        Vec2 corner_min, corner_max, centre_min, centre_max, strip_min, strip_max, bar_min, bar_max;
    };
    const float s = 1.5f;             // 2560x1080: canvas is 1706.7 x 720 reference pixels
    const float cw = 2560.f / s;
    // At 1280x720 the corner button's right edge is 1280 - 20 = 1260 and its left 1060; the centre
    // one is at y 360 - 100 = 260, give or take 30. The last row is the same sum on the wider
    // canvas, times 1.5.
    const Case cases[] = {
        {{1280.f, 720.f}, {1060.f, 620.f}, {1260.f, 700.f}, {490.f, 230.f}, {790.f, 290.f},
         {20.f, 0.f}, {1260.f, 50.f}, {30.f, 21.f}, {120.f, 29.f}},
        // Upright: a 720x1280 canvas at full size.
        {{720.f, 1280.f}, {500.f, 1180.f}, {700.f, 1260.f}, {210.f, 510.f}, {510.f, 570.f},
         {20.f, 0.f}, {700.f, 50.f}, {30.f, 21.f}, {120.f, 29.f}},
        {{2560.f, 1080.f}, {(cw - 220.f) * s, 620.f * s}, {(cw - 20.f) * s, 700.f * s},
         {(cw / 2 - 150.f) * s, 230.f * s}, {(cw / 2 + 150.f) * s, 290.f * s},
         {20.f * s, 0.f}, {(cw - 20.f) * s, 50.f * s}, {30.f * s, 21.f * s}, {120.f * s, 29.f * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        screen(c.screen.x, c.screen.y);
        expect_rect(rect_of(corner), c.corner_min, c.corner_max);
        expect_rect(rect_of(centre), c.centre_min, c.centre_max);
        expect_rect(rect_of(strip), c.strip_min, c.strip_max);
        expect_rect(rect_of(bar), c.bar_min, c.bar_max);
        expect_rect(rect_of(canvas), {0.f, 0.f}, c.screen);

        // The finger lands where the layout says: inside the corner button, not just outside it.
        const ScreenRect r = rect_of(corner);
        clicks.clear();
        // One pixel inside the corner and one outside, so a layout and a hit test that disagree by
        // more than that show up.
        tap(r.min + Vec2{1.f});
        tap(r.min - Vec2{1.f});
        EXPECT_EQ(clicks, std::vector<std::string>{"Corner"});
    }
}

// A placement for tall canvases is used on them only; the rectangle's own fields stay as written.
TEST_F(UiFixture, TallPlacementOnTallWindowsOnly) {
    // Wide: centre x 640 - 400 = 240, so 90 to 390. Tall: anchored at the bottom centre, 360 less
    // and plus 300, so 60 to 660, with y from 40 to 130.
    Object& b = button("Moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {-400.f, 0.f}, {300.f, 60.f});
    place_when_tall(b, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 40.f}, {600.f, 90.f});
    screen(1280.f, 720.f);
    expect_rect(rect_of(b), {90.f, 330.f}, {390.f, 390.f});
    screen(720.f, 1280.f);
    expect_rect(rect_of(b), {60.f, 40.f}, {660.f, 130.f});
    EXPECT_EQ(b.get<UiRect>()->anchored_position(), Vec2(-400.f, 0.f));
    EXPECT_EQ(b.get<UiRect>()->size, Vec2(300.f, 60.f));
}

TEST_F(UiFixture, MovingTheTransformMovesTheWidgetInReferencePixels) {
    // A row template copied below its panel by world position, as a board does.
    Object& board = world.create_object("Board", &canvas);
    add_ui_rect(board, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 300.f});
    screen(1920.f, 1080.f);
    std::vector<Object*> rows;
    for (int r = 0; r < 3; ++r) {
        Object& row = world.create_object("Row");
        add_ui_rect(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 40.f});
        // World positions under a canvas are in reference pixels too, so row r lies 50 * r below
        // the board whatever the screen scale.
        row.transform().set_position(board.transform().position() - Vec3{0.f, 50.f * float(r), 0.f});
        // true keeps the world position, so the offset set above survives the change of parent. At
        // scale 1.5 the rows then lie at y 540, 465 and 390.
        row.set_parent(&board, true);
        rows.push_back(&row);
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(rect_of(*rows[r]).centre().y, 540.f - 50.f * 1.5f * float(r), 0.01f) << r;
}

TEST_F(UiFixture, TopmostTargetTakesTheTap) {
    // Under spans x 540 to 740 and Over 590 to 790, so 640 is in both and 560 in the first alone.
    button("Under", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f});
    button("Over", {0.5f, 0.5f}, {0.5f, 0.5f}, {50.f, 0.f}, {200.f, 100.f});
    tap({640.f, 360.f});    // both cover it: the later sibling is on top
    tap({560.f, 360.f});    // only the first covers it
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));

    // A panel drawn above blocks; a label on a button lets the tap through to its button.
    clicks.clear();
    Object& label_button = button("Labelled", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 100.f});
    Object& label = world.create_object("Label", &label_button);
    label.add<UiRect>().fill_parent();
    label.add<Text>().text = "Play";
    tap({50.f, 50.f});
    Object& cover = panel("Cover");
    tap({50.f, 50.f});
    tap({640.f, 360.f});
    cover.set_active(false);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Labelled", "Over"}));
}

TEST_F(UiFixture, LaterLoadedSceneIsOnTop) {
    Object& first = button("First", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f});
    Scene& hud = world.create_scene("HUD");
    // Sends the objects made next into the HUD scene, until the null below ends that.
    world.set_build_scene(&hud);
    Object& hud_canvas = world.create_object("HUD Canvas");
    hud_canvas.add<Canvas>();
    button("Second", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f}, &hud_canvas);
    world.set_build_scene(nullptr);
    // Made later in the earlier scene: still under the later scene.
    button("Third", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f}, &first);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, std::vector<std::string>{"Second"});
}

TEST_F(UiFixture, EveryClickIsAnnouncedJustBeforeItsHandlerRuns) {
    Object& a = button("A", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 100.f});
    // button_clicks() is not tied to a world, so the subscription has to end before this fixture
    // goes: the handler holds this. The same pointer is the key for unsubscribe.
    button_clicks().subscribe(this, [this](const Object& o) { clicks.push_back("heard " + o.name); });
    tap({50.f, 50.f});
    a.get<Button>()->interactable = false;
    tap({50.f, 50.f});
    tap({500.f, 500.f});
    button_clicks().unsubscribe(this);
    a.get<Button>()->interactable = true;
    tap({50.f, 50.f});
    EXPECT_EQ(clicks, (std::vector<std::string>{"heard A", "A", "A"}));
}

TEST_F(UiFixture, OnlyAPressAndReleaseOnOneActiveInteractableButtonClicks) {
    Object& a = button("A", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 100.f});
    Object& b = button("B", {0.f, 0.f}, {0.f, 0.f}, {200.f, 0.f}, {100.f, 100.f});
    down({50.f, 50.f});
    EXPECT_TRUE(a.get<Button>()->pressed());
    up({250.f, 50.f});                     // slid off onto B
    EXPECT_FALSE(a.get<Button>()->pressed());
    down({250.f, 50.f});
    up({50.f, 50.f});                      // and back
    down({10.f, 10.f});
    // 80 pixels of travel in x and y do not spoil the click: what counts is that press and release
    // are on the same button.
    engine::input(world).pointer_move({90.f, 90.f});
    up({90.f, 90.f});                      // moved, but stayed on A
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});

    clicks.clear();
    b.get<Button>()->interactable = false;
    tap({250.f, 50.f});
    b.get<Button>()->interactable = true;
    b.set_active(false);
    tap({250.f, 50.f});
    b.set_active(true);
    // Hiding the button drops its press, and showing it again before the release does not bring it
    // back.
    down({250.f, 50.f});
    b.set_active(false);                   // hidden for a frame while held
    world.step(kDt);
    b.set_active(true);
    up({250.f, 50.f});
    down({250.f, 50.f});
    // The button is destroyed with the press still open. b must not be touched after the step.
    world.destroy(b);
    world.step(kDt);                       // gone at the end of this frame, still held
    up({250.f, 50.f});
    EXPECT_TRUE(clicks.empty());

    // A tap faster than a frame: both edges arrive before one frame.
    engine::input(world).pointer_down({50.f, 50.f});
    engine::input(world).pointer_up({50.f, 50.f});
    world.step(kDt);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

// Keys and pads steer through a virtual drag from the screen's centre: it never presses what is there.
TEST_F(UiFixture, AVirtualDragPressesNoButton) {
    screen(1280.f, 720.f);
    Object& a = button("A", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 300.f});
    engine::input(world).set_virtual_drag(true);
    down({640.f, 360.f});
    EXPECT_FALSE(a.get<Button>()->pressed());
    up({640.f, 360.f});
    engine::input(world).set_virtual_drag(false);
    EXPECT_TRUE(clicks.empty());
    // The same point clicks once the virtual drag is off, which proves the button was there to be
    // hit.
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(UiFixture, ClickRunsInTheFrameThePointerWentUpAfterUpdates) {
    struct Watcher : Component {
        bool seen_up = false;
        // Overwritten each frame, so it is true just in the frame of the release. Had the click
        // run before the updates, the handler would still read false from the press frame.
        void update() override { seen_up = engine::input(object().world()).went_up(); }
        const char* type_name() const override { return "Watcher"; }
    };
    Watcher& watcher = world.create_object("Watcher").add<Watcher>();
    uint64_t click_frame = 0;
    bool watcher_saw_up = false;
    Object& a = button("A", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f});
    a.get<Button>()->on_click = [&] {
        click_frame = world.time().frame;
        watcher_saw_up = watcher.seen_up;
    };
    down({640.f, 360.f});
    up({640.f, 360.f});
    EXPECT_EQ(click_frame, world.time().frame);
    EXPECT_TRUE(watcher_saw_up);
}

TEST_F(UiFixture, PressButtonByNameGoesThroughThePointer) {
    button("Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f});
    // Pivot at its lower left and anchored to the top right: it starts at (1290, 730) on the
    // 1280x720 screen.
    button("Offscreen", {1.f, 1.f}, {0.f, 0.f}, {10.f, 10.f}, {100.f, 100.f});
    Object& hidden = button("Hidden", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 100.f});
    hidden.set_active(false);
    Object& loose = world.create_object("Loose");
    loose.add<Button>();

    LogCapture log;
    // The click is in the list as soon as the call returns; the test takes no step itself.
    EXPECT_TRUE(press_button(world, "Play"));
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    EXPECT_FALSE(press_button(world, "Hidden"));
    EXPECT_FALSE(press_button(world, "Nobody"));
    EXPECT_FALSE(press_button(world, "Offscreen"));
    EXPECT_FALSE(press_button(world, "Loose"));
    EXPECT_TRUE(log.contains("no active button Hidden"));
    EXPECT_TRUE(log.contains("no active button Nobody"));
    EXPECT_TRUE(log.contains("button Offscreen is off screen"));
    EXPECT_TRUE(log.contains("button Loose is not on a canvas"));

    // Under a panel the finger hits the panel: pressed, but no click.
    panel("Pan");
    EXPECT_FALSE(press_button(world, "Play"));
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(UiFixture, InputFieldTypesHangulAndEndsTheEdit) {
    Object& name = world.create_object("Name", &canvas);
    add_ui_rect(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 100.f}, {400.f, 60.f});
    name.add<Image>();
    InputField& field = name.add<InputField>();
    field.text = "Player";
    std::vector<std::string> ended;
    field.on_end_edit = [&](const std::string& t) { ended.push_back(t); };
    button("Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -100.f}, {200.f, 80.f});

    field.insert("ignored");               // not focused: the keyboard does not reach it
    EXPECT_EQ(field.text, "Player");
    ASSERT_TRUE(type_text(world, "Name", "Gem젬"));
    EXPECT_EQ(field.text, "Gem젬");
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ended, std::vector<std::string>{"Gem젬"});

    // Tap to focus: all selected; Backspace drops a whole syllable once the selection is gone.
    tap({640.f, 460.f});
    ASSERT_EQ(focused_field(world), &field);
    EXPECT_TRUE(field.all_selected());
    // The first insert replaces the selected text, the second appends: 김민준, and one erase takes
    // the last syllable with all three of its bytes.
    field.insert("김");
    field.insert("민준");
    field.erase_back();
    EXPECT_EQ(field.text, "김민");
    // Pressing the play button ends the edit first; the button still clicks.
    tap({640.f, 260.f});
    EXPECT_EQ(focused_field(world), nullptr);
    EXPECT_EQ(ended.back(), "김민");
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});

    // The limit counts characters, not bytes: three syllables are nine bytes in UTF-8 and still
    // fit.
    field.character_limit = 3;
    ASSERT_TRUE(type_text(world, "Name", "가나다라마"));
    EXPECT_EQ(field.text, "가나다");
    ASSERT_TRUE(type_text(world, "Name", ""));
    EXPECT_EQ(field.text, "");

    // Hidden while focused: typing no longer reaches it.
    tap({640.f, 460.f});
    name.set_active(false);
    world.step(kDt);
    EXPECT_EQ(focused_field(world), nullptr);
    EXPECT_EQ(ended.back(), "");
    // Showing the field again does not give it back the focus, so the x is dropped.
    name.set_active(true);
    EXPECT_FALSE(field.focused());
    field.insert("x");
    EXPECT_EQ(field.text, "");
}

TEST(Utf8, CountsCutsAndErasesCodePoints) {
    EXPECT_EQ(utf8_length("Gem젬"), 4u);
    EXPECT_EQ(utf8_prefix("가나다라", 2), "가나");
    EXPECT_EQ(utf8_prefix("ab", 5), "ab");
    EXPECT_EQ(utf8_decode("A젬"), (std::vector<char32_t>{U'A', U'\uC82C'}));
    // The literal is split because a hex escape takes in every hex digit that follows, and a is
    // one. The lone bad byte decodes to one replacement character and the next byte is kept.
    EXPECT_EQ(utf8_decode("\xff" "a"), (std::vector<char32_t>{U'\uFFFD', U'a'}));
    std::string s = "a젬";
    utf8_pop_back(s);
    EXPECT_EQ(s, "a");
    s = "a\xec";                           // a cut-off sequence goes byte by byte
    utf8_pop_back(s);
    EXPECT_EQ(s, "a");
}

TEST_F(UiFixture, DumpShowsWidgetValues) {
    Object& o = button("Btn", {0.f, 1.f}, {0.f, 1.f}, {12.f, -34.f}, {56.f, 78.f});
    o.get<Image>()->color = {0.5f, 0.5f, 0.5f, 1.f};
    o.get<Button>()->interactable = false;
    o.add<Text>().text = "12.%";
    const nlohmann::json dump = dump_world(world);
    // The dump holds the canvas too, so the button is looked up by name. The return on a match is
    // what keeps the failure after the loop from firing.
    for (const auto& j : dump["objects"]) {
        if (j["name"] != "Btn") continue;
        const auto& c = j["components"];
        EXPECT_EQ(c["UiRect"]["anchored_position"], (nlohmann::json{12.f, -34.f}));
        EXPECT_EQ(c["UiRect"]["size"], (nlohmann::json{56.f, 78.f}));
        EXPECT_EQ(c["Image"]["color"], (nlohmann::json{0.5f, 0.5f, 0.5f, 1.f}));
        EXPECT_EQ(c["Button"]["interactable"], false);
        EXPECT_EQ(c["Text"]["text"], "12.%");
        return;
    }
    ADD_FAILURE() << "Btn not in the dump";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(UiFixture, ScriptedDragFeedsOneEdgeOrMovePerFrame) {
    ScriptedInput script;
    // Press, four moves, release: six frames. Each move covers 100 / 4 = 25 pixels in x, which the
    // axis reports as 2.5.
    script.drag({100.f, 100.f}, {200.f, 140.f}, 4);
    std::vector<float> axis;
    std::vector<bool> held;
    while (!script.idle()) {
        script.feed(world);
        // Read between feed and step, so each entry shows what the frame about to run will see.
        axis.push_back(engine::input(world).axis("Mouse X"));
        held.push_back(engine::input(world).held());
        world.step(kDt);
    }
    EXPECT_EQ(axis, (std::vector<float>{0.f, 2.5f, 2.5f, 2.5f, 2.5f, 0.f}));
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(engine::input(world).position(), (Vec2{200.f, 140.f}));
}

}  // namespace
}  // namespace engine
