/*
 * Carries a profile between a data folder and a single bundle of bytes, in two ways.
 * export_profile_to and import_profile_from work on a named folder and file, print the outcome and
 * return an exit status. The other pair serves a running game: it uses the persistent data path,
 * keeps the bundle in memory and hands errors back to the caller.
 */
#include "profile_transfer.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "platform/data_folder.h"
#include "platform/data_folder_files.h"
#include "platform/exit_codes.h"
#include "profile/profile_bundle.h"

namespace {
// One status for each failure below, whether in reading, writing or the bundle itself; the message
// on stderr tells them apart.
constexpr int kExitProfileTransfer = platform::code(platform::Exit::game_data_broken);
}

int export_profile_to(const std::string& data_folder, const std::string& file) {
    const auto bundle = profile::export_profile(data_folder);
    if (!bundle) {
        std::fprintf(stderr, "trail-arena: cannot export the profile: %s\n", bundle.error.c_str());
        return kExitProfileTransfer;
    }
    const platform::Saved saved = platform::save_file_atomically(file, *bundle);
    if (!platform::in_place(saved)) {
        std::fprintf(stderr, "trail-arena: cannot write %s: %s\n", file.c_str(), saved.error.c_str());
        return kExitProfileTransfer;
    }
    std::printf("exported the profile to %s\n", file.c_str());
    return 0;
}

int import_profile_from(const std::string& data_folder, const std::string& file) {
    // An unreadable file ends the call before anything in the data folder is touched.
    const auto bundle = platform::read_data_file(file);
    if (!bundle) {
        std::fprintf(stderr, "trail-arena: cannot read %s: %s\n", file.c_str(), bundle.error.c_str());
        return kExitProfileTransfer;
    }
    if (const auto imported = profile::import_profile(data_folder, *bundle); !imported) {
        std::fprintf(stderr, "trail-arena: %s not imported: %s\n", file.c_str(), imported.error.c_str());
        return kExitProfileTransfer;
    }
    std::printf("imported the profile from %s; the files it replaced are kept as .bak\n", file.c_str());
    return 0;
}

bool menu_shown(const engine::World& world) {
    const auto& scenes = world.loaded_scenes();
    // A second scene loaded beside Main makes this false. The size test comes first because
    // front() needs a list that is not empty.
    return scenes.size() == 1 && scenes.front()->name() == "Main";
}

engine::Result<std::vector<std::uint8_t>> export_profile_now() {
    return profile::export_profile(platform::persistent_data_path());
}

engine::Status import_profile_in_menu(engine::World& world, std::span<const std::uint8_t> bundle) {
    // Both refusals come before the import, so they leave the profile as it was.
    if (!menu_shown(world)) return engine::Status::fail("a profile is imported from the main menu");
    if (!platform::data_folder_writable()) return engine::Status::fail("progress cannot be saved right now, so nothing can be imported");
    if (const auto imported = profile::import_profile(platform::persistent_data_path(), bundle); !imported)
        return imported;
    engine::log_line("imported a profile; the files it replaced are kept as .bak");
    // Main is already loaded, but loading it again enters the menu anew after the files have
    // changed. A failed import returns above and leaves the scene alone.
    engine::scenes(world).load("Main");
    return engine::Status::ok();
}
