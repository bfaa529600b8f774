/*
 * Gives a coroutine frame one owner that destroys it, and turns each co_await into a wake time and
 * frame stored in its promise.
 */
#include "engine/core/routine.h"

#include "engine/core/time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    const Time& t = *h.promise().clock;
    // The clock must be set before the first resume. At time 1.0 in frame 60, 0.2 seconds give 1.2
    // and frame 61.
    h.promise().wait = RoutineWait{t.time + double(seconds), t.frame + 1};
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    const Time& t = *h.promise().clock;
    h.promise().wait = RoutineWait{0.0, t.frame + 1};
}

}  // namespace engine
