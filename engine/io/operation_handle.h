// operation_handle.h — the handle of work that finishes later (a load, a scene change).
//
//   OperationHandle  progress 0..1, done flag; completion callbacks (the "completed"
//                    event) run once, when the work finishes
//   OperationDone    the completion callback: one argument, the operation itself
//
// Routines can `co_await` an operation (it is pollable: is_done()). The side that does the
// work calls set_progress and finish (or abandon when it never will); a callback added after
// the finish runs at once.
// Operations that others keep are made shared (std::make_shared), so that code handed one
// by reference in a callback can keep it too (weak_from_this).
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class OperationHandle;
using OperationDone = std::function<void(OperationHandle&)>;

class OperationHandle : public std::enable_shared_from_this<OperationHandle> {
 public:
  OperationHandle() = default;
  virtual ~OperationHandle() = default;
  OperationHandle(const OperationHandle&) = delete;
  OperationHandle& operator=(const OperationHandle&) = delete;

  bool is_done() const { return done_; }
  float progress() const { return progress_; }

  void add_completed(OperationDone callback);

  // ---- The working side ----
  // Clamped to 0..1; NaN is ignored.
  void set_progress(float progress);
  // Progress 1, done, then every completion callback in the order added (once).
  void finish();
  // The work will never finish (its world ended first): the callbacks are dropped unrun, so
  // nothing they hold is kept by an operation someone still holds; it stays not done.
  void abandon() { completed_.clear(); }

 private:
  std::vector<OperationDone> completed_;
  float progress_ = 0;
  bool done_ = false;
};

}  // namespace engine
