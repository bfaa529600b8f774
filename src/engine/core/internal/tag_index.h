#pragma once
// Tag index: each tag's objects in creation order, so finding by tag costs what it returns.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handles.h"

namespace engine {

class TagIndex {
public:
    struct Entry {
        uint64_t serial;    // creation order
        ObjectRef object;   // null once the object left the tag
    };

    void add(std::string_view tag, uint64_t serial, ObjectRef object);
    void remove(std::string_view tag, uint64_t serial);
    // The tag's entries in creation order; those of objects that left it read null.
    std::span<const Entry> entries(std::string_view tag) const;

private:
    struct List {
        std::vector<Entry> entries;
        std::size_t left = 0;  // entries nulled since the last compaction
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, List, StringHash, std::equal_to<>> lists_;
};

}  // namespace engine
