// trail-arena: picks the headless or the windowed driver and runs the game's frames.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/arena_file.h"
#include "content/autoplay.h"
#include "content/content.h"
#if TA_HAVE_GFX
#include "engine/gfx/window.h"
#include "present/presenter.h"
#include "presentation.h"
#else
class Presentation {};
#endif
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/recording.h"
#include "engine/scene/scene_manager.h"
#include "match/GAME_SUPER.h"
#include "match/registry_state.h"
#include "options.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "platform/log_file.h"
#include "platform/quit.h"
#include "profile/profile_state.h"
#include "profile_transfer.h"
#include "replay.h"

namespace {

constexpr float kHeadlessDt = 1.f / 60.f;
constexpr int kExitDataFolderInUse = 8;
constexpr int kExitGameDataBroken = 9;
constexpr std::size_t kMaxStateDump = std::size_t{256} << 20;

bool write_state(const engine::World& world, const std::string& path, const nlohmann::json& presentation) {
    nlohmann::json state = engine::dump_world(world);
    state["statics"] = engine::dump_statics();
    state["registry"] = registry_state();
    state["profile"] = profile_state();
    if (presentation.is_object())
        for (const auto& [key, value] : presentation.items()) state[key] = value;
    // Names may hold any bytes the files allow; a byte that is not UTF-8 is written as U+FFFD
    // instead of failing the whole snapshot.
    const std::string text = state.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A new file renamed into place: whatever was planted at the name (a FIFO, a link) is replaced,
    // never waited on or written through.
    const platform::FileSave saved = platform::save_file_atomically(path, text, kMaxStateDump);
    if (!saved.written) {
        std::fprintf(stderr, "trail-arena: cannot write state to %s: %s\n", path.c_str(), saved.error.c_str());
        return false;
    }
    return true;
}

// Runs frames until the game quits, the frame budget is spent or the driver stops.
template <class BeforeFrame, class AfterFrame>
void run_frames(engine::World& world, const Options& opt, BeforeFrame before, AfterFrame after) {
    for (uint64_t frame = 0; !opt.frames || frame < *opt.frames; ++frame) {
        float dt = kHeadlessDt;
        if (!before(dt)) break;
        world.step(dt);
        if (!after()) break;
        if (platform::quit_requested() || content::autoplay_finished()) break;
    }
}

// What drives the frames besides the window: the autopilot, or a recording played back.
struct Drive {
    Recorder* recorder = nullptr;
    Replayer* replayer = nullptr;
    bool bonus = false;
    std::string error;    // why a replay stopped early
    bool went_off = false;

