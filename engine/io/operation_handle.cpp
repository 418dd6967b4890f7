#include "engine/io/operation_handle.h"

#include <cmath>
#include <utility>

namespace engine {

void OperationHandle::add_completed(OperationDone callback) {
  if (!callback) return;
  if (done_) {
    callback(*this);
    return;
  }
  completed_.push_back(std::move(callback));
}

void OperationHandle::set_progress(float progress) {
  if (std::isnan(progress) || done_) return;
  progress_ = progress < 0 ? 0 : (progress > 1 ? 1 : progress);
}

void OperationHandle::finish() {
  if (done_) return;
  done_ = true;
  progress_ = 1;
  // A callback may add further callbacks: they run at once, as the operation is done.
  std::vector<OperationDone> callbacks = std::move(completed_);
  completed_.clear();
  for (OperationDone& callback : callbacks) callback(*this);
}

}  // namespace engine
