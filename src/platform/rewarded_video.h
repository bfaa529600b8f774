#pragma once
// Rewarded video: the advertising service the result panel's bonus goes through.
//
// [SECTION] Reward event     handlers by subscriber, raised on the game thread
// [SECTION] Requests         what a load asks for (test devices in development builds)
// [SECTION] Service          initialise, the one shared video object, load, show
// [SECTION] Unit ids         build settings
// [SECTION] Local service    an in-game video overlay of a few seconds that can be closed early
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handles.h"

namespace engine {
class World;
}

namespace platform {

class RewardedVideo;

// ---------------------------------------------------------------------------- [SECTION] Reward event

struct Reward {
    std::string type;
    double amount = 0.0;
};

using RewardEvent = engine::Event<const RewardedVideo&, const Reward&>;
using RewardHandler = RewardEvent::Handler;

// -------------------------------------------------------------------------------- [SECTION] Requests

struct AdRequest {
    std::vector<std::string> test_devices;   // devices that get test videos only
};

class AdRequestBuilder {
public:
    AdRequestBuilder& add_test_device(std::string device_id);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

// --------------------------------------------------------------------------------- [SECTION] Service

// The one rewarded-video object of the world's service; it outlives every scene of that world.
class RewardedVideo {
public:
    RewardedVideo() = default;
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;
    virtual ~RewardedVideo() = default;

    virtual void load(const AdRequest& request, const std::string& unit_id) = 0;   // starts loading
    virtual bool is_loaded() const = 0;
    // Plays the loaded video over the scenes of `world`; nothing loaded: nothing shown.
    virtual void show(engine::World& world) = 0;

    RewardEvent rewarded;                        // the user earned the reward of the shown video
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialize(const std::string& unit_id) = 0;
    virtual RewardedVideo& rewarded_video() = 0;   // the same object every time
};

// The service of this build (the local one), one for each world: made when first asked for, it
// lives as the world's subsystem and goes with the world, after its scenes and so after every
// component that holds its video.
AdService& ads(engine::World& world);

// -------------------------------------------------------------------------------- [SECTION] Unit ids

const std::string& rewarded_release_unit_id();   // the operator's unit, used by release builds
const std::string& rewarded_test_unit_id();      // the network's published test unit

// --------------------------------------------------------------------------- [SECTION] Local service

// Names of the overlay's objects, for tests and the autopilot.
inline constexpr const char* kVideoOverlayName = "Rewarded_Video";
inline constexpr const char* kVideoCloseName = "Video_Close";
inline constexpr const char* kVideoCountdownName = "Video_Countdown";
inline constexpr float kLocalVideoSeconds = 5.f;

class VideoOverlay;

// Plays a "video" as a full-screen overlay on top of the loaded scenes: a countdown, then the
// reward (raised from the overlay's frame callback, so on the game thread). Closing it first
// earns nothing. A load is ready at once; each show uses the loaded video up.
class LocalRewardedVideo final : public RewardedVideo {
public:
    void load(const AdRequest& request, const std::string& unit_id) override;
    bool is_loaded() const override { return loaded_; }
    void show(engine::World& world) override;

    const AdRequest& last_request() const { return last_request_; }
    const std::string& last_unit_id() const { return last_unit_id_; }

private:
    friend class VideoOverlay;
    void watched();                               // from the overlay, at the end of the video

    bool loaded_ = false;
    AdRequest last_request_;
    std::string last_unit_id_;
    // Neither side can dangle: the overlay goes with its scene or world, so the video holds a
    // handle that then reads null; the overlay holds a weak link that expires with the video.
    engine::ComponentRef<VideoOverlay> overlay_;
    std::shared_ptr<LocalRewardedVideo* const> self_ = std::make_shared<LocalRewardedVideo* const>(this);
};

class LocalAdService final : public AdService {
public:
    explicit LocalAdService(engine::World&) {}
    void initialize(const std::string& unit_id) override { initialized_unit_id_ = unit_id; }
    RewardedVideo& rewarded_video() override { return video_; }

    LocalRewardedVideo& local_video() { return video_; }
    const std::string& initialized_unit_id() const { return initialized_unit_id_; }

private:
    std::string initialized_unit_id_;
    LocalRewardedVideo video_;
};

LocalAdService& local_ads(engine::World& world);   // what ads(world) returns

}  // namespace platform
