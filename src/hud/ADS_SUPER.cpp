/*
 * Runs one cycle again and again: load a video, wait for a bonus request, show it, credit the
 * score on reward. Plus_screen_go loads and subscribes; Click_Bonus stores the request and shows
 * the video; Reward_OK reads the stored request back. Both handlers finish by dropping the reward
 * subscription and calling Plus_screen_go, which makes a new one.
 */
#include "hud/ADS_SUPER.h"

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/widgets.h"
#include "hud/GAME_MENU.h"
#include "match/GAME_SUPER.h"
#include "platform/device.h"

ADS_SUPER::ADS_SUPER() : ADS_SUPER(platform::rewarded_release_unit_id(), platform::rewarded_test_unit_id()) {}

ADS_SUPER::ADS_SUPER(std::string unit_id, std::string test_unit_id)
    : unitID_3(std::move(unit_id)), test_unitID_3(std::move(test_unit_id)) {}

void ADS_SUPER::start() {
    Plus_screen_go();
    // Subscribed after Plus_screen_go() because Click_Bonus needs Reword_screenAd to be set.
    GAME_MENU::Bonus_btn.subscribe(this, [this](engine::ObjectRef btn, engine::ObjectRef bonus, int32_t Score) {
        Click_Bonus(btn, bonus, Score);
    });
}

void ADS_SUPER::on_destroy() {
    // Null if start() has not run. Both subscriptions capture this, so they must go before the
    // component does.
    if (Reword_screenAd) Reword_screenAd->rewarded.unsubscribe(this);
    GAME_MENU::Bonus_btn.unsubscribe(this);
}

void ADS_SUPER::Plus_screen_go() {
    const bool development = platform::is_development_build();
    // One id serves both initialize() and load(), so the two cannot disagree about the build kind.
    const std::string& unit_id = development ? test_unitID_3 : unitID_3;
    platform::AdService& service = platform::ads(object().world());
    service.initialize(unit_id);
    Reword_screenAd = &service.rewarded_video();
    platform::AdRequestBuilder request;
    if (development) request.add_test_device(platform::device_unique_id());
    Reword_screenAd->load(request.build(), unit_id);
    Reword_screenAd->rewarded.subscribe(this, [this](const platform::RewardedVideo& sender, const platform::Reward& args) {
        Reward_OK(sender, args);
    });
}

void ADS_SUPER::Click_Bonus(engine::ObjectRef btn, engine::ObjectRef bonus, int32_t Score) {
    engine::log_line("Click_Bonus = " + std::to_string(Score));
    // Stored before show(), so the request is complete whenever the reward arrives.
    m_btn = btn;
    m_bonus = bonus;
    plus_score = Score;
    Reword_screenAd->show(object().world());
    Reword_screenAd->rewarded.unsubscribe(this);
    Plus_screen_go();
}

void ADS_SUPER::Reward_OK(const platform::RewardedVideo&, const platform::Reward&) {
    engine::log_line("1Reward_OK = " + std::to_string(plus_score));
    // Hides the button, so the same result offers no second bonus.
    if (engine::Object* btn = m_btn.get()) btn->set_active(false);
    engine::Object* bonus = m_bonus.get();
    engine::Object* label = bonus ? bonus->child("BONUS_txt") : nullptr;
    if (engine::Text* text = label ? label->get<engine::Text>() : nullptr)
        text->text = std::to_string(plus_score);
    else
        engine::log_line("Reward_OK: the bonus display has no BONUS_txt text");
    engine::log_line("Reward_OK2");
    GAME_SUPER::Save_Total_Score(plus_score);
    // Zeroed once credited: with 340 pending, a further reward without a new request would pass 0,
    // not 340.
    plus_score = 0;
    Reword_screenAd->rewarded.unsubscribe(this);
    Plus_screen_go();
    engine::log_line("Reward_OK3");
}

void ADS_SUPER::dump_fields(nlohmann::json& out) const {
    out["m_btn"] = engine::dump_ref(m_btn);
    out["m_bonus"] = engine::dump_ref(m_bonus);
    out["plus_score"] = plus_score;
    out["unitID_3"] = unitID_3;
    out["test_unitID_3"] = test_unitID_3;
}
