// Gamepads through SDL's virtual joystick: the same game controller path a real pad takes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/gfx/pads.h"

using engine::Vec2;
using engine::gfx::PadButton;
using engine::gfx::Pads;

namespace {

// Plays a gamepad to Pads through SDL's virtual joystick. A VirtualPad keeps a device plugged in
// for the length of a scope, the test changes that device's state, and pump() hands the waiting
// SDL events to Pads and collects the buttons it reports. The fixture brings SDL up before any of
// this and shuts it down after. The test pumps after each change, so Pads has handled the events
// before its count or stick is read.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* stick = nullptr;
    VirtualPad() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        // A failed attach gives a negative index and leaves stick null, which the test asserts on
        // before using the pad.
        if (index >= 0) stick = SDL_JoystickOpen(index);
    }
    ~VirtualPad() {
        // The joystick is closed before its device is detached; the two guards let a half-built
        // pad unwind.
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(stick, a, v);
        // The setter only stores the value; SDL applies it and raises the event on the next
        // update.
        SDL_JoystickUpdate();
    }
};

// Every pending event through the pads; the buttons that went down.
std::vector<PadButton> pump(Pads& pads) {
    std::vector<PadButton> out;
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (auto b = pads.handle(e)) out.push_back(*b);
    return out;
}

struct PadsTest : ::testing::Test {
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(PadsTest, APadPluggedInLaterSteersWithItsLeftStickAndPressesWithAOrStart) {
    Pads pads;
    pads.open_all();
    pump(pads);
    // Real pads on the machine may already be counted, so later counts are compared with this one,
    // not with zero.
    const int before = pads.count();
    {
        // Lives in its own block, so its destructor unplugs the device before the last pump.
        VirtualPad pad;
        ASSERT_TRUE(pad.stick) << SDL_GetError();
        pump(pads);
        ASSERT_EQ(pads.count(), before + 1) << "the pad plugged in is opened";

        struct Case {
            Sint16 x, y;
            Vec2 want;
        };
        // 6000 is about 0.18 of full travel. The corner case wants (1, -1), so the stick is not
        // scaled back to length 1.
        for (const Case c : {Case{0, 0, {0.f, 0.f}}, Case{6000, -6000, {0.f, 0.f}},   // inside the dead zone
                             Case{-32768, 0, {-1.f, 0.f}}, Case{0, -32768, {0.f, 1.f}},   // left; up (SDL's y is down)
                             Case{32767, 32767, {1.f, -1.f}}}) {
            pad.axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
            pad.axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
            pump(pads);
            const Vec2 d = pads.stick();
            EXPECT_NEAR(d.x, c.want.x, 0.01f) << c.x << "," << c.y;
            EXPECT_NEAR(d.y, c.want.y, 0.01f) << c.x << "," << c.y;
        }

        std::vector<PadButton> pressed;
        for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
                                           SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP}) {
            SDL_JoystickSetVirtualButton(pad.stick, b, 1);
            SDL_JoystickUpdate();
            for (PadButton p : pump(pads)) pressed.push_back(p);
            SDL_JoystickSetVirtualButton(pad.stick, b, 0);
            SDL_JoystickUpdate();
            pump(pads);
        }
        // Five buttons, four entries: A and Start each give Press, down gives Next and up gives
        // Previous.
        EXPECT_EQ(pressed, (std::vector<PadButton>{PadButton::Press, PadButton::Press, PadButton::Next,
                                                   PadButton::Previous}))
            << "B does nothing";
    }
    pump(pads);
    EXPECT_EQ(pads.count(), before) << "unplugged, it is closed";
    // The pad was unplugged while still pushed into the corner, so zero here shows that its last
    // position is dropped.
    EXPECT_EQ(pads.stick(), Vec2{0.f});
}

}  // namespace
