/*
 * A key press only sets a flag; the next after_render call takes the picture, writes it under a
 * free timestamped name and leaves a message. Calls to shown then run down that message's time,
 * and alpha reads the same countdown, so both depend on shown being given each frame's dt.
 */
#include "screenshot_key.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/gfx/window.h"
#include "platform/data_folder.h"
#include "platform/user_folders.h"

namespace {

std::string picture_folder() {
    if (const std::string pictures = platform::pictures_folder(); !pictures.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(pictures, ec);
        // Tests the folder itself because create_directories also returns false when it already
        // exists.
        if (std::filesystem::is_directory(pictures, ec)) return pictures;
        engine::log_line("screenshot: no pictures folder " + pictures + ", saved in the data folder");
    }
    return platform::persistent_data_path();
}

}  // namespace

std::string screenshot_file(const std::string& folder, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string base = folder + "/trail-arena-" + stamp;
    std::string path = base + ".png";
    std::error_code ec;
    // symlink_status doesn't follow links, so even a dangling link counts as a taken name.
    for (int n = 2; std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found; ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

void ScreenshotKey::after_render(const engine::World& world, engine::gfx::Window& window) {
    if (!wanted_) return;
    // Cleared before saving, so a failed save isn't retried every frame.
    wanted_ = false;
    const std::string path = screenshot_file(picture_folder(), std::time(nullptr));
    if (const auto saved = window.save_screenshot(world, path); !saved) {
        engine::log_line("screenshot: cannot save " + path + ": " + saved.error);
        said_ = "Screenshot failed";
    } else {
        engine::log_line("screenshot saved to " + path);
        // On screen the home folder is "~", so the name that matters fits.
        const std::string home = platform::home_folder();
        // The added slash keeps /home/me from matching /home/me2; the size test rules out an empty
        // home or "/".
        const bool below_home = home.size() > 1 && path.starts_with(home + "/");
        said_ = below_home ? "Screenshot saved to ~" : "Screenshot saved to ";
        said_.append(path, below_home ? home.size() : 0);
    }
    left_ = kShownSeconds;
}

const std::string& ScreenshotKey::shown(float dt) {
    left_ = std::max(0.f, left_ - dt);
    // The clamp above lands on exactly zero, so this equality is reliable.
    if (left_ == 0.f) said_.clear();
    return said_;
}

float ScreenshotKey::alpha() const { return std::min(1.f, left_); }
