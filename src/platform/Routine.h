#pragma once
// Timed routines: C++20 coroutines that wait in game time.
//
//   Routine Unit::stateCoroutine() {
//       for (;;) {
//           co_await wait(agentFreq);   // seconds of game time; a time scale of 0 holds it
//           ...
//       }
//   }
//
// A started routine runs at once up to its first wait. It is owned by a behaviour and ends
// when it returns, when it is stopped, when its object is deactivated or destroyed. A stop
// that happens while the routine is running its own step lets that step finish; the routine
// is dropped at its next suspension. Waiting routines sit in a timer queue and cost nothing
// per frame until they are due.
//
// A routine may `co_await` another Routine (a step written as its own coroutine): the inner
// one runs at once, its waits hold the outer one, and the outer one goes on when it returns.
// Stopping the outer routine drops the inner one with it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/Handle.h"

namespace engine {

class RoutineScheduler;

/// The coroutine type of a timed routine. Move-only; hand it to Behaviour::startRoutine.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// At the end of an inner routine, control goes back to the routine that awaited it.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineId id{};
        Handle continuation{};  // the routine awaiting this one, if any

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    struct ChildAwaiter;
    /// Awaiting a routine from inside another runs it as a step of the outer one.
    inline ChildAwaiter operator co_await() &&;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(h_); }
    Handle handle() const { return h_; }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

/// Awaitable: suspend for `seconds` of game time (at least until the next frame).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Awaitable: suspend until the next frame (runs even with a time scale of 0).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Suspends the routine for `seconds` of game time. Pass a floating value (`wait(0.0)`):
/// a literal 0 also names the C library's wait(int*).
inline WaitSeconds wait(double seconds) { return WaitSeconds{seconds}; }
/// Suspends the routine until the next frame.
inline NextFrame nextFrame() { return NextFrame{}; }

}  // namespace engine
