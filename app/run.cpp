#include "run.h"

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
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/recording.h"
#include "engine/scene/scene_manager.h"
#include "match/GAME_SUPER.h"
#include "match/registry_state.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "platform/exit_codes.h"
#include "platform/log_file.h"
#include "platform/quit.h"
#include "profile/profile_state.h"
#include "profile_transfer.h"
#ifdef __EMSCRIPTEN__
#include "profile_page.h"
#endif

namespace {

constexpr float kHeadlessDt = 1.f / 60.f;
using platform::Exit;
constexpr std::size_t kMaxStateDump = std::size_t{256} << 20;

std::string state_json(const engine::World& world, const nlohmann::json& presentation) {
    nlohmann::json state = engine::dump_world(world);
    state["statics"] = engine::dump_statics(world);
    state["registry"] = registry_state();
    state["profile"] = profile_state();
    if (presentation.is_object())
        for (const auto& [key, value] : presentation.items()) state[key] = value;
    // Names may hold any bytes the files allow; a byte that is not UTF-8 is written as U+FFFD
    // instead of failing the whole snapshot.
    return state.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool write_state(const std::string& path, const std::string& text) {
    // A new file renamed into place: whatever was planted at the name (a FIFO, a link) is replaced,
    // never waited on or written through.
    const platform::Saved saved = platform::save_file_atomically(path, text, kMaxStateDump);
    if (!platform::in_place(saved)) {
        std::fprintf(stderr, "trail-arena: cannot write state to %s: %s\n", path.c_str(), saved.error.c_str());
        return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
constexpr bool kInPage = true;   // a browser's page: no threads, its console for a log, a recording at any time
#else
constexpr bool kInPage = false;
#endif

}  // namespace

bool Drive::before(engine::World& world, float& dt) {
    if (replayer) {
        if (!replayer->has_frame()) return false;
        dt = replayer->feed(world);
        return true;
    }
    autoplay->before_frame(world);
    if (recorder && autoplay->finished()) recorder->note_result(bonus);
    return true;
}

bool Drive::after() {
    if (!replayer) return true;
    if (auto done = replayer->frame_done(); !done) {
        error = std::move(done.error);
        went_off = true;
        return false;
    }
    return true;
}

int Run::setup(const std::vector<std::string>& args) {
    auto parsed = parse_options(args);
    if (!parsed) {
        std::fprintf(stderr, "trail-arena: %s\n%s", parsed.error.c_str(), usage_text());
        return code(Exit::bad_arguments);
    }
    opt_ = std::move(*parsed);
    const Options& opt = opt_;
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

#if TA_HAVE_GFX
    // The window's texts need the font; without it the game could only show blank buttons. Before
    // the stop signals are caught, so that one still ends the program while the box is up.
    if (!opt.headless) {
        auto font = engine::gfx::load_ui_font();
        if (!font) {
            const std::string said = "the game's data is broken: " + font.error;
            std::fprintf(stderr, "trail-arena: %s\n", said.c_str());
            engine::gfx::show_error_box("Trail Arena", "Trail Arena cannot start: " + said);
            return code(Exit::game_data_broken);
        }
        font_ = std::move(*font);
    }
#endif
    platform::catch_stop_signals();

    // The game's scenes are known before anything is written, so a bad --scene (or a recording that
    // starts in no scene we have) is refused before the data folder is created or locked.
    engine::World& world = world_;
    content::register_content(world);
    // Without its arenas the program can only go round between the menu and a failed load.
    for (const char* arena : {"MAP_1", "MAP_2", "MAP_3", "MAP_4"}) {
        const std::string path = content::arena_path(arena);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            std::fprintf(stderr, "trail-arena: the game's data is missing: no arena file %s (looked in %s)\n",
                         path.c_str(), std::filesystem::path(path).parent_path().c_str());
            return code(Exit::game_data_broken);
        }
    }
    // A scene whose data cannot be read: a window goes back to the menu (once for each failure); a
    // run nobody watches, which would only try again, stops and says which file it was.
    if (opt.headless || opt.autoplay) {
        engine::scenes(world).on_load_failed = [this](const std::string& scene, const std::string& error) {
            if (!load_failure_.empty()) return;
            load_failure_ = "cannot load scene " + scene + ": " + error;
            platform::request_quit();
        };
    }

    std::string data_dir = opt.data_dir;
    if (!opt.replay.empty()) {
        replayer_.emplace();
        if (const auto opened = replayer_->open(opt.replay); !opened) {
            std::fprintf(stderr, "trail-arena: %s\n", opened.error.c_str());
            return exit_code(opened.code);
        }
    }
    const std::string start_scene = replayer_ ? replayer_->recording().start_scene : opt.scene;
    if (!engine::scenes(world).has(start_scene)) {
        std::fprintf(stderr, "trail-arena: unknown scene \"%s\"\n", start_scene.c_str());
        return code(replayer_ ? Exit::recording_unreadable : Exit::bad_arguments);
    }
    if (replayer_) {
        const auto folder = replayer_->choose_data_folder(opt.data_dir);
        if (!folder) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return code(Exit::data_folder_unusable);
        }
        data_dir = *folder;
    }
    // An unseeded run draws its seed here, so a recording can keep it.
    const uint64_t seed = replayer_ ? replayer_->recording().seed
                          : opt.seed ? *opt.seed
                                     : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    engine::Random::seed(seed);

    const auto folder = platform::init_data_folder(data_dir);
    if (!folder && folder.code == platform::DataFolderError::in_use) {
        std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
        return code(Exit::data_folder_in_use);
    }
    if (!folder) {
        if (!data_dir.empty()) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return code(Exit::data_folder_unusable);
        }
        // The default folder failed: play on with the profile in memory only.
        engine::log_line("trail-arena: " + folder.error + "; progress will not be saved");
    }
    if (!opt.export_profile.empty() || !opt.import_profile.empty()) {
        if (!folder) {
            std::fprintf(stderr, "trail-arena: %s\n", folder.error.c_str());
            return code(Exit::data_folder_unusable);
        }
        return opt.export_profile.empty() ? import_profile_from(platform::persistent_data_path(), opt.import_profile)
                                          : export_profile_to(platform::persistent_data_path(), opt.export_profile);
    }
    // A game started from a menu has no terminal to read: the windowed program's log goes to the
    // data folder it holds. Headless runs and replays keep it on stderr, where tests and tools read it;
    // so does a page, whose log is its console.
    if (!opt.headless && !replayer_ && folder && !kInPage) {
        if (const auto log = platform::start_log_file(platform::persistent_data_path(), opt.verbose); !log)
            engine::log_line("trail-arena: " + log.error + "; the log stays on the terminal");
    }
    GAME_SUPER::Class_Init();
    if (replayer_) {
        if (const auto placed = replayer_->place_profile(); !placed) {
            std::fprintf(stderr, "trail-arena: %s\n", placed.error.c_str());
            return code(Exit::data_folder_unusable);
        }
    }
    if (!opt.record.empty() || (kInPage && !replayer_)) recorder_.emplace(opt.record, seed, start_scene);