    // Before a frame: feeds its input; false when there is nothing more to play.
    bool before(engine::World& world, float& dt) {
        if (replayer) {
            if (!replayer->has_frame()) return false;
            dt = replayer->feed(world);
            return true;
        }
        content::before_frame(world);
        if (recorder && content::autoplay_finished()) recorder->note_result(bonus);
        return true;
    }
    bool after() {
        if (!replayer) return true;
        if (auto done = replayer->frame_done(); !done) {
            error = std::move(done.error);
            went_off = true;
            return false;
        }
        return true;
    }
};

int run_windowed(engine::World& world, const Options& opt, Drive& drive, Presentation& presentation);

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "trail-arena: %s\n%s", parsed.error.c_str(), usage_text());
        return 2;
    }
    const Options opt = std::move(*parsed);
    if (opt.help) {
        std::fputs(usage_text(), stdout);
        std::fputs("\n", stdout);
        std::fputs(help_text(), stdout);
        return 0;
    }
    if (opt.version) {
        std::fputs(version_text(), stdout);
        return 0;
    }

    platform::catch_stop_signals();

    // The game's scenes are known before anything is written, so a bad --scene (or a recording that
    // starts in no scene we have) is refused before the data folder is created or locked.
    engine::World world;
    content::register_content(world);
    // Without its arenas the program can only go round between the menu and a failed load.
    for (const char* arena : {"MAP_1", "MAP_2", "MAP_3", "MAP_4"}) {
        const std::string path = content::arena_path(arena);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            std::fprintf(stderr, "trail-arena: the game's data is missing: no arena file %s (looked in %s)\n",
                         path.c_str(), std::filesystem::path(path).parent_path().c_str());
            return kExitGameDataBroken;
        }
    }
    // A scene whose data cannot be read: a window goes back to the menu (once for each failure); a
    // run nobody watches, which would only try again, stops and says which file it was.
    std::string load_failure;
    if (opt.headless || opt.autoplay) {
        engine::scenes(world).on_load_failed = [&load_failure](const std::string& scene, const std::string& error) {
            if (!load_failure.empty()) return;
            load_failure = "cannot load scene " + scene + ": " + error;
            platform::request_quit();
        };
    }

    std::optional<Replayer> replayer;
    std::string data_dir = opt.data_dir;
    if (!opt.replay.empty()) {
        replayer.emplace();
        if (const auto opened = replayer->open(opt.replay); !opened) {
            std::fprintf(stderr, "trail-arena: %s\n", opened.error.c_str());
            return opened.exit_code;
        }
    }
    const std::string start_scene = replayer ? replayer->recording().start_scene : opt.scene;
    if (!engine::scenes(world).has(start_scene)) {
        std::fprintf(stderr, "trail-arena: unknown scene \"%s\"\n", start_scene.c_str());
        return replayer ? int(kExitRecordingUnreadable) : 2;
    }
    if (replayer) {
        const auto folder = replayer->choose_data_folder(opt.data_dir);
        if (!folder) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return 3;
        }
        data_dir = *folder;
    }
    // An unseeded run draws its seed here, so a recording can keep it.
    const uint64_t seed = replayer ? replayer->recording().seed
                          : opt.seed ? *opt.seed
                                     : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    engine::Random::seed(seed);

    const auto folder = platform::init_data_folder(data_dir);
    switch (folder.state) {
    case platform::DataFolder::ready: break;
    case platform::DataFolder::in_use:
        std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
        return kExitDataFolderInUse;
    case platform::DataFolder::unusable:
        if (!data_dir.empty()) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return 3;
        }
        // The default folder failed: play on with the profile in memory only.
        engine::log_line("trail-arena: " + folder.error + "; progress will not be saved");
    }
    if (!opt.export_profile.empty() || !opt.import_profile.empty()) {
        if (!folder) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return 3;
        }
        return opt.export_profile.empty() ? import_profile_from(platform::persistent_data_path(), opt.import_profile)
                                          : export_profile_to(platform::persistent_data_path(), opt.export_profile);
    }
    // A game started from a menu has no terminal to read: the windowed program's log goes to the
    // data folder it holds. Headless runs and replays keep it on stderr, where tests and tools read it.
    if (!opt.headless && !replayer && folder) {
        if (const auto log = platform::start_log_file(platform::persistent_data_path(), opt.verbose); !log)
            engine::log_line("trail-arena: " + log.error + "; the log stays on the terminal");
    }
    GAME_SUPER::Class_Init();
    if (replayer) {
        if (const auto placed = replayer->place_profile(); !placed) {
            std::fprintf(stderr, "trail-arena: %s\n", placed.error.c_str());
            return 3;
        }
    }
    std::optional<Recorder> recorder;
    if (!opt.record.empty()) recorder.emplace(opt.record, seed, start_scene);

    content::ContentOptions content_options;
    content_options.autoplay = opt.autoplay;
    content_options.bonus = opt.bonus;
    content_options.name = opt.name;
    content::configure(world, content_options);
    // Headless runs prepare background loads on the game thread, so a seed replays exactly.
    engine::scenes(world).set_threaded(!opt.headless);
    content::load_profile_for_start_scene(world, start_scene);
    // Windowed only, and before the first scene: it lends the scenes their sound button.
    std::optional<Presentation> presentation;
#if TA_HAVE_GFX
    if (!opt.headless) presentation.emplace(opt);
