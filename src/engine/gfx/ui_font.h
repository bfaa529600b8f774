#pragma once
// The UI font file (Nanum Gothic), found among the installed game's data and the system's fonts and
// read whole once, before the window opens, so that a missing or damaged font is said at start.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/result.h"

namespace engine::gfx {

inline constexpr std::size_t max_font_file_size = std::size_t{32} << 20;   // the font is ~4.5 MB

struct UiFont {
    std::string path;
    std::shared_ptr<const std::string> bytes;   // what the atlas bakes every size from
};

// Where NanumGothic.ttf is installed, or empty. The first place that holds anything at that name is
// the one: a damaged copy there is an error to report, not a reason to look further.
std::string find_ui_font();
// The UI font found and read, or what is wrong with it and where it was looked for.
Result<UiFont> load_ui_font();
// One font file: a regular file within max_font_file_size that holds a TrueType font.
Result<UiFont> read_ui_font(const std::string& path);

}  // namespace engine::gfx
