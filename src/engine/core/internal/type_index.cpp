/*
 * Sorts component ids into one bucket per exact class and answers first() from the buckets whose
 * class passed the query's test. Buckets hold ids, not pointers: live() looks each one up in the
 * slot map, so a destroyed component reads null until drop_released() erases its id.
 */
#include "engine/core/internal/type_index.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

uint32_t TypeIndex::add(const Component& component) {
    const std::type_index type(typeid(component));
    auto [bucket, added] = bucket_of_.try_emplace(type, uint32_t(buckets_.size()));
    if (added) buckets_.push_back({type, {}});
    buckets_[bucket->second].ids.push_back(component.id());
    return bucket->second;
}

Component* TypeIndex::live(ComponentId id) const {
    Component* const* c = slots_.find(id.index, id.generation);
    return c ? *c : nullptr;
}

Component* TypeIndex::first_live(const Bucket& bucket) const {
    for (ComponentId id : bucket.ids)
        if (Component* c = live(id)) return c;
    return nullptr;
}

Component* TypeIndex::first_active(const Bucket& bucket) const {
    for (ComponentId id : bucket.ids)
        if (Component* c = live(id); c && c->object_->active_in_hierarchy()) return c;
    return nullptr;
}

Component* TypeIndex::first(uint32_t query, IsKind is) const {
    if (query >= queries_.size()) queries_.resize(query + 1);
    Query& q = queries_[query];
    // Buckets are only appended, so `seen` marks how far this query has looked: with seen at 3 and
    // 5 buckets, 3 and 4 become undecided.
    for (; q.seen < buckets_.size(); ++q.seen) q.undecided.push_back(q.seen);
    if (!q.undecided.empty())
        std::erase_if(q.undecided, [&](uint32_t b) {
            const Component* sample = first_live(buckets_[b]);
            // Without a live member there is nothing to test, so the bucket stays undecided until
            // a later call.
            if (!sample) return false;
            if (is(*sample)) q.matching.push_back(b);
            return true;
        });
    Component* best = nullptr;
    // Matches stand in the order they were decided, so serials settle which class's candidate was
    // made first.
    for (uint32_t b : q.matching)
        if (Component* c = first_active(buckets_[b]); c && (!best || c->serial_ < best->serial_)) best = c;
    return best;
}

void TypeIndex::drop_released() {
    for (Bucket& bucket : buckets_) std::erase_if(bucket.ids, [&](ComponentId id) { return live(id) == nullptr; });
}

}  // namespace engine
