#include "platform/TaskScheduler.h"

#include <algorithm>
#include <cmath>

namespace fp {
namespace {
TaskScheduler* gCurrent = nullptr;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  TaskScheduler* s = TaskScheduler::Current();
  if (s) s->Suspend(h, seconds);
}

TaskScheduler* TaskScheduler::Current() {
  return gCurrent;
}

bool TaskScheduler::Reached(float end, float now) {
  return end <= now + std::max(1e-5f, std::fabs(now) * 4e-7f);
}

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
  // Only waits begun before this frame started: a task that waited during this frame's Update,
  // or that is resumed below and waits again, is left for a later frame.
  std::uint64_t limit = std::min(seq_, frameStartSeq_);
  due_.clear();
  keep_.clear();
  // Room for every waiting task at once, so that a frame in which more tasks than ever before
  // come due does not allocate.
  if (due_.capacity() < heap_.size()) due_.reserve(heap_.size());
  while (!heap_.empty() && Reached(heap_.front().wake, now)) {
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    (heap_.back().seq < limit ? due_ : keep_).push_back(std::move(heap_.back()));
    heap_.pop_back();
  }
  for (auto& e : keep_) {
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end(), Later);
  }
  keep_.clear();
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
