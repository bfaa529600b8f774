/*
 * Prepares an arena scene as a job of small steps: the first reads the arena file, the later ones
 * drive an ArenaNavLoad until it has a mesh. The existence of nav_ tells the two stages apart, and
 * payload() then hands over the description, mesh and note together.
 */
#include "content/arena_prepare.h"

#include "content/arena_nav.h"

namespace content {

namespace {

constexpr float kFileRead = 0.3f;   // the share of the progress bar the arena file stands for

class ArenaPrepare final : public engine::PrepareJob {
public:
    // path_ is made from the member scene_, as the parameter has been moved from; scene_ must stay
    // declared before path_.
    ArenaPrepare(std::string scene, std::string baked_folder)
        : scene_(std::move(scene)), baked_folder_(std::move(baked_folder)), path_(arena_path(scene_)) {}

    engine::Status step() override {
        if (!nav_) {
            auto desc = read_arena_file(path_);
            if (!desc) return engine::Status::fail(std::move(desc.error));
            desc_ = std::move(*desc);
            nav_ = std::make_unique<ArenaNavLoad>(baked_folder_, scene_, desc_);
            return engine::Status::ok();
        }
        engine::Status step = nav_->step();
        if (!step) return engine::Status::fail("arena file " + path_ + ": " + step.error);
        return step;
    }
    bool finished() const override { return nav_ && nav_->finished(); }
    // With the mesh half done this gives 0.3 + 0.7 * 0.5 = 0.65.
    float progress() const override { return nav_ ? kFileRead + (1.f - kFileRead) * nav_->progress() : 0.f; }
    // Call once, after finished(): it needs nav_ and moves desc_ out.
    engine::ScenePayload payload() override {
        return std::make_shared<ArenaPrepared>(ArenaPrepared{std::move(desc_), nav_->mesh(), nav_->note()});
    }

private:
    std::string scene_;
    std::string baked_folder_;
    std::string path_;
    ArenaDesc desc_;
    std::unique_ptr<ArenaNavLoad> nav_;
};

}  // namespace

std::unique_ptr<engine::PrepareJob> arena_prepare(const std::string& scene, const std::string& baked_folder) {
    return std::make_unique<ArenaPrepare>(scene, baked_folder);
}

}  // namespace content
