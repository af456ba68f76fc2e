// Frame tasks: C++20 coroutines that the frame loop resumes, read top to
// bottom like the algorithm they implement:
//   co_await NextFrame{};  co_await EndOfFrame{};  co_await Seconds{0.2f};
//   co_await WaitUntil{[&]{ return ready; }};  co_await *request;  (anything with isDone())
// A task belongs to the behaviour that started it and stops with it.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    float seconds = 0;
};
struct SecondsRealtime {
    float seconds = 0;
};
struct WaitUntil {
    std::function<bool()> ready;
};

// What a suspended task waits for before the scheduler resumes it.
struct WaitCondition {
    enum class Kind { NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until };
    Kind kind = Kind::NextFrame;
    double until = 0;             // Seconds: game time; SecondsRealtime: unscaled time
    std::function<bool()> ready;  // Until
    int64_t setInFrame = -1;      // a NextFrame wait never resumes in the frame that set it

    static WaitCondition of(Kind kind, double until = 0, std::function<bool()> ready = {}) {
        WaitCondition w;
        w.kind = kind;
        w.until = until;
        w.ready = std::move(ready);
        return w;
    }
};

template <class T>
concept Pollable = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};

// Current frame and clocks, for awaiters (defined by the engine).
int64_t currentFrameForTasks();
double currentTimeForTasks();
double currentUnscaledTimeForTasks();

class FrameTask {
public:
    struct promise_type {
        WaitCondition wait;

        FrameTask get_return_object() { return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* promise;
            WaitCondition condition;
            bool await_ready() const { return condition.kind == WaitCondition::Kind::Until && condition.ready(); }
            void await_suspend(std::coroutine_handle<>) {
                condition.setInFrame = currentFrameForTasks();
                promise->wait = std::move(condition);
            }
            void await_resume() const {}
        };

        Awaiter await_transform(NextFrame) { return {this, WaitCondition::of(WaitCondition::Kind::NextFrame)}; }
        Awaiter await_transform(EndOfFrame) { return {this, WaitCondition::of(WaitCondition::Kind::EndOfFrame)}; }
        Awaiter await_transform(Seconds s) {
            return {this, WaitCondition::of(WaitCondition::Kind::Seconds, currentTimeForTasks() + s.seconds)};
        }
        Awaiter await_transform(SecondsRealtime s) {
            return {this,
                    WaitCondition::of(WaitCondition::Kind::SecondsRealtime, currentUnscaledTimeForTasks() + s.seconds)};
        }
        Awaiter await_transform(WaitUntil w) {
            return {this, WaitCondition::of(WaitCondition::Kind::Until, 0, std::move(w.ready))};
        }
        template <Pollable T>
        Awaiter await_transform(T& pollable) {
            return {this, WaitCondition::of(WaitCondition::Kind::Until, 0,
                                            [&pollable] { return static_cast<bool>(pollable.isDone()); })};
        }
        template <Pollable T>
        Awaiter await_transform(const std::shared_ptr<T>& pollable) {
            return {this, WaitCondition::of(WaitCondition::Kind::Until, 0,
                                            [pollable] { return static_cast<bool>(pollable->isDone()); })};
        }
    };

    FrameTask() = default;
    FrameTask(FrameTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    FrameTask& operator=(FrameTask&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~FrameTask() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

private:
    explicit FrameTask(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

// A foreign routine run by the same scheduler (a script iterator, for one):
// MoveNext() advances it; currentWait() says what its current value asks for.
class FrameEnumerator {
public:
    virtual ~FrameEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual WaitCondition currentWait() = 0;
};

using TaskId = int64_t;

// Frame times are sums of steps; a due time within this of the clock counts as reached.
inline constexpr double kTimeEpsilon = 1e-5;
inline bool timeReached(double now, double due) { return now + kTimeEpsilon >= due; }

}  // namespace engine
