#include "engine/gfx/ui_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/data_dirs.h"
#include "engine/core/file_read.h"

namespace engine::gfx {

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kFontFile = "TrailArenaGothic.ttf";   // the page's cut-down copy of it
#else
constexpr const char* kFontFile = "NanumGothic.ttf";
#endif

// Where the font may be, in the order it is looked for: the installed game's own copy, fonts-nanum's
// folder, then the user's and the system's font folders (searched below, see find_ui_font).
std::vector<std::filesystem::path> font_roots() {
    namespace fs = std::filesystem;
    std::vector<fs::path> roots;
    if (const char* home = std::getenv("HOME")) roots.emplace_back(fs::path(home) / ".local/share/fonts");
    const char* xdg = std::getenv("XDG_DATA_DIRS");
    std::string dirs = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) roots.emplace_back(fs::path(dirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    return roots;
}

std::vector<std::filesystem::path> font_files_to_try() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // A game installed outside Debian carries its own copy; the Debian package reads fonts-nanum's.
    if (const std::string& own = installed_data_dir(); !own.empty()) files.push_back(fs::path(own) / "fonts" / kFontFile);
    files.push_back(fs::path("/usr/share/fonts/truetype/nanum") / kFontFile);
    for (const fs::path& root : font_roots())
        if (const fs::path file = root / "truetype/nanum" / kFontFile; std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    return files;
}

bool something_at(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::string find_ui_font() {
    namespace fs = std::filesystem;
    for (const fs::path& file : font_files_to_try())
        if (something_at(file)) return file.string();
    for (const fs::path& root : font_roots()) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().filename() == kFontFile) return it->path().string();
    }
    return {};
}

Result<UiFont> read_ui_font(const std::string& path) {
    using R = Result<UiFont>;
    auto bytes = read_regular_file(path, max_font_file_size);
    if (!bytes) return R::fail("cannot read the font " + path + ": " + bytes.error);
    // What the atlas would otherwise find out halfway through a frame: that it is not a font.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    stbtt_fontinfo info{};
    const int offset = bytes->size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || std::size_t(offset) >= bytes->size() || !stbtt_InitFont(&info, data, offset))
        return R::fail("the font " + path + " is not a TrueType font");
    return R::ok({path, std::make_shared<const std::string>(std::move(*bytes))});
}

Result<UiFont> load_ui_font() {
    const std::string path = find_ui_font();
    if (!path.empty()) return read_ui_font(path);
    std::string looked;
    for (const auto& file : font_files_to_try()) looked += "\n  " + file.string();
    for (const auto& root : font_roots()) looked += "\n  below " + root.string();
    return Result<UiFont>::fail(std::string("no font ") + kFontFile + " (package fonts-nanum); looked for it at:" + looked);
}

}  // namespace engine::gfx
