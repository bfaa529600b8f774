#include "engine/core/internal/routine_scheduler.h"

#include <algorithm>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { destroy_all(); }

void RoutineScheduler::destroy_all() {
    for (Entry& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    wakes_.clear();
    frame_waits_.clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner.object().active_in_hierarchy()) {
        log_line("routine not started: object " + owner.object().name + " is inactive");
        h.destroy();
        return {};
    }
    h.promise().clock = &clock_;
    const uint64_t id = next_id_++;
    routines_.push_back({id, owner.id(), h});
    ++owner.live_routines_;
    const uint64_t outer = running_;
    running_ = id;
    h.resume();
    running_ = outer;
    if (Entry* e = entry(id); e && !e->dead) {
        if (h.done())
            kill(*e);
        else
            queue_wake(*e);
    }
    if (running_ == 0) sweep();
    return RoutineHandle{world_id_, id};
}

void RoutineScheduler::retire(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    ++dead_;
    if (Component* const* owner = components_.find(e.owner.index, e.owner.generation)) --(*owner)->live_routines_;
}

void RoutineScheduler::kill(Entry& e) {
    if (e.dead && !e.handle) return;
    retire(e);
    if (running_ == 0 && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (handle.id == 0 || handle.world != world_id_) return;
    if (Entry* e = entry(handle.id)) kill(*e);
}

RoutineScheduler::Entry* RoutineScheduler::entry(uint64_t id) {
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id, [](const Entry& r, uint64_t v) { return r.id < v; });
    return it != routines_.end() && it->id == id ? &*it : nullptr;
}

void RoutineScheduler::queue_wake(const Entry& e) {
    const RoutineWait& wait = e.handle.promise().wait;
    // A wait whose time has come already only waits for its frame: a queue in wait order.
    if (wait.wake_time <= clock_.time + kTimeEpsilon) {
        frame_waits_.push_back({wait.wake_time, wait.wake_frame, e.id});
        return;
    }
    wakes_.push_back({wait.wake_time, wait.wake_frame, e.id});
    std::push_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
}

void RoutineScheduler::stop_all_of(const Component& owner) {
    if (owner.live_routines_ == 0) return;
    for (Entry& r : routines_)
        if (r.owner == owner.id() && !r.dead) kill(r);
}

void RoutineScheduler::run_due() {
    // Take every routine due now off the queue, then resume them in the order they were started.
    // Those that wait again (or start now) are queued for a later frame, never this one.
    due_.clear();
    deferred_.clear();
    while (!wakes_.empty() && wakes_.front().time <= clock_.time + kTimeEpsilon) {
        std::pop_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
        const Wake w = wakes_.back();
        wakes_.pop_back();
        // Waited during this frame's update(): not before the next frame.
        (w.frame > clock_.frame ? deferred_.push_back(w) : due_.push_back(w.id));
    }
    for (const Wake& w : deferred_) {
        wakes_.push_back(w);
        std::push_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
    }
    deferred_.clear();
    for (const Wake& w : frame_waits_) (w.frame > clock_.frame ? deferred_.push_back(w) : due_.push_back(w.id));
    frame_waits_.swap(deferred_);
    // Routines resumed here queue again in start order, after those that waited during update():
    // mostly in order already.
    if (!std::is_sorted(due_.begin(), due_.end())) std::sort(due_.begin(), due_.end());
    for (uint64_t id : due_) {
        Entry* e = entry(id);
        if (!e || e->dead) continue;
        // Nothing leaves the list while a routine runs and those it starts go at the end: the
        // entry keeps its place, though the list may move in memory as it grows.
        const std::size_t at = std::size_t(e - routines_.data());
        Routine::Handle h = e->handle;
        running_ = id;
        h.resume();
        running_ = 0;
        e = &routines_[at];
        if (e->dead) continue;
        if (h.done())
            retire(*e);
        else
            queue_wake(*e);
    }
    sweep();
    // Routines that ended while waiting leave their wakes behind: drop them once they dominate.
    if (wakes_.size() > 64 && wakes_.size() > 2 * routines_.size()) {
        std::erase_if(wakes_, [&](const Wake& w) {
            const Entry* e = entry(w.id);
            return !e || e->dead;
        });
        std::make_heap(wakes_.begin(), wakes_.end(), std::greater<>{});
    }
}

void RoutineScheduler::sweep() {
    if (dead_ == 0) return;
    dead_ = 0;
    std::erase_if(routines_, [](Entry& r) {
        if (!r.dead) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
}

}  // namespace engine
