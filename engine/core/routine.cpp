/*
 * Runs coroutines in reusable slots, resuming them from the frame loop. start runs a routine at
 * once to its first suspension; the await_transform overloads describe what it waits for, and the
 * two resume passes ask wait_over whether to continue it. Finished and stopped routines are
 * queued, and reap destroys their frames once no routine is executing, because a frame must not be
 * destroyed while its code runs. Code here refers to routines by index and generation, since
 * slots_ may grow or a slot may be reused during a resume.
 */
#include "engine/core/routine.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

std::int64_t to_ns(float seconds) { return Time::nanoseconds(seconds); }

}  // namespace

// ---- Handles and routine objects ----------------------------------------------------------

bool RoutineHandle::is_done() const { return scheduler_ == nullptr || scheduler_->is_done(*this); }

// Destroys the frame held so far before taking the other one, so a frame has one owner.
// Self-assignment is excluded because it would destroy the very frame being kept.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// The coroutine stays suspended at its end, keeping the frame valid until reap destroys it. The
// scheduler pointer is set by start, before the body can get here.
void Routine::FinalAwaiter::await_suspend(Handle handle) noexcept {
  promise_type& promise = handle.promise();
  promise.scheduler->finish(promise.slot);
}

// The child runs inside this call. If it ends without waiting, or is empty and so yields a null
// handle, the parent goes on without suspending.
bool Routine::ChildAwaiter::await_ready() {
  started = promise->scheduler->start_child(promise->slot, std::move(*child));
  return started.is_done();
}

void Routine::ChildAwaiter::await_suspend(Handle) noexcept {
  promise->scheduler->wait_for_child(promise->slot, started);
}

// The exception is swallowed after logging and the routine then finishes normally, so a waiting
// parent still continues.
void Routine::promise_type::unhandled_exception() const noexcept {
  log_error("a routine ended with an exception; routines report failures by value instead");
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) noexcept {
  return {this, {detail::WaitKind::next_frame, scheduler->time_.frame_count()}};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Seconds duration) noexcept {
  const Time& time = scheduler->time_;
  // The deadline is fixed when the wait begins: at 2 s, a wait of 0.5 s ends in the first frame
  // pass at or after 2.5 s.
  return {this, {detail::WaitKind::scaled_until, time.frame_count(), time.time_ns() + to_ns(duration.seconds)}};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(SecondsRealtime duration) noexcept {
  const Time& time = scheduler->time_;
  return {this,
          {detail::WaitKind::unscaled_until, time.frame_count(), time.unscaled_time_ns() + to_ns(duration.seconds)}};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) noexcept {
  return {this, {detail::WaitKind::end_of_frame, scheduler->time_.frame_count()}};
}

// Only the condition's address is kept, so the object must outlive the wait; a temporary in the
// co_await expression does, as it lives in the coroutine frame. An empty condition counts as met
// rather than blocking forever.
Routine::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& condition) noexcept {
  return poll_wait(&condition, [](const void* target) {
    const auto& holds = static_cast<const WaitUntil*>(target)->condition;
    return !holds || holds();
  });
}

Routine::WaitAwaiter Routine::promise_type::await_transform(const WaitWhile& condition) noexcept {
  return poll_wait(&condition, [](const void* target) {
    const auto& holds = static_cast<const WaitWhile*>(target)->condition;
    return !holds || !holds();
  });
}

Routine::WaitAwaiter Routine::promise_type::poll_wait(const void* target, bool (*poll)(const void*)) noexcept {
  detail::WaitState state{detail::WaitKind::poll, scheduler->time_.frame_count()};
  state.poll = poll;
  state.target = target;
  return {this, state};
}

// ---- Scheduler --------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
  // A frame's destructors may stop other routines: each slot lets go of its frame before
  // the frame is destroyed, and nothing is reaped meanwhile.
  ++running_depth_;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].handle) std::exchange(slots_[i].handle, {}).destroy();
}

RoutineHandle RoutineScheduler::start(ObjectId owner, Routine routine) {
  Routine::Handle handle = routine.release();
  if (!handle) return {};
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  slot.handle = handle;
  slot.owner = owner;
  slot.waiter = kNoWaiter;
  slot.finished = slot.stopped = slot.running = false;
  handle.promise().scheduler = this;
  handle.promise().slot = index;
  ++active_;
  // Made before resuming, because the routine may end and free its slot inside resume. The handle
  // then simply reports done instead of naming a later routine in that slot.
  const RoutineHandle result(this, index, slot.generation);
  resume(index);
  return result;
}

RoutineHandle RoutineScheduler::start_child(std::uint32_t parent, Routine child) {
  return start(slots_[parent].owner, std::move(child));
}

// Links both ways: the parent's wait names the child, and the child's slot names the parent. The
// stored generation exposes a parent slot that was reused in the meantime.
void RoutineScheduler::wait_for_child(std::uint32_t parent, RoutineHandle child) {
  detail::WaitState& wait = slots_[parent].handle.promise().wait;
  wait = {detail::WaitKind::child, time_.frame_count()};
  wait.child_index = child.index_;
  wait.child_generation = child.generation_;
  slots_[child.index_].waiter = parent;
  slots_[child.index_].waiter_generation = slots_[parent].generation;
}

