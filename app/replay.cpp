#include "replay.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "content/autoplay.h"
#include "platform/data_folder_files.h"
#include "platform/exit_codes.h"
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

// A profile file of the data folder, read as the profile reads it (regular files only, no link
// followed, within the profile's cap); nothing when there is none, `error` when it cannot be read.
engine::Result<std::optional<std::string>> read_profile_file(const std::string& path) {
    using R = engine::Result<std::optional<std::string>>;
    const platform::FileRead bytes = platform::read_data_file(path);
    if (bytes) return R::ok(std::string(bytes->begin(), bytes->end()));
    if (bytes.code == platform::ReadError::missing) {
        // A dangling link reads as missing through the link; it is still something in the way.
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return R::ok(std::nullopt);
    }
    return R::fail(path + ": " + bytes.error);
}

uint64_t fnv1a(uint64_t h, std::string_view bytes) {
    for (char c : bytes) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
    return h;
}

// A replay killed outright (SIGKILL, a power cut) could not remove its temporary folder; the next
// replay removes every one whose program is gone.
void remove_stale_replay_folders() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return;
    constexpr std::string_view prefix = "trail-arena-replay-";
    for (auto it = fs::directory_iterator(tmp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0 || rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Only folders of ours, and only when their program is gone: a live replay keeps its folder.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code gone;
        fs::remove_all(it->path(), gone);
    }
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
    for (const std::string* p : profile_paths()) {
        auto bytes = read_profile_file(*p);
        if (!bytes) engine::log_line("the recording keeps no copy of " + bytes.error);
        else if (*bytes) rec_.files.emplace_back(fs::path(*p).filename().string(), std::move(**bytes));
    }
}

void Recorder::attach(engine::World& world) {
    world_ = &world;
    first_frame_ = world.time().frame;
    // Runs after the components' update(): the input of the frame is final by then. It samples
    // ahead of the pointer's dispatch (order 0), so nothing a click sets off can come first.
    constexpr int kBeforeDispatch = -1;
    world.add_to_phase(engine::Phase::UiDispatch, [this, &world](float dt) {
        engine::RecordedFrame& f = current();
        f.dt = dt;
        f.pointer = engine::input(world).pointer();
        f.keys = engine::input(world).keys();
    }, kBeforeDispatch);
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

std::string Recorder::bytes(const engine::World& world) const {
    engine::Recording so_far = rec_;
    so_far.end_digest = end_state_digest(world);
    return engine::encode_recording(so_far);
}

engine::Status Recorder::finish(const engine::World& world) {
    const std::string bytes = this->bytes(world);
    // A new file under a unique name beside it, renamed over it: a link planted anywhere near is
    // replaced, never written through.
    const platform::Saved saved = platform::save_file_atomically(path_, bytes, platform::max_recording_file_size);
    if (!platform::in_place(saved)) return engine::Status::fail("cannot write the recording " + path_ + ": " + saved.error);
    return engine::Status::ok();
}

// ------------------------------------------------------------------------------------ Replayer

int exit_code(ReplayError error) {
    return platform::code(error == ReplayError::other_version ? platform::Exit::recording_other_version
                                                              : platform::Exit::recording_unreadable);
}

ReplayOpen Replayer::open(const std::string& path) {
    // Links are followed (the program never writes there); FIFOs, devices and files over the cap
    // are refused without blocking.
    const auto bytes = platform::read_data_file(
        path, {.max_size = platform::max_recording_file_size, .follow_links = true});
    if (!bytes) return ReplayOpen::fail(ReplayError::unreadable, "cannot read the recording " + path + ": " + bytes.error);
    const engine::RecordingCheck r = stream_.open(std::string(bytes->begin(), bytes->end()));
    if (!r && r.code == engine::RecordingError::OtherFormat) return ReplayOpen::fail(ReplayError::other_version, path + ": " + r.error);
    if (!r) return ReplayOpen::fail(ReplayError::unreadable, path + ": " + r.error);
    const engine::Recording& rec = stream_.header();
    if (rec.version != program_version())
        return ReplayOpen::fail(ReplayError::other_version, path + ": recorded by trail-arena " + rec.version + "; this is " +
                                                                program_version() + ", which would not replay it the same");
    return ReplayOpen::ok();
}

engine::Result<std::string> Replayer::choose_data_folder(const std::string& data_dir) {
    if (!data_dir.empty()) {
        given_folder_ = true;
        return engine::Result<std::string>::ok(data_dir);
    }
    remove_stale_replay_folders();
    std::string pattern =
        (fs::temp_directory_path() / ("trail-arena-replay-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return engine::Result<std::string>::fail("cannot make a temporary data folder for the replay");
    temp_folder_ = pattern;
    return engine::Result<std::string>::ok(pattern);
}

engine::Status Replayer::place_profile() {
    for (const std::string* p : profile_paths()) {
        const std::string name = fs::path(*p).filename().string();
        const std::string* recorded = nullptr;
        for (const auto& [file, bytes] : stream_.header().files)
            if (file == name) recorded = &bytes;
        const auto present = read_profile_file(*p);
        // Whatever is there and is not the recorded file (a link, a FIFO, another profile) is the
        // player's: refused, never replaced or read through.
        if (!present) return engine::Status::fail("the data folder holds something else at " + present.error);
        if (given_folder_ && *present && (!recorded || **present != *recorded))
            return engine::Status::fail("the data folder holds another profile than the recorded run started with (" +
                                        name + "); give an empty folder, or none");
        if (recorded && !*present) {
            if (const auto saved = platform::save_file_atomically(*p, *recorded); !platform::in_place(saved))
                return engine::Status::fail("cannot write " + *p + ": " + saved.error);
        }
    }
    return engine::Status::ok();
}

void Replayer::attach(engine::World& world) {
    input_ = &engine::input(world);   // looked up once: a replay feeds it every frame
    engine::scenes(world).take_prepared = [this](bool) {
        if (loads_due_ == 0) return false;
        --loads_due_;
        return true;
    };
    engine::scenes(world).read_progress = [this](float progress) {
        const std::vector<float>& recorded = stream_.current().load_progress;
        if (progress_read_ < recorded.size()) return recorded[progress_read_++];
        progress_off_ = true;
        return progress;
    };
}

float Replayer::feed(engine::World& world) {
    const engine::Recording& rec = stream_.header();
    if (rec.result_at && *rec.result_at == stream_.frames_read()) content::print_shown_result(world, rec.bonus);
    const engine::RecordedFrame& f = stream_.next();
    input_->restore(f.pointer);
    for (const engine::KeyPress& key : f.keys)
        if (!engine::send_key(world, key)) content::on_escape(world);
    loads_due_ = f.loads_taken;
    progress_read_ = 0;
    return f.dt;
}

engine::Status Replayer::frame_done() {
    const bool read_all = progress_read_ == stream_.current().load_progress.size();
    if (loads_due_ == 0 && read_all && !progress_off_) return engine::Status::ok();
    return engine::Status::fail(
        "the replay went off its recording at frame " + std::to_string(stream_.frames_read()) +
        (loads_due_ ? " (a scene load it recorded did not happen)" : " (a scene load's progress was read otherwise)"));
}

engine::Status Replayer::check_end(const engine::World& world) const {
    if (end_state_digest(world) == stream_.header().end_digest) return engine::Status::ok();
    return engine::Status::fail("the replay ended in another state than the recorded run");
}

Replayer::~Replayer() {
    if (!temp_folder_) return;
    std::error_code ec;
    fs::remove_all(*temp_folder_, ec);
}
