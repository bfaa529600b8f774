#pragma once
// Routine scheduler: the world's running routines in start order, resumed from a due-time queue
// (no scan) at the frame's routine step; a routine's frame is destroyed once it ended or was
// stopped, and never while it (or a routine it started) is on the stack.
#include <cstdint>
#include <vector>

#include "engine/core/handles.h"
#include "engine/core/routine.h"
#include "engine/core/slot_map.h"

namespace engine {

class Component;
struct Time;

class RoutineScheduler {
public:
    RoutineScheduler(uint32_t world_id, const Time& clock, const SlotMap<Component*>& components)
        : world_id_(world_id), clock_(clock), components_(components) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine);   // runs it at once up to its first wait
    void stop(RoutineHandle handle);                          // this world's handles only
    void stop_all_of(const Component& owner);
    void run_due();                                           // the frame's routine step
    void destroy_all();                                       // the world is going

private:
    struct Entry {
        uint64_t id;
        ComponentId owner;
        Routine::Handle handle;
        bool dead = false;
    };
    // A suspended routine's place in the due-time queue (earliest wake first).
    struct Wake {
        double time;
        uint64_t frame;
        uint64_t id;
        bool operator>(const Wake& o) const { return time > o.time; }
    };
    Entry* entry(uint64_t id);
    void queue_wake(const Entry& entry);
    void retire(Entry& entry);        // marks it ended; its frame goes at the next sweep
    void kill(Entry& entry);
    void sweep();

    const uint32_t world_id_;
    const Time& clock_;
    const SlotMap<Component*>& components_;
    std::vector<Entry> routines_;           // in start order (ids ascending)
    std::vector<Wake> wakes_;               // min-heap on wake time
    std::vector<Wake> frame_waits_;         // waits for a frame only, in the order they began
    std::vector<uint64_t> due_;             // scratch of run_due
    std::vector<Wake> deferred_;            // ... and of it
    uint64_t next_id_ = 1;
    uint64_t running_ = 0;
    std::size_t dead_ = 0;
};

}  // namespace engine
