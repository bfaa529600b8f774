#include "engine/core/internal/tag_index.h"

#include <algorithm>

namespace engine {

namespace {
auto before(const TagIndex::Entry& e, uint64_t serial) { return e.serial < serial; }
}  // namespace

void TagIndex::add(std::string_view tag, uint64_t serial, ObjectRef object) {
    auto it = lists_.find(tag);
    if (it == lists_.end()) it = lists_.emplace(std::string(tag), List{}).first;
    std::vector<Entry>& entries = it->second.entries;
    // Tags are nearly always set right after creation, so this is an append.
    if (entries.empty() || entries.back().serial < serial) {
        entries.push_back({serial, object});
        return;
    }
    entries.insert(std::lower_bound(entries.begin(), entries.end(), serial, before), {serial, object});
}

void TagIndex::remove(std::string_view tag, uint64_t serial) {
    auto it = lists_.find(tag);
    if (it == lists_.end()) return;
    List& list = it->second;
    auto at = std::lower_bound(list.entries.begin(), list.entries.end(), serial, before);
    if (at == list.entries.end() || at->serial != serial) return;
    // Nulled in place and compacted in bulk, so a trail fading away piece by piece stays linear.
    at->object = {};
    if (++list.left > 32 && list.left * 2 > list.entries.size()) {
        std::erase_if(list.entries, [](const Entry& e) { return e.object.index == 0; });
        list.left = 0;
    }
}

std::span<const TagIndex::Entry> TagIndex::entries(std::string_view tag) const {
    auto it = lists_.find(tag);
    if (it == lists_.end()) return {};
    return it->second.entries;
}

}  // namespace engine
