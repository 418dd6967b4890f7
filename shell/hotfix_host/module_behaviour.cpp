#include "shell/hotfix_host/module_behaviour.h"

#include <vector>

#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

ModuleBehaviour::~ModuleBehaviour() {
  adaptor_.reset();
  if (host_ && handle_ != 0) host_->domain().release(handle_);
}

void ModuleBehaviour::attach(std::shared_ptr<IlvmHost> host, std::uint32_t handle) {
  host_ = std::move(host);
  handle_ = handle;
  type_ = host_->domain().type_name(handle);
  host_->domain().set_host_tag(handle, IlvmHost::tag_of(*this));
  adaptor_.emplace(host_->domain(), handle);
  on_create();
}

bool ModuleBehaviour::forward(std::string_view method, const engine::MessageValue& argument) {
  if (!adaptor_) return true;  // not linked yet: the add's first creation hook
  std::vector<ilvm::Value> args;
  if (const bool* flag = std::get_if<bool>(&argument)) args.push_back(ilvm::Value::of(*flag));
  if (const int* number = std::get_if<int>(&argument)) args.push_back(ilvm::Value::of(std::int32_t{*number}));
  const ilvm::CallResult result = adaptor_->call(method, args);
  if (ilvm::failed_with(result, ilvm::CallError::Kind::kNotFound)) return false;
  if (!result) IlvmHost::log_exception(type_ + "." + std::string(method) + " on \"" + name() + "\"", result.error());
  return true;
}

}  // namespace Coldfix
