#pragma once
// The reflection host's component adaptor: the engine component standing for a module
// class under mono. It forwards the same lifecycle methods as the interpreter's adaptor
// (forwarded_hooks.h), each looked up once by name and parameter count.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/hotfix_host/forwarded_hooks.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoMethod MonoMethod;

namespace Coldfix {

class MonoBehaviourAdaptor : public ForwardedHooks {
 public:
  ~MonoBehaviourAdaptor() override;

  // Keeps the module object (a GC handle), tags it with this adaptor, runs OnCreate.
  void attach(MonoObject* module_object);
  MonoObject* module_object() const;

 protected:
  bool forward(std::string_view method, const engine::MessageValue& argument) override;

 private:
  std::uint32_t handle_ = 0;  // GC handle of the module object
  std::vector<std::pair<std::string, MonoMethod*>> found_;
};

}  // namespace Coldfix
