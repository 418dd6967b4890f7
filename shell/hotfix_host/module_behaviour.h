#pragma once
// The component adaptor: the engine component standing for a module class that derives
// from Engine.Behaviour. It carries the module object and forwards every lifecycle event
// to the module method of that name (OnCreate, OnFirstFrame, OnEnable, OnFrame,
// OnPhysicsStep, OnDestroy, OnAppPause(bool), OnAppQuit, OnGui, DoInvoke), each looked
// up once by name and parameter count. A module exception is logged with its stack text
// and the frame goes on. Physics contacts reach the module once the engine reports them.
//
//   attach        links the module object (the creation hook then runs once more)
//   module_handle / module_type   the module object and its type's full name

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "ilvm/runtime/domain.h"

namespace Coldfix {

class IlvmHost;

class ModuleBehaviour : public engine::Component {
public:
    ~ModuleBehaviour() override;

    // Takes over `handle` (held), tags the module object with this adaptor, then runs
    // the creation hook: the module's OnCreate, looked up now.
    void attach(std::shared_ptr<IlvmHost> host, std::uint32_t handle);
    std::uint32_t module_handle() const { return handle_; }
    const std::string& module_type() const { return type_; }

    engine::CallStatus call_method(std::string_view name, const engine::MessageValue& argument) override;

protected:
    void on_create() override;
    void on_enable() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_physics_step() override;
    void on_gui() override;
    void on_destroy() override;
    void on_app_pause(bool paused) override;
    void on_app_quit() override;

private:
    // False when the module class has no such method.
    bool forward(std::string_view method, const std::vector<ilvm::Value>& args = {});

    std::shared_ptr<IlvmHost> host_;
    std::uint32_t handle_ = 0;
    std::string type_;
    std::optional<ilvm::Adaptor> adaptor_;
};

}  // namespace Coldfix
