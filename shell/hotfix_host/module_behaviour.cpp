#include "shell/hotfix_host/module_behaviour.h"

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

bool ModuleBehaviour::forward(std::string_view method, const std::vector<ilvm::Value>& args) {
    if (!adaptor_) return true;  // not linked yet: the add's first creation hook
    const ilvm::CallResult result = adaptor_->call(method, args);
    if (result.status == ilvm::CallResult::Status::NotFound) return false;
    if (!result.ok()) IlvmHost::log_exception(type_ + "." + std::string(method) + " on \"" + name() + "\"", result);
    return true;
}

void ModuleBehaviour::on_create() { forward("OnCreate"); }
void ModuleBehaviour::on_enable() { forward("OnEnable"); }
void ModuleBehaviour::on_first_frame() { forward("OnFirstFrame"); }
// Without a module method the engine's base hook takes the adaptor off that phase's list.
void ModuleBehaviour::on_frame() {
    if (!forward("OnFrame")) Component::on_frame();
}
void ModuleBehaviour::on_physics_step() {
    if (!forward("OnPhysicsStep")) Component::on_physics_step();
}
void ModuleBehaviour::on_gui() {
    if (!forward("OnGui")) Component::on_gui();
}
void ModuleBehaviour::on_destroy() { forward("OnDestroy"); }
void ModuleBehaviour::on_app_pause(bool paused) { forward("OnAppPause", {ilvm::Value::of(paused)}); }
void ModuleBehaviour::on_app_quit() { forward("OnAppQuit"); }

engine::CallStatus ModuleBehaviour::call_method(std::string_view name, const engine::MessageValue& argument) {
    if (name != "DoInvoke" || !std::holds_alternative<std::monostate>(argument))
        return Component::call_method(name, argument);
    return forward("DoInvoke") ? engine::CallStatus::called : engine::CallStatus::no_method;
}

}  // namespace Coldfix
