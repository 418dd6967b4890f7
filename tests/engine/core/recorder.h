// A component that writes every lifecycle hook it receives into a shared journal.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace engine_test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Journal* journal = nullptr;                    // where entries go
  std::string label;                             // prefix of each entry
  std::function<void(Recorder&)> once_in_frame;  // runs inside the next on_frame, once

  void note(const std::string& what) {
    if (journal != nullptr) journal->push_back(label + "." + what);
  }

 protected:
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_first_frame() override { note("first"); }
  void on_frame() override {
    note("frame");
    if (once_in_frame) {
      const auto action = std::exchange(once_in_frame, nullptr);
      action(*this);
    }
  }
  void on_physics_step() override { note("physics"); }
  void on_late_frame() override { note("late"); }
  void on_gui() override { note("gui"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void on_app_pause(bool paused) override { note(paused ? "pause" : "resume"); }
  void on_app_quit() override { note("quit"); }
  void on_became_visible() override { note("visible"); }
  void on_became_invisible() override { note("invisible"); }
};

// Adds a recorder whose fields are in place before its creation hook.
inline Recorder* add_recorder(engine::SceneObject& object, Journal& journal, std::string label) {
  static const engine::ComponentFactory factory = engine::ComponentFactory::of<Recorder>("Recorder");
  return static_cast<Recorder*>(object.add_component(factory, [&](engine::Component& c) {
    auto& r = static_cast<Recorder&>(c);
    r.journal = &journal;
    r.label = std::move(label);
  }));
}

}  // namespace engine_test
