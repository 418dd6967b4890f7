/*
 * Ties an engine component to a module object: attach takes over the handle, and forward passes
 * engine hooks to the module's methods by name.
 */
#include "shell/hotfix_host/module_behaviour.h"

#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

ModuleBehaviour::~ModuleBehaviour() {
  // The adaptor works on the handle, so it goes before the handle is released.
  adaptor_.reset();
  if (host_ && handle_ != 0) host_->domain().release(handle_);
}

void ModuleBehaviour::attach(std::shared_ptr<IlvmHost> host, std::uint32_t handle) {
  host_ = std::move(host);
  handle_ = handle;
  type_ = host_->domain().type_name(handle);
  host_->domain().set_host_tag(handle, IlvmHost::tag_of(*this));
  // Must precede on_create, because forward calls nothing while the adaptor is empty.
  adaptor_.emplace(host_->domain(), handle);
  on_create();
}

bool ModuleBehaviour::forward(std::string_view method, std::optional<bool> flag) {
  if (!adaptor_) return true;  // not linked yet: the add's first creation hook
  const ilvm::CallResult result = flag ? adaptor_->call(method, {ilvm::Value::of(*flag)}) : adaptor_->call(method, {});
  // False means only that the module lacks the method; one that throws is logged and still counts
  // as handled.
  if (result.status == ilvm::CallResult::Status::kNotFound) return false;
  if (!result.ok()) IlvmHost::log_exception(type_ + "." + std::string(method) + " on \"" + name() + "\"", result);
  return true;
}

}  // namespace Coldfix
