#pragma once
// Type index: the live components of each class in creation order, and which classes count as a
// T (decided once a class has a live member), so finding the first T costs a few classes, not
// every component.
#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/slot_map.h"

namespace engine {

class Component;

class TypeIndex {
public:
    using IsKind = bool (*)(const Component&);   // is this component a T?

    explicit TypeIndex(const SlotMap<Component*>& slots) : slots_(slots) {}

    uint32_t add(const Component& component);   // the number of its class in this world
    // The earliest made live T on an active object: `query` numbers T, `is` tells a T.
    Component* first(uint32_t query, IsKind is) const;
    void drop_released();                       // forgets components since destroyed

private:
    struct Bucket {
        std::type_index type;
        std::vector<ComponentId> ids;
    };
    // Which buckets hold a T or a subclass of it.
    struct Query {
        std::vector<uint32_t> matching;
        std::vector<uint32_t> undecided;
        uint32_t seen = 0;
    };
    Component* live(ComponentId id) const;
    Component* first_live(const Bucket& bucket) const;
    Component* first_active(const Bucket& bucket) const;

    const SlotMap<Component*>& slots_;
    std::vector<Bucket> buckets_;
    std::unordered_map<std::type_index, uint32_t> bucket_of_;
    mutable std::vector<Query> queries_;   // by KindTable::query<T>()
};

}  // namespace engine