    content::ContentOptions content_options;
    content_options.autoplay = opt.autoplay;
    content_options.bonus = opt.bonus;
    content_options.name = opt.name;
    autoplay_.emplace(content_options);
    // Headless runs prepare background loads on the game thread, so a seed replays exactly; so
    // does a browser's page, which has no threads.
    engine::scenes(world).set_threaded(!opt.headless && !kInPage);
    content::load_profile_for_start_scene(world, start_scene);
    // Windowed only, and before the first scene: it lends the scenes their sound button.
#if TA_HAVE_GFX
    if (!opt.headless) presentation_.emplace(opt, world);
#endif
    engine::scenes(world).load(start_scene);
    engine::scenes(world).apply_pending();
#ifdef __EMSCRIPTEN__
    attach_page_profile(world);   // the page's export and import of the profile
#endif

    drive_ = Drive{&*autoplay_, recorder_ ? &*recorder_ : nullptr, replayer_ ? &*replayer_ : nullptr, opt.bonus, {}, false};
    if (recorder_) recorder_->attach(world);
    if (replayer_) replayer_->attach(world);

    if (opt.headless) {
        if (!opt.screenshot.empty()) engine::log_line("--screenshot needs a window; no screenshot taken headless");
    } else {
        status_ = open_window();
    }
    return -1;
}

bool Run::frame(bool draw) {
    if (status_ || (opt_.frames && frames_run_ >= *opt_.frames)) return false;
    float dt = kHeadlessDt;
    if (!before_frame(dt)) return false;
    world_.step(dt);
    ++frames_run_;
    // A run's last frame is always drawn: its picture stays (a result panel), even when the
    // frames before it went undrawn.
    const bool last = platform::quit_requested() || (autoplay_ && autoplay_->finished());
    if (!after_frame(draw || last)) return false;
    return !last;
}

