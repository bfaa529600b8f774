// The first-match hint in a real match, headless: shown in a data folder's first matches only,
// faded by the first drag or the end of the match, and invisible to the rules.
#include <gtest/gtest.h>

#include "content/first_match_hint.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "match/match_scene.h"

namespace {

using content::FirstMatchHint;
using platform::Settings;

class HintMatch : public match_test::ArenaMatch {
protected:
    FirstMatchHint hint;
    Settings settings;

    // One frame as the window runs it: the hint looks at the frame's input, then the world steps.
    bool frame() {
        const bool counted = hint.update(world(), match_test::kDt, settings);
        step();
        return counted;
    }
    int fade_frames() const { return int(FirstMatchHint::kFadeSeconds / match_test::kDt) + 2; }
};

TEST_F(HintMatch, ShownUntilTheFirstDragThenFades) {
    start();
    EXPECT_TRUE(frame());
    EXPECT_EQ(settings.hint_matches, 1);
    EXPECT_EQ(hint.alpha(), 1.f);
    // The match menu hides it while open.
    world().find_first<GAME_MENU>()->Click_Menu();
    frame();
    EXPECT_EQ(hint.alpha(), 0.f);
    world().find_first<GAME_MENU>()->Click_Return_Game();
    frame();
    EXPECT_EQ(hint.alpha(), 1.f);
    // A press that does not move is not a drag yet.
    engine::input(world()).pointer_down({640.f, 200.f});
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame());
    EXPECT_EQ(hint.alpha(), 1.f);
    engine::input(world()).pointer_move({700.f, 200.f});
    frame();
    EXPECT_TRUE(hint.fading());
    EXPECT_LT(hint.alpha(), 1.f);
    for (int i = 0; i < fade_frames(); ++i) frame();
    EXPECT_EQ(hint.alpha(), 0.f);
    EXPECT_EQ(settings.hint_matches, 1) << "one match counts once";
}

TEST_F(HintMatch, CountedPerMatchAndGoneAfterTheFirstFew) {
    // One match per run of the program: only the settings carry the count from one to the next.
    for (int match = 1; match <= Settings::kHintMatches + 2; ++match) {
        hint = {};
        start();
        const bool counted = frame();
        const bool shown = match <= Settings::kHintMatches;
        EXPECT_EQ(counted, shown) << match;
        EXPECT_EQ(hint.alpha() > 0.f, shown) << match;
        EXPECT_EQ(settings.hint_matches, std::min(match, Settings::kHintMatches));
    }
}

TEST_F(HintMatch, FadesWhenTheMatchEndsAndIsGoneWithTheArena) {
    start();
    frame();
    GAME_SUPER::Play_YN = false;   // a result ends play
    for (int i = 0; i < fade_frames(); ++i) frame();
    EXPECT_EQ(hint.alpha(), 0.f);

    // Back to the menu and into the next match in the same run.
    engine::scenes(world()).load("Main");
    step();
    frame();
    EXPECT_EQ(hint.alpha(), 0.f);
    GAME_SUPER::Play_YN = true;
    engine::scenes(world()).load("MAP_2");
    for (int i = 0; i < 4 && hint.alpha() == 0.f; ++i) frame();
    EXPECT_EQ(hint.alpha(), 1.f);
    EXPECT_EQ(settings.hint_matches, 2);
}

TEST_F(HintMatch, TheMatchPlaysTheSameWithTheHint) {
    start();
    run_for(5.f);
    const std::vector<int> scores = all_scores();
    const engine::Vec3 at = human().transform().position();
    start();
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(all_scores(), scores);
    EXPECT_EQ(human().transform().position(), at);
}

}  // namespace
