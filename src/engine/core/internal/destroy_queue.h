#pragma once
// Timed destructions: requested with a due time, taken out once it has come, in request order.
#include <cstdint>
#include <vector>

#include "engine/core/handles.h"

namespace engine {

class DestroyQueue {
public:
    void request(ObjectRef object, double due);
    // Everything due by `now`, in request order; what is requested meanwhile waits for a later call.
    const std::vector<ObjectRef>& take_due(double now);

private:
    struct Pending {
        double due;
        uint64_t order;     // request order: destructions due together happen in it
        ObjectRef object;
        bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    std::vector<Pending> pending_;     // min-heap on due time, then request order
    std::vector<Pending> due_;         // scratch of take_due
    std::vector<ObjectRef> taken_;     // ... and what it hands out
    uint64_t next_order_ = 0;
};

}  // namespace engine
