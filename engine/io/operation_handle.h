// operation_handle.h — the handle of work that finishes later (a load, a scene change).
//
//   OperationHandle  progress 0..1, done flag; completion callbacks (the "completed"
//                    event) run once, when the work finishes
//   OperationDone    the completion callback: one argument, the operation itself
//
// Routines can `co_await` an operation (it is pollable: is_done()). The side that does the
// work calls set_progress and finish; a callback added after the finish runs at once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class OperationHandle;
using OperationDone = std::function<void(OperationHandle&)>;

class OperationHandle {
 public:
  bool is_done() const { return done_; }
  float progress() const { return progress_; }

  void add_completed(OperationDone callback);

  // ---- The working side ----
  // Clamped to 0..1; NaN is ignored.
  void set_progress(float progress);
  // Progress 1, done, then every completion callback in the order added (once).
  void finish();

 private:
  std::vector<OperationDone> completed_;
  float progress_ = 0;
  bool done_ = false;
};

}  // namespace engine
