/*
 * Keeps timed destructions in a heap ordered by due time and hands out those that have come due.
 * The returned list is a member, valid until the next take_due(); request() leaves it untouched.
 */
#include "engine/core/internal/destroy_queue.h"

#include <algorithm>
#include <functional>

#include "engine/core/time.h"

namespace engine {

void DestroyQueue::request(ObjectRef object, double due) {
    pending_.push_back({due, next_order_++, object});
    std::push_heap(pending_.begin(), pending_.end(), std::greater<>{});
}

const std::vector<ObjectRef>& DestroyQueue::take_due(double now) {
    due_.clear();
    while (!pending_.empty() && pending_.front().due <= now + kTimeEpsilon) {
        std::pop_heap(pending_.begin(), pending_.end(), std::greater<>{});
        due_.push_back(pending_.back());
        pending_.pop_back();
    }
    // The heap yields due-time order: A requested first for 2.0 and B second for 1.0 pop as B, A,
    // and this restores A, B.
    std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
    taken_.clear();
    for (const Pending& p : due_) taken_.push_back(p.object);
    return taken_;
}

}  // namespace engine
