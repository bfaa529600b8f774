#include "replay.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "content/autoplay.h"
#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/keyboard.h"
#include "match/GAME_SUPER.h"
#include "match/registry_state.h"
#include "profile/profile_state.h"

namespace fs = std::filesystem;

namespace {

std::array<const std::string*, 4> profile_paths() {
    return {&GAME_SUPER::SelectPlayer_path, &GAME_SUPER::TopSocre_path, &GAME_SUPER::Total_Socre_path,
            &GAME_SUPER::PlayerName_path};
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    return bool(out);
}

uint64_t fnv1a(uint64_t h, std::string_view bytes) {
    for (char c : bytes) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
    return h;
}

}  // namespace

const char* program_version() { return TA_VERSION; }

uint64_t end_state_digest(const engine::World& world) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = fnv1a(h, registry_state().dump());
    h = fnv1a(h, profile_state().dump());
    h = fnv1a(h, std::to_string(world.time().frame));
    return fnv1a(h, std::to_string(std::bit_cast<uint64_t>(world.time().time)));
}

// ------------------------------------------------------------------------------------ Recorder

Recorder::Recorder(std::string path, uint64_t seed, std::string start_scene) : path_(std::move(path)) {
    rec_.version = program_version();
    rec_.seed = seed;
    rec_.start_scene = std::move(start_scene);
    for (const std::string* p : profile_paths())
        if (auto bytes = read_file(*p)) rec_.files.emplace_back(fs::path(*p).filename().string(), std::move(*bytes));
}

void Recorder::attach(engine::World& world) {
    world_ = &world;
    first_frame_ = world.time().frame;
    // Runs after the components' update(): the input of the frame is final by then.
    world.add_to_phase(engine::Phase::UiDispatch, [this, &world](float dt) {
        engine::RecordedFrame& f = current();
        f.dt = dt;
        f.pointer = engine::input(world).pointer();
        f.keys = engine::input(world).keys();
    });
    engine::scenes(world).take_prepared = [this](bool finished) {
        if (finished) ++current().loads_taken;
        return finished;
    };
    engine::scenes(world).read_progress = [this](float progress) {
        current().load_progress.push_back(progress);
        return progress;
    };
}

engine::RecordedFrame& Recorder::current() {
    const uint64_t frame = world_->time().frame;
    if (frame <= first_frame_) return before_first_;   // nothing the recording replays
    const std::size_t index = std::size_t(frame - first_frame_ - 1);
    while (rec_.frames.size() <= index) rec_.frames.emplace_back();
    return rec_.frames[index];
}

void Recorder::note_result(bool bonus) {
    if (rec_.result_at) return;
    rec_.result_at = rec_.frames.size();
    rec_.bonus = bonus;
}

engine::Status Recorder::finish(const engine::World& world) {
    rec_.end_digest = end_state_digest(world);
    const std::string bytes = engine::encode_recording(rec_);
    const std::string part = path_ + ".part";
    std::error_code ec;
    if (!write_file(part, bytes)) {
        fs::remove(part, ec);
        return engine::Status::fail("cannot write the recording " + path_);
    }
    fs::rename(part, path_, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove(part, ec);
        return engine::Status::fail("cannot write the recording " + path_ + ": " + why);
    }
    return engine::Status::ok();
}

// ------------------------------------------------------------------------------------ Replayer

ReplayOpen Replayer::open(const std::string& path) {
    const std::optional<std::string> bytes = read_file(path);
    if (!bytes) return {kExitRecordingUnreadable, "cannot read the recording " + path};
    const engine::ReadResult r = engine::decode_recording(*bytes, rec_);
    if (r.error == engine::RecordingError::OtherFormat) return {kExitRecordingOtherVersion, path + ": " + r.message};
    if (!r) return {kExitRecordingUnreadable, path + ": " + r.message};
    if (rec_.version != program_version())
        return {kExitRecordingOtherVersion, path + ": recorded by trail-arena " + rec_.version + "; this is " +
                                                program_version() + ", which would not replay it the same"};
    return {};
}

engine::Result<std::string> Replayer::choose_data_folder(const std::string& data_dir) {
    if (!data_dir.empty()) {
        given_folder_ = true;
        return engine::Result<std::string>::ok(data_dir);
    }
    std::string pattern = (fs::temp_directory_path() / "trail-arena-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return engine::Result<std::string>::fail("cannot make a temporary data folder for the replay");
    temp_folder_ = pattern;
    return engine::Result<std::string>::ok(pattern);
}

engine::Status Replayer::place_profile() {
    for (const std::string* p : profile_paths()) {
        const std::string name = fs::path(*p).filename().string();
        const std::string* recorded = nullptr;
        for (const auto& [file, bytes] : rec_.files)
            if (file == name) recorded = &bytes;
        const std::optional<std::string> present = read_file(*p);
        if (given_folder_ && present && (!recorded || *present != *recorded))
            return engine::Status::fail("the data folder holds another profile than the recorded run started with (" +
                                        name + "); give an empty folder, or none");
        if (recorded && !present && !write_file(*p, *recorded)) return engine::Status::fail("cannot write " + *p);
    }
    return engine::Status::ok();
}

void Replayer::attach(engine::World& world) {
    engine::scenes(world).take_prepared = [this](bool) {
        if (loads_due_ == 0) return false;
        --loads_due_;
        return true;
    };
    engine::scenes(world).read_progress = [this](float progress) {
        const std::vector<float>& recorded = rec_.frames[next_ - 1].load_progress;
        if (progress_read_ < recorded.size()) return recorded[progress_read_++];
        progress_off_ = true;
        return progress;
    };
}

float Replayer::feed(engine::World& world) {
    const engine::RecordedFrame& f = rec_.frames[next_];
    if (rec_.result_at && *rec_.result_at == next_) content::print_shown_result(world, rec_.bonus);
    engine::input(world).restore(f.pointer);
    for (const engine::KeyPress& key : f.keys)
        if (!engine::send_key(world, key)) content::on_escape(world);
    loads_due_ = f.loads_taken;
    progress_read_ = 0;
    ++next_;
    return f.dt;
}

engine::Status Replayer::frame_done() {
    const bool read_all = progress_read_ == rec_.frames[next_ - 1].load_progress.size();
    if (loads_due_ == 0 && read_all && !progress_off_) return engine::Status::ok();
    return engine::Status::fail(
        "the replay went off its recording at frame " + std::to_string(next_) +
        (loads_due_ ? " (a scene load it recorded did not happen)" : " (a scene load's progress was read otherwise)"));
}

engine::Status Replayer::check_end(const engine::World& world) const {
    if (end_state_digest(world) == rec_.end_digest) return engine::Status::ok();
    return engine::Status::fail("the replay ended in another state than the recorded run");
}

Replayer::~Replayer() {
    if (!temp_folder_) return;
    std::error_code ec;
    fs::remove_all(*temp_folder_, ec);
}
