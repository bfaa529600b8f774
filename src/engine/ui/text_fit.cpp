#include "engine/ui/text_fit.h"

#include <vector>

namespace engine {

std::string fit_with_ellipsis(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width) {
    if (width(text) <= max_width) return std::string(text);
    // Where each whole character ends; widths grow with length, so search the longest start.
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    const auto cut = [&](std::size_t chars) {
        std::string s(text.substr(0, chars ? ends[chars - 1] : 0));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s + std::string(kEllipsis);
    };
    std::size_t lo = 0, hi = ends.size() - 1;   // characters kept; all of them never fit
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (width(cut(mid)) <= max_width) lo = mid;
        else hi = mid - 1;
    }
    return cut(lo);
}

}  // namespace engine