void RoutineScheduler::resume(std::uint32_t index) {
  slots_[index].running = true;
  ++running_depth_;
  const Routine::Handle handle = slots_[index].handle;
  handle.resume();
  --running_depth_;
  // Looked up again because the routine may have started others and made slots_ reallocate.
  Slot& slot = slots_[index];
  slot.running = false;
  // A parent waiting for this routine continues in the same frame it ends.
  if (slot.finished && slot.waiter != kNoWaiter) {
    const std::uint32_t waiter = std::exchange(slot.waiter, kNoWaiter);
    const Slot& parent = slots_[waiter];
    // The parent may have been stopped, freed or replaced while the child ran, so it is checked
    // afresh before being resumed.
    const bool still_waiting = parent.generation == slot.waiter_generation && parent.handle && !parent.finished &&
                               !parent.stopped && !parent.running &&
                               parent.handle.promise().wait.kind == detail::WaitKind::child;
    if (still_waiting && !owner_gone(parent.owner)) resume(waiter);
  }
  // Nested resumes leave the cleanup to the outermost one, when no frame is on the call stack.
  if (running_depth_ == 0) reap();
}

void RoutineScheduler::finish(std::uint32_t index) {
  Slot& slot = slots_[index];
  // stop has already taken a stopped routine out of the count.
  if (!slot.stopped) --active_;
  slot.finished = true;
  pending_reap_.push_back(index);
}

// Stopping a finished routine or one from another scheduler does nothing. A routine that stops
// itself runs on to its next suspension, and its frame is freed afterwards. Children it was
// waiting for are not stopped.
void RoutineScheduler::stop(RoutineHandle handle) {
  if (handle.scheduler_ != this || is_done(handle)) return;
  Slot& slot = slots_[handle.index_];
  slot.stopped = true;
  --active_;
  pending_reap_.push_back(handle.index_);
  if (running_depth_ == 0) reap();
}

void RoutineScheduler::stop_owned_by(ObjectId owner) {
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].handle && slots_[i].owner == owner) stop(RoutineHandle(this, i, slots_[i].generation));
}

void RoutineScheduler::end_routines_of_gone_owners() {
  // Routines started without an owner are left running; their invalid id never counts as gone.
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].handle && slots_[i].owner.valid() && owner_gone(slots_[i].owner))
      stop(RoutineHandle(this, i, slots_[i].generation));
}

void RoutineScheduler::free_slot(std::uint32_t index) {
  Slot& slot = slots_[index];
  // The slot is emptied and its generation advanced before the frame is destroyed, so a destructor
  // that calls stop with the old handle finds it done and cannot free it twice.
  const Routine::Handle handle = std::exchange(slot.handle, {});
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  free_.push_back(index);
  handle.destroy();  // may run destructors that stop other routines
}

void RoutineScheduler::reap() {
  ++running_depth_;  // frees triggered by destructors wait for this loop
  while (!pending_reap_.empty()) {
    const std::uint32_t index = pending_reap_.back();
    pending_reap_.pop_back();
    if (slots_[index].handle && !slots_[index].running) free_slot(index);
  }
  --running_depth_;
}

bool RoutineScheduler::is_done(RoutineHandle handle) const {
  if (handle.index_ >= slots_.size()) return true;
  const Slot& slot = slots_[handle.index_];
  return slot.generation != handle.generation_ || !slot.handle || slot.finished || slot.stopped;
}

bool RoutineScheduler::owner_gone(ObjectId owner) const {
  if (!owner.valid()) return false;
  // The cast requires owner ids to name components. A destroyed component still resolves until the
  // end of the frame, hence the second test.
  const auto* component = static_cast<const Component*>(resolve(owner));
  return component == nullptr || component->is_destroying();
}

bool RoutineScheduler::wait_over(const detail::WaitState& wait, bool end_of_frame) const {
  using detail::WaitKind;
  if (end_of_frame) return wait.kind == WaitKind::end_of_frame;
  // A wait lasts at least until the next frame: one begun in frame 10 is first considered in frame
  // 11, even with a duration of zero.
  if (time_.frame_count() <= wait.frame) return false;
  switch (wait.kind) {
    case WaitKind::next_frame:
      return true;
    case WaitKind::scaled_until:
      return time_.time_ns() >= wait.until_ns;
    case WaitKind::unscaled_until:
      return time_.unscaled_time_ns() >= wait.until_ns;
    case WaitKind::poll:
      return wait.poll(wait.target);
    case WaitKind::child:
      // Catches a child that was stopped: it never reaches the hand-over in resume, so its parent
      // continues from this poll instead.
      return is_done(RoutineHandle(this, wait.child_index, wait.child_generation));
    case WaitKind::none:
    case WaitKind::end_of_frame:
      return false;
  }
  return false;
}

void RoutineScheduler::resume_frame_waits() {
  // The count is taken once, so slots appended during the pass wait for the next one. New routines
  // in reused slots are held back by the frame check in wait_over.
  const std::size_t count = slots_.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const Slot& slot = slots_[i];
    if (!slot.handle || slot.finished || slot.stopped || slot.running || owner_gone(slot.owner)) continue;
    if (wait_over(slot.handle.promise().wait, false)) resume(i);
  }
}

void RoutineScheduler::resume_end_of_frame() {
  // Collected first: a routine that waits for the end of the frame again, or one started
  // now, continues at the end of the next frame.
  end_of_frame_batch_.clear();
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (slot.handle && !slot.finished && !slot.stopped && wait_over(slot.handle.promise().wait, true))
      end_of_frame_batch_.push_back({i, slot.generation});
  }
  for (const auto& [index, generation] : end_of_frame_batch_) {
    const Slot& slot = slots_[index];
    // An earlier routine in the batch may have stopped this one or caused its slot to be reused,
    // so the state is tested again.
    if (slot.generation != generation || !slot.handle || slot.finished || slot.stopped || slot.running ||
        owner_gone(slot.owner))
      continue;
    resume(index);
  }
}

}  // namespace engine
