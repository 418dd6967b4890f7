#pragma once
// The interpreter host's three hand-written redirections:
//   Debug_Log     Engine.Debug.Log(object): the message, "\n", the module's call stack
//   AddComponent  SceneObject.AddComponent<T>(): a module class gets a component adaptor
//                 and its OnCreate runs inside the add; a host class goes to the engine
//   GetComponent  SceneObject.GetComponent<T>(): the module object of the first adaptor
//                 whose module type is exactly T, or the engine's component of host type T

#include <memory>

#include "ilvm/runtime/domain.h"

namespace Coldfix {

class IlvmHost;

class ManualCLRBinding {
 public:
  static void Register(const std::shared_ptr<IlvmHost>& appdomain);

  static void Debug_Log(IlvmHost& host, ilvm::CallContext& call);
  static void AddComponent(IlvmHost& host, const std::shared_ptr<IlvmHost>& owner, ilvm::CallContext& call);
  static void GetComponent(IlvmHost& host, ilvm::CallContext& call);
};

}  // namespace Coldfix
