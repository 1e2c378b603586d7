#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/Coroutine.h"

namespace platform {

// What a routine waits for before the engine resumes it.
struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, Seconds, Until, SecondsOrUntil };
  Kind kind{Kind::None};
  float seconds{0.0f};
  std::function<bool()> condition;
};

// A time-sliced routine: a C++20 coroutine that `co_await`s the waits below. The engine
// resumes it once per frame as its wait allows; nothing runs on another thread.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine{coroutine::coroutine_handle<promise_type>::from_promise(*this)};
    }
    coroutine::suspend_always initial_suspend() noexcept { return {}; }
    coroutine::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
    std::exception_ptr failure;
  };
  using Handle = coroutine::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : _handle(handle) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(_handle); }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(_handle, {}); }

 private:
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle{};
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) noexcept { handle.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0.0f, {}}}; }
// Resumes at the end of the current frame, after drawing.
inline detail::WaitAwaiter EndOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0.0f, {}}}; }
// Resumes in the first frame in which `seconds` of game time have passed.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  return {{RoutineWait::Kind::Seconds, seconds, {}}};
}
// Resumes in the first frame in which `condition` holds (checked once per frame).
// The condition must capture by reference (or hold only plain values): g++ 12 destroys a
// closure temporary twice when it sits in a co_await expression and owns what it captured
// (a copied shared_ptr or string), which corrupts the heap.
template <class Condition>
detail::WaitAwaiter WaitUntil(Condition&& condition) {
  static_assert(std::is_trivially_destructible_v<std::decay_t<Condition>>,
                "WaitUntil: capture by reference; an owning capture is destroyed twice by g++ 12");
  return {
      {RoutineWait::Kind::Until, 0.0f, std::function<bool()>(std::forward<Condition>(condition))}};
}

// Resumes in the first frame in which `seconds` of game time have passed or `condition` holds,
// whichever comes first (the condition is checked once per frame, the same capture rule as
// WaitUntil). For waits that poll something at intervals but should act as soon as it is there.
template <class Condition>
detail::WaitAwaiter WaitForSecondsOrUntil(float seconds, Condition&& condition) {
  static_assert(
      std::is_trivially_destructible_v<std::decay_t<Condition>>,
      "WaitForSecondsOrUntil: capture by reference; an owning capture is destroyed twice by g++ 12");
  return {{RoutineWait::Kind::SecondsOrUntil, seconds,
           std::function<bool()>(std::forward<Condition>(condition))}};
}

// Observes a started routine; it does not own it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<bool> running) : _running(std::move(running)) {}
  bool IsRunning() const { return _running && *_running; }

 private:
  std::shared_ptr<bool> _running;
};

}  // namespace platform
