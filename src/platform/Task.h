// Timed tasks: C++20 coroutines that wait seconds of game time.
//
//   Task StopDelay(float delay) {
//     co_await Wait(delay);
//     mIsControlEnabled = true;
//   }
//   ... StartTask(StopDelay(0.5f));
//
// A started task runs at once up to its first `co_await Wait(s)`. The scene's scheduler resumes it
// on the main thread in the task phase of the first frame whose game time has reached the end of
// the wait (a wait of 0 resumes in the next frame). A task whose owner's object has been destroyed
// is ended, not resumed. Nothing else cancels a task.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "platform/Object.h"

namespace fp {

class TaskScheduler;

class Task {
 public:
  struct promise_type {
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// Awaitable returned by Wait(seconds).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds Wait(float seconds) {
  return WaitSeconds{seconds};
}

}  // namespace fp
