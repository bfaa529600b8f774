#pragma once
// ADS_SUPER: the rewarded bonus. Listens to GAME_MENU::Bonus_btn, keeps a rewarded video loading,
// and when the video's reward arrives credits the pending score to the lifetime total once more.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handles.h"
#include "platform/rewarded_video.h"

class ADS_SUPER : public engine::Component {
public:
    ADS_SUPER();
    ADS_SUPER(std::string unit_id, std::string test_unit_id);

    engine::ObjectRef m_btn;    // bonus button of the pending request
    engine::ObjectRef m_bonus;  // its bonus display; child "BONUS_txt" carries a text
    int32_t plus_score = 0;     // score of the pending request

    void start() override;        // Plus_screen_go, then listen to Bonus_btn
    void on_destroy() override;   // stop listening to the reward, then to Bonus_btn

    void Plus_screen_go();                                                     // load the next video
    void Click_Bonus(engine::ObjectRef btn, engine::ObjectRef bonus, int32_t Score);   // show it
    void Reward_OK(const platform::RewardedVideo& sender, const platform::Reward& args);  // credit

    const char* type_name() const override { return "ADS_SUPER"; }
    void dump_fields(nlohmann::json& out) const override;

private:
    std::string unitID_3;        // release builds
    std::string test_unitID_3;   // development builds
    platform::RewardedVideo* Reword_screenAd = nullptr;   // the service's shared video
};
