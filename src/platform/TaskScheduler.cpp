#include "platform/TaskScheduler.h"

#include <algorithm>

namespace fp {
namespace {
TaskScheduler* gCurrent = nullptr;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  TaskScheduler* s = TaskScheduler::Current();
  if (s) s->Suspend(h, seconds);
}

TaskScheduler* TaskScheduler::Current() { return gCurrent; }

TaskScheduler::~TaskScheduler() {
  for (auto& e : heap_) e.handle.destroy();
}

void TaskScheduler::Start(Task task, std::shared_ptr<ObjectToken> owner) {
  auto h = task.Release();
  if (!h) return;
  Run(h, std::move(owner));
}

void TaskScheduler::Run(std::coroutine_handle<> h, std::shared_ptr<ObjectToken> owner) {
  TaskScheduler* previous = gCurrent;
  auto* previousOwner = runningOwner_;
  bool previousSuspended = suspended_;
  gCurrent = this;
  runningOwner_ = &owner;
  suspended_ = false;
  h.resume();
  bool suspended = suspended_;
  gCurrent = previous;
  runningOwner_ = previousOwner;
  suspended_ = previousSuspended;
  // A task that finished, or awaited something other than Wait, is done with.
  if (h.done() || !suspended) h.destroy();
}

void TaskScheduler::Suspend(std::coroutine_handle<> h, float seconds) {
  if (!(seconds > 0)) seconds = 0;  // NaN and negative waits end at the next frame
  heap_.push_back({now_ + seconds, seq_++, h, runningOwner_ ? *runningOwner_ : nullptr});
  std::push_heap(heap_.begin(), heap_.end(), Later);
  suspended_ = true;
}

void TaskScheduler::Resume(float now) {
  now_ = now;
  std::uint64_t limit = seq_;
  due_.clear();
  while (!heap_.empty() && heap_.front().wake <= now && heap_.front().seq < limit) {
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    due_.push_back(std::move(heap_.back()));
    heap_.pop_back();
  }
  for (auto& e : due_) {
    if (e.owner && !e.owner->object) {
      e.handle.destroy();
      continue;
    }
    Run(e.handle, std::move(e.owner));
  }
  due_.clear();
}

}  // namespace fp
