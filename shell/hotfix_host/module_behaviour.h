#pragma once
// The component adaptor: the engine component standing for a module class that derives
// from Engine.Behaviour. It carries the module object and forwards every lifecycle event
// (forwarded_hooks.h) to the module method of that name, each looked up once by name and
// parameter count. A module exception is logged with its stack text and the frame goes on.
// Physics contacts reach the module once the engine reports them.
//
//   attach        links the module object (the creation hook then runs once more)
//   module_handle / module_type   the module object and its type's full name

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ilvm/runtime/domain.h"
#include "shell/hotfix_host/forwarded_hooks.h"

namespace Coldfix {

class IlvmHost;

class ModuleBehaviour : public ForwardedHooks {
 public:
  ~ModuleBehaviour() override;

  // Takes over `handle` (held), tags the module object with this adaptor, then runs
  // the creation hook: the module's OnCreate, looked up now.
  void attach(std::shared_ptr<IlvmHost> host, std::uint32_t handle);
  std::uint32_t module_handle() const { return handle_; }
  const std::string& module_type() const { return type_; }

 protected:
  bool forward(std::string_view method, const engine::MessageValue& argument) override;

 private:
  std::shared_ptr<IlvmHost> host_;
  std::uint32_t handle_ = 0;
  std::string type_;
  std::optional<ilvm::Adaptor> adaptor_;
};

}  // namespace Coldfix