#endif
    engine::scenes(world).load(start_scene);
    engine::scenes(world).apply_pending();

    Drive drive{recorder ? &*recorder : nullptr, replayer ? &*replayer : nullptr, opt.bonus, {}, false};
    if (recorder) recorder->attach(world);
    if (replayer) replayer->attach(world);

    int status = 0;
    if (opt.headless) {
        if (!opt.screenshot.empty()) engine::log_line("--screenshot needs a window; no screenshot taken headless");
        run_frames(world, opt, [&](float& dt) { return drive.before(world, dt); }, [&] { return drive.after(); });
    } else {
        status = run_windowed(world, opt, drive, *presentation);
    }
    // A stop signal ends a replay or a headless run at once: nothing is compared or written, a
    // replay's temporary folder goes with the replayer, and the exit says which signal it was. A
    // window told to stop closes as if its close button was pressed.
    if (const int sig = platform::stop_signal(); sig && (replayer || opt.headless)) return 128 + sig;
    if (!load_failure.empty()) {
        std::fprintf(stderr, "trail-arena: %s\n", load_failure.c_str());
        return kExitGameDataBroken;
    }
    if (replayer && !status) {
        // A replay cut short by --frames or a closed window has nothing to compare.
        if (!drive.went_off && !replayer->has_frame()) {
            if (auto end = replayer->check_end(world); !end) {
                drive.error = std::move(end.error);
                drive.went_off = true;
            }
        }
        if (drive.went_off) {
            std::fprintf(stderr, "trail-arena: %s: %s\n", opt.replay.c_str(), drive.error.c_str());
            status = kExitReplayWentOff;
        }
    }
    if (recorder && !status) {
        if (const auto written = recorder->finish(world); !written) {
            std::fprintf(stderr, "trail-arena: %s\n", written.error.c_str());
            status = kExitRecordingUnwritable;
        }
    }
    nlohmann::json shown;
#if TA_HAVE_GFX
    if (presentation) shown = presentation->state();
#endif
    if (!opt.dump_state.empty() && !write_state(world, opt.dump_state, shown)) status = status ? status : 4;
    return status ? status : content::autoplay_status();
}

namespace {

#if TA_HAVE_GFX
int run_windowed(engine::World& world, const Options& opt, Drive& drive, Presentation& presentation) {
    engine::gfx::Window window;
    engine::gfx::WindowOptions shape = presentation.window_options();
    shape.keep_shown_frame = !opt.screenshot.empty();
    if (const auto opened = window.open(shape); !opened) {
        std::fprintf(stderr, "trail-arena: cannot open a window: %s (try --headless)\n", opened.error.c_str());
        return 5;
    }
    if (opt.fullscreen) window.toggle_fullscreen();   // this run only: the windowed size is still remembered
    window.on_escape = [&world] { content::on_escape(world); };
    window.stop_requested = platform::quit_requested;
    window.feed_input = !drive.replayer;
    present::Presenter presenter;   // the window's looks; headless runs never make one
    window.set_decor(&presenter.decor());
    presentation.start(window);
    run_frames(
        world, opt,
        [&](float& dt) {
            if (!window.poll_events(world)) return false;
            // Whole microseconds: what a recording keeps, so recorded or not a run steps alike.
            dt = engine::whole_microseconds(window.frame_dt());
            if (!drive.before(world, dt)) return false;
            presentation.before_step(world, window, dt);
            return true;
        },
        [&] {
            if (!drive.after()) return false;
            presenter.update(world, window.frame_dt(), window.drawable_size());
            window.render(world);
            presentation.after_render(world, window);
            return true;
        });
    presentation.finish(window);
    if (!opt.screenshot.empty()) {
        if (const auto saved = window.save_screenshot(world, opt.screenshot); !saved) {
            std::fprintf(stderr, "trail-arena: cannot save the screenshot: %s\n", saved.error.c_str());
            return 6;
        }
    }
    return 0;
}
#else
int run_windowed(engine::World&, const Options&, Drive&, Presentation&) {
    std::fprintf(stderr, "trail-arena: this build has no window; run with --headless\n");
    return 5;
}
#endif

}  // namespace
