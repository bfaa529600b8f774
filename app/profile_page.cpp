#include "profile_page.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "profile/profile_bundle.h"
#include "profile_transfer.h"

namespace {

engine::World* page_world = nullptr;
std::vector<std::uint8_t> buffer;   // the last export, or the import the page is filling in
std::string error;                  // why the last call failed

// Far above any real profile file: four capped files and their names.
constexpr std::size_t kMaxImport = profile::profile_file_count * (profile::max_bundled_file_size + 64) + 16;

}  // namespace

void attach_page_profile(engine::World& world) { page_world = &world; }

extern "C" {

EMSCRIPTEN_KEEPALIVE int ta_menu_shown() { return page_world && menu_shown(*page_world) ? 1 : 0; }

// The export's size (its bytes at ta_profile_buffer), or -1 with the reason at ta_profile_error.
EMSCRIPTEN_KEEPALIVE int ta_export_profile() {
    auto bundle = export_profile_now();
    if (!bundle) {
        error = bundle.error;
        return -1;
    }
    buffer = std::move(*bundle);
    return int(buffer.size());
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* ta_profile_buffer() { return buffer.data(); }

// Room for an import of `size` bytes for the page to fill in; null when it is too large.
EMSCRIPTEN_KEEPALIVE std::uint8_t* ta_import_buffer(int size) {
    if (size < 0 || std::size_t(size) > kMaxImport) {
        error = "the file is far too large to be a profile";
        return nullptr;
    }
    buffer.reserve(1);   // an empty file still gets an address
    buffer.resize(std::size_t(size));
    return buffer.data();
}

// 1 when the buffer's profile is imported and the menu entered again; 0 with the reason.
EMSCRIPTEN_KEEPALIVE int ta_import_profile() {
    if (!page_world) {
        error = "the game has not started";
        return 0;
    }
    const auto imported = import_profile_in_menu(*page_world, buffer);
    buffer.clear();
    if (!imported) {
        error = imported.error;
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* ta_profile_error() { return error.c_str(); }

}  // extern "C"
