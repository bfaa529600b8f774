#pragma once
// Routines: C++20 coroutines owned by a component and resumed once per frame by the world's
// scheduler, in the order they were started.
//
//   Routine Player::Tail_set() {
//       co_await wait_seconds(0.2f);
//       ...
//   }
//   start_routine(Tail_set());   // runs at once up to its first wait
#include <coroutine>
#include <cstdint>
#include <exception>

namespace engine {

struct Time;

struct RoutineWait {
    double wake_time = 0.0;     // resume at the first frame whose time is at least this
    uint64_t wake_frame = 0;    // ... and not before this frame
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        const Time* clock = nullptr;   // the owner's world's, set when the routine is started
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() { Handle h = handle_; handle_ = {}; return h; }

private:
    Handle handle_;
};

// Identifies a started routine: the id of the world that runs it and the routine's number there,
// never reused in that world, so it is its own generation. It reads as finished once the routine
// ended or was stopped, and stops nothing in any other world, a later one included.
struct RoutineHandle {
    uint32_t world = 0;
    uint64_t id = 0;
    bool operator==(const RoutineHandle&) const = default;
};

// Awaitables. Both suspend at least until the next frame.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float s) { return WaitSeconds{s}; }
inline NextFrame next_frame() { return NextFrame{}; }

}  // namespace engine
