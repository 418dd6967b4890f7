// routine.h — resumable routines: C++20 coroutines resumed by the frame loop.
//
//   Routine          the return type of a routine function; start it on a component
//   NextFrame        co_await: resume in the next frame's routine phase
//   Seconds          co_await: resume once that much scaled game time has passed
//   SecondsRealtime  co_await: the same in unscaled time
//   EndOfFrame       co_await: resume after this frame's GUI phase (after drawing)
//   AnyWait          co_await: one of the plain waits, chosen at run time
//   WaitUntil/While  co_await: resume in the first routine phase where the condition holds / fails
//   Pollable         co_await any object with `bool is_done() const` (web requests,
//                    RoutineHandle, your own operations): resume once it reports done
//   co_await Routine start a child routine on the same owner and resume when it ends
//   RoutineHandle    checkable reference to a started routine (is_done, stop)
//   RoutineScheduler the world's list of routines (used by World; see world.h for
//                    where in the frame each kind of wait is resumed)
//
//   engine::Routine Starter::flow() {
//     co_await engine::Seconds{1};
//     while (!request.is_done()) co_await engine::NextFrame{};   // or: co_await request;
//     co_await load_bundle();                                    // child routine
//   }
//   ... start_routine(flow());
//
// A started routine runs at once up to its first co_await, then only on the main thread
// from the frame loop. Every wait except EndOfFrame and an already finished child lasts
// at least until the next frame. A routine ends when its body returns, when it is stopped,
// or when its owning component is destroyed: its frame (with its locals) is freed at the
// end of that frame and it never runs again. An awaited object must outlive the co_await
// (temporaries in the co_await expression do). Parameters are copied into the routine's
// frame, but what a reference parameter or a lambda's capture refers to is not: a lambda
// routine needs its lambda object alive while it runs. A routine must not throw: an
// escaping exception is logged as an error and ends the routine.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class RoutineScheduler;
class Time;

// ---- Waits ----------------------------------------------------------------------------

struct NextFrame {};
struct Seconds {
  float seconds = 0;  // of scaled game time
};
struct SecondsRealtime {
  float seconds = 0;  // of unscaled time
};
struct EndOfFrame {};
// One of the plain waits, chosen at run time (a wait a game module asked for).
using AnyWait = std::variant<NextFrame, Seconds, SecondsRealtime, EndOfFrame>;
struct WaitUntil {
  std::function<bool()> condition;  // polled once per frame
};
struct WaitWhile {
  std::function<bool()> condition;  // polled once per frame
};

// Anything a routine can wait for by polling once per frame.
template <class T>
concept Pollable = requires(const T& operation) {
  { operation.is_done() } -> std::convertible_to<bool>;
};

// ---- Handles --------------------------------------------------------------------------

class RoutineHandle {
 public:
  RoutineHandle() = default;

  // True once the routine returned, was stopped or was ended with its owner; also for
  // an empty handle. Valid while the world that ran the routine exists.
  bool is_done() const;
  bool operator==(const RoutineHandle&) const = default;

 private:
  friend class RoutineScheduler;
  RoutineHandle(const RoutineScheduler* scheduler, std::uint32_t index, std::uint32_t generation)
      : scheduler_(scheduler), index_(index), generation_(generation) {}

