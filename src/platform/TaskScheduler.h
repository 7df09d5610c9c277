// Resumes timed tasks when their game-time waits end. See Task.h.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace fp {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs `task` up to its first wait. `owner` ends it when destroyed; a null owner never does.
  void Start(Task task, std::shared_ptr<ObjectToken> owner);
  // Resumes every task whose wait ended at or before `now` and that was waiting before this call.
  void Resume(float now);
  std::size_t waiting() const { return heap_.size(); }
  // Game time against which new waits are measured; the scene sets it at the start of a frame.
  // It also marks the frame boundary: waits begun from here on resume in a later frame at the
  // earliest, so a wait of 0 always lasts until the next frame.
  void SetNow(float now) {
    now_ = now;
    frameStartSeq_ = seq_;
  }
  // A wait counts as ended when its end is within rounding of the frame's game time (game time
  // is a running float sum of frame times, so 30 frames of 1/60 s may land a hair below 0.5).
  static bool Reached(float end, float now);

  // Used by WaitSeconds while a task is running.
  void Suspend(std::coroutine_handle<> h, float seconds);
  static TaskScheduler* Current();

 private:
  struct Entry {
    float wake;
    std::uint64_t seq;
    std::coroutine_handle<> handle;
    std::shared_ptr<ObjectToken> owner;
  };
  static bool Later(const Entry& a, const Entry& b) {
    return a.wake != b.wake ? a.wake > b.wake : a.seq > b.seq;
  }
  void Run(std::coroutine_handle<> h, std::shared_ptr<ObjectToken> owner);

  std::vector<Entry> heap_;
  std::vector<Entry> due_;
  std::vector<Entry> keep_;  // ended waits begun too late for this frame
  std::uint64_t seq_ = 0;
  std::uint64_t frameStartSeq_ = 0;
  float now_ = 0;
  // Set while a task runs, so that its next wait knows where to register.
  std::shared_ptr<ObjectToken>* runningOwner_ = nullptr;
  bool suspended_ = false;
};

}  // namespace fp
