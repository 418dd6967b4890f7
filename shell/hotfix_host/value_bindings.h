#pragma once
// The host API's engine values that are no engine::Object: asynchronous operations with the
// resources folder's load, and the skeletal player's track entries.
//
//   operation_members / skeleton_members   their parts of the binding table
//   register_operation_callbacks           the members that take a module callback
//   register_skeleton_callbacks            (OperationHandle.AddCompleted; TrackEntry.start,
//                                          complete, end; SkeletonPlayer.onStart, onComplete,
//                                          onEnd): the interpreter's, before the table's members
//
// An operation or entry the engine has let go raises InvalidOperationException in the module.

#include <memory>
#include <span>
#include <string_view>

#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

// The receiver as an engine value of family T; raises into the module when it is null, or
// when the engine has let it go (InvalidOperationException with `gone`).
template <class T>
std::shared_ptr<T> value_receiver(HostCall& call, std::string_view gone) {
  std::shared_ptr<T> found = call.engine_value<T>(0);
  if (!found && call.host_tag(0) == 0) {
    call.raise("System.NullReferenceException", "the receiver is null");
  } else if (!found) {
    call.raise("System.InvalidOperationException", gone);
  }
  return found;
}

std::span<const HostMemberBinding> operation_members();
std::span<const HostMemberBinding> skeleton_members();

void register_operation_callbacks(const std::shared_ptr<IlvmHost>& host);
void register_skeleton_callbacks(const std::shared_ptr<IlvmHost>& host);

}  // namespace Coldfix