  const RoutineScheduler* scheduler_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

namespace detail {

enum class WaitKind : std::uint8_t { none, next_frame, scaled_until, unscaled_until, end_of_frame, poll, child };

struct WaitState {
  WaitKind kind = WaitKind::none;
  std::uint64_t frame = 0;              // frame in which the wait began
  std::int64_t until_ns = 0;            // for the timed kinds
  bool (*poll)(const void*) = nullptr;  // for poll: true when done
  const void* target = nullptr;         // what poll looks at
  std::uint32_t child_index = 0;        // for child: the awaited routine's slot
  std::uint32_t child_generation = 0;   // ... and its generation
};

}  // namespace detail

// ---- Routine ------------------------------------------------------------------------------

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle handle) noexcept;
    void await_resume() const noexcept {}
  };

  struct WaitAwaiter {
    promise_type* promise;
    detail::WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) noexcept { promise->wait = state; }
    void await_resume() const noexcept {}
  };

  struct ChildAwaiter {
    promise_type* promise;
    Routine* child;
    RoutineHandle started;
    bool await_ready();
    void await_suspend(Handle) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineScheduler* scheduler = nullptr;  // set when started
    std::uint32_t slot = 0;                 // index in the scheduler
    detail::WaitState wait;                 // what the suspended routine waits for

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept;

    WaitAwaiter await_transform(NextFrame) noexcept;
    WaitAwaiter await_transform(Seconds duration) noexcept;
    WaitAwaiter await_transform(SecondsRealtime duration) noexcept;
    WaitAwaiter await_transform(EndOfFrame) noexcept;
    WaitAwaiter await_transform(const AnyWait& any) noexcept {
      return std::visit([this](auto chosen) { return await_transform(chosen); }, any);
    }
    WaitAwaiter await_transform(const WaitUntil& condition) noexcept;
    WaitAwaiter await_transform(const WaitWhile& condition) noexcept;
    ChildAwaiter await_transform(Routine&& child) noexcept { return {this, &child, {}}; }
    template <Pollable T>
    WaitAwaiter await_transform(const T& operation) noexcept {
      return poll_wait(&operation,
                       [](const void* target) { return static_cast<bool>(static_cast<const T*>(target)->is_done()); });
    }

   private:
    WaitAwaiter poll_wait(const void* target, bool (*poll)(const void*)) noexcept;
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // frees a routine that was never started

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release() { return std::exchange(handle_, {}); }

  Handle handle_;  // owned until started
};

// ---- Scheduler ------------------------------------------------------------------------------

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time);
  ~RoutineScheduler();  // frees every routine frame
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine over and runs it up to its first wait. owner may be empty (a
  // routine of the world itself); otherwise it must be a Component.
  RoutineHandle start(ObjectId owner, Routine routine);
  // Ends a routine; it never runs again. Safe on finished handles and from inside itself.
  void stop(RoutineHandle handle);
  void stop_owned_by(ObjectId owner);

  // Frame-loop entry points (see World::step for their place in the frame).
  void resume_frame_waits();           // next frame, seconds, conditions, pollables
  void resume_end_of_frame();          // end-of-frame waits
  void end_routines_of_gone_owners();  // owners freed or being destroyed

  bool is_done(RoutineHandle handle) const;
  std::size_t active_count() const { return active_; }
  bool running() const { return running_depth_ > 0; }  // some routine is inside resume()

 private:
  friend struct Routine::FinalAwaiter;
  friend struct Routine::promise_type;
  friend struct Routine::ChildAwaiter;

  struct Slot {
    Routine::Handle handle;               // null when the slot is free
    ObjectId owner;                       // component that owns it, or none
    std::uint32_t generation = 1;         // bumped when the slot is freed
    std::uint32_t waiter = kNoWaiter;     // slot of a parent waiting for this one
    std::uint32_t waiter_generation = 0;  // ... while it holds that parent
    bool finished = false;                // reached its end; frame freed after resuming waiter
    bool stopped = false;                 // stop requested; frame freed when not running
    bool running = false;                 // currently inside resume()
  };
  static constexpr std::uint32_t kNoWaiter = 0xFFFFFFFFu;

  void resume(std::uint32_t index);
  void finish(std::uint32_t index);
  RoutineHandle start_child(std::uint32_t parent, Routine child);
  void wait_for_child(std::uint32_t parent, RoutineHandle child);
  void free_slot(std::uint32_t index);
  void reap();
  bool owner_gone(ObjectId owner) const;
  bool wait_over(const detail::WaitState& wait, bool end_of_frame) const;

  const Time& time_;                                                         // the world's clock
  std::vector<Slot> slots_;                                                  // by routine index
  std::vector<std::uint32_t> free_;                                          // free slots, reused last in first out
  std::vector<std::uint32_t> pending_reap_;                                  // stopped or finished slots to free
  std::vector<std::pair<std::uint32_t, std::uint32_t>> end_of_frame_batch_;  // slot, generation
  std::size_t active_ = 0;                                                   // started, not yet ended
  int running_depth_ = 0;                                                    // nested resume() calls now on the stack
};

}  // namespace engine
