/*
 * Stands in for an advertising network with a video played inside the game. A load only records
 * its request and marks a video ready; show() spends that load and builds an overlay in a loaded
 * scene. From there the overlay runs itself: its frame callback counts the seconds and at the end
 * calls watched(), which raises the `rewarded` event, while the close button ends it with no
 * event. Each show() therefore needs a load() before it, and listeners subscribe on the video
 * object, not on the overlay.
 */
#include "platform/rewarded_video.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace platform {

// ---------------------------------------------------------------------------------- reward event


AdRequestBuilder& AdRequestBuilder::add_test_device(std::string device_id) {
    // Calls add up, and build() hands out a copy, so the builder can go on being used without
    // changing requests already built.
    request_.test_devices.push_back(std::move(device_id));
    return *this;
}

// -------------------------------------------------------------------------------------- unit ids

const std::string& rewarded_release_unit_id() {
    static const std::string id = TA_REWARDED_RELEASE_ID;
    return id;
}

const std::string& rewarded_test_unit_id() {
    static const std::string id = TA_REWARDED_TEST_ID;
    return id;
}

// --------------------------------------------------------------------------------- local service

// The overlay's frame callback plays the video; it tells the video when it ends or is closed.
class VideoOverlay final : public engine::Component {
public:
    explicit VideoOverlay(const std::shared_ptr<LocalRewardedVideo* const>& video) : video_(video) {}

    engine::ComponentRef<engine::Text> countdown;

    void update() override {
        // Whichever of update() and close() ends the video first sets this flag, so a later frame
        // or tap does nothing and the reward is raised at most once.
        if (over_) return;
        elapsed_ += object().world().time().dt;
        // The tolerance absorbs rounding in the summed frame times: fifty steps of 0.1 s may add
        // up to slightly under 5, and the video should not need another frame for that.
        if (elapsed_ + 1e-4f >= kLocalVideoSeconds) {
            over_ = true;
            show_countdown();
            object().world().destroy(object());
            // The link is weak: if the video object has gone, lock() gives null and no reward is
            // raised.
            if (const auto video = video_.lock()) (*video)->watched();
            return;
        }
        show_countdown();
    }

    void close() {
        if (over_) return;
        over_ = true;
        engine::log_line("rewarded video: closed before the end, no reward");
        object().world().destroy(object());
    }

    const char* type_name() const override { return "VideoOverlay"; }
    void dump_fields(nlohmann::json& out) const override {
        out["elapsed"] = elapsed_;
        out["seconds"] = kLocalVideoSeconds;
    }

private:
    void show_countdown() {
        if (engine::Text* t = countdown.get()) {
            // Rounded up, so 1.2 s elapsed leaves 3.8 s and shows 4. An overshoot such as 5.02 s
            // is held at 0, which selects "Reward earned".
            const int left = int(std::ceil(std::max(0.f, kLocalVideoSeconds - elapsed_)));
            t->text = left > 0 ? "Reward in " + std::to_string(left) : "Reward earned";
        }
    }

    std::weak_ptr<LocalRewardedVideo* const> video_;
    float elapsed_ = 0.f;
    bool over_ = false;
};

namespace {

engine::Object& label(engine::World& w, engine::Object& parent, const char* name, const std::string& text,
                      engine::Vec2 position, float font_size) {
    engine::Object& o = w.create_object(name, &parent);
    engine::add_ui_rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {900.f, 90.f});
    auto& t = o.add<engine::Text>();
    t.text = text;
    t.font_size = font_size;
    return o;
}

// A canvas over everything loaded: the screen catches every tap but the close button's.
VideoOverlay& build_overlay(engine::World& w, engine::Scene& scene, const std::shared_ptr<LocalRewardedVideo* const>& video) {
    engine::Object& root = w.create_object_in(scene, kVideoOverlayName);
    root.add<engine::Canvas>();
    VideoOverlay& overlay = root.add<VideoOverlay>(video);

    engine::Object& screen = w.create_object("Video_Screen", &root);
    screen.add<engine::UiRect>().fill_parent();
    screen.add<engine::Image>().color = {0.02f, 0.02f, 0.04f, 0.96f};

    label(w, root, "Video_Title", "Rewarded video", {0.f, 60.f}, 56.f);
    engine::Object& count = label(w, root, kVideoCountdownName, "", {0.f, -60.f}, 36.f);
    // The label starts empty; the overlay writes to it through this handle from its first update()
    // on.
    overlay.countdown = count.get<engine::Text>();

    engine::Object& close = w.create_object(kVideoCloseName, &root);
    engine::add_ui_rect(close, {1.f, 1.f}, {1.f, 1.f}, {-24.f, -24.f}, {96.f, 96.f});
    close.add<engine::Image>().color = {0.35f, 0.35f, 0.38f, 1.f};
    // The callback keeps a handle instead of a pointer, so a tap after the overlay is destroyed
    // reads null and is ignored.
    const engine::ComponentRef<VideoOverlay> ref = &overlay;
    close.add<engine::Button>().on_click = [ref] {
        if (VideoOverlay* o = ref.get()) o->close();
    };
    engine::Object& x = w.create_object("Video_Close_Label", &close);
    x.add<engine::UiRect>().fill_parent();
    x.add<engine::Text>().text = "X";
    return overlay;
}

}  // namespace

void LocalRewardedVideo::load(const AdRequest& request, const std::string& unit_id) {
    last_request_ = request;
    last_unit_id_ = unit_id;
    // Overwritten by each load: an empty unit id also discards a video that was ready before.
    loaded_ = !unit_id.empty();
    if (!loaded_) engine::log_line("rewarded video: no unit id, nothing loaded");
}

void LocalRewardedVideo::show(engine::World& world) {
    // Refused before `loaded_` is touched, so a video loaded while another plays is kept for the
    // next show().
    if (overlay_.get()) {
        engine::log_line("rewarded video: already showing");
        return;
    }
    if (!loaded_) {
        engine::log_line("rewarded video: nothing loaded to show");
        return;
    }
    engine::World* w = &world;
    if (w->loaded_scenes().empty()) {
        engine::log_line("rewarded video: no scene to show it in");
        return;
    }
    // Spent only once every check has passed; a show() that was refused leaves the load usable.
    loaded_ = false;
    // In the scene loaded last, so it is drawn over the HUD and goes when that scene goes.
    overlay_ = &build_overlay(*w, *w->loaded_scenes().back(), self_);
}

void LocalRewardedVideo::watched() { rewarded.raise(*this, Reward{"Reward", 1.0}); }

LocalAdService& local_ads(engine::World& world) { return world.system<LocalAdService>(); }

AdService& ads(engine::World& world) { return local_ads(world); }

}  // namespace platform