int Run::finish() {
    int status = status_;
#if TA_HAVE_GFX
    if (window_) {
        presentation_->finish(*window_);
        if (!opt_.screenshot.empty()) {
            if (const auto saved = window_->save_screenshot(world_, opt_.screenshot); !saved) {
                std::fprintf(stderr, "trail-arena: cannot save the screenshot: %s\n", saved.error.c_str());
                status = code(Exit::screenshot_unsaved);
            }
        }
    }
#endif
    // A stop signal ends a replay or a headless run at once: nothing is compared or written, a
    // replay's temporary folder goes with the replayer, and the exit says which signal it was. A
    // window told to stop closes as if its close button was pressed.
    // 128 and the signal's number, as a shell says it: Exit::interrupted and Exit::terminated.
    if (const int sig = platform::stop_signal(); sig && (replayer_ || opt_.headless)) return 128 + sig;
    if (!load_failure_.empty()) {
        std::fprintf(stderr, "trail-arena: %s\n", load_failure_.c_str());
        return code(Exit::game_data_broken);
    }
    if (replayer_ && !status) {
        // A replay cut short by --frames or a closed window has nothing to compare.
        if (!drive_.went_off && !replayer_->has_frame()) {
            if (auto end = replayer_->check_end(world_); !end) {
                drive_.error = std::move(end.error);
                drive_.went_off = true;
            }
        }
        if (drive_.went_off) {
            std::fprintf(stderr, "trail-arena: %s: %s\n", opt_.replay.c_str(), drive_.error.c_str());
            status = code(Exit::replay_went_off);
        }
    }
    if (recorder_ && !opt_.record.empty() && !status) {
        if (const auto written = recorder_->finish(world_); !written) {
            std::fprintf(stderr, "trail-arena: %s\n", written.error.c_str());
            status = code(Exit::recording_unwritable);
        }
    }
    if (!opt_.dump_state.empty() && !write_state(opt_.dump_state, state_text())) status = status ? status : code(Exit::state_unwritable);
    return status ? status : autoplay_ ? autoplay_->status() : 0;
}

std::string Run::state_text() const {
    nlohmann::json shown;
#if TA_HAVE_GFX
    if (presentation_) shown = presentation_->state();
#endif
    return state_json(world_, shown);
}

#if TA_HAVE_GFX
int Run::open_window() {
    engine::gfx::Window& window = window_.emplace();
    engine::gfx::WindowOptions shape = presentation_->window_options();
    shape.keep_shown_frame = !opt_.screenshot.empty();
    shape.font = font_;
    if (const auto opened = window.open(shape); !opened) {
        std::fprintf(stderr, "trail-arena: cannot open a window: %s (try --headless)\n", opened.error.c_str());
        window_.reset();
        return code(Exit::no_window);
    }
    if (opt_.fullscreen) window.toggle_fullscreen();   // this run only: the windowed size is still remembered
    window.on_escape = [this] { content::on_escape(world_); };
    window.stop_requested = platform::quit_requested;
    window.feed_input = !drive_.replayer;
    presenter_.emplace();
    window.set_decor(&presenter_->decor());
    presentation_->start(window);
    return 0;
}

bool Run::before_frame(float& dt) {
    if (window_) {
        if (!window_->poll_events(world_)) return false;
        // Whole microseconds: what a recording keeps, so recorded or not a run steps alike.
        dt = fixed_dt_ ? kHeadlessDt : engine::whole_microseconds(window_->frame_dt());
    }
    if (!drive_.before(world_, dt)) return false;
    if (window_) presentation_->before_step(world_, *window_, dt);
    return true;
}

bool Run::after_frame(bool draw) {
    if (!drive_.after()) return false;
    if (window_) {
        // A replay's looks follow its recorded frames, so its pictures are the same however fast it plays.
        const float looks_dt = fixed_dt_ ? kHeadlessDt : drive_.replayer ? world_.time().dt : window_->frame_dt();
        presenter_->update(world_, looks_dt, window_->drawable_size());
        if (draw) {
            window_->render(world_);
            presentation_->after_render(world_, *window_);
        }
    }
    return true;
}
#else
int Run::open_window() {
    std::fprintf(stderr, "trail-arena: this build has no window; run with --headless\n");
    return code(Exit::no_window);
}

bool Run::before_frame(float& dt) { return drive_.before(world_, dt); }
bool Run::after_frame(bool) { return drive_.after(); }
#endif
