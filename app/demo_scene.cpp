/*
 * Registers a scene in which one object logs its lifecycle callbacks while a routine on another
 * object steers it to a timed end. The scene's builder passes the run length to Director, whose
 * routine sends a message to its own object, destroys the spinner halfway and finally asks the
 * world to quit. Calls made by name go through Director's method table, so a renamed method needs
 * its string changed both there and at the call.
 */
#include "app/demo_scene.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace app {

std::string format_seconds(float seconds) {
  // snprintf writes at most 31 characters and the terminator, so a huge value is cut short instead
  // of overrunning the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
  return text;
}

namespace {

// Turns its object and logs each lifecycle moment once.
class Spinner : public engine::Component {
 public:
  float degrees_per_second = 90;  // about the world up axis

 protected:
  void on_create() override { engine::log_info("Spinner on \"" + name() + "\": created"); }
  void on_enable() override { engine::log_info("Spinner: enabled"); }
  void on_first_frame() override { engine::log_info("Spinner: first frame"); }
  void on_frame() override {
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per
    // second over a 1/60 s frame is 1.5 degrees.
    const float degrees = degrees_per_second * world().time().delta_time();
    transform().rotate(engine::Vector3::up(), degrees, engine::Space::world);
  }
  void on_physics_step() override { ++physics_steps_; }
  void on_disable() override { engine::log_info("Spinner: disabled"); }
  void on_destroy() override {
    engine::log_info("Spinner: destroyed after " + std::to_string(physics_steps_) + " physics steps, facing " +
                     format_seconds(transform().euler_angles().y) + " degrees");
  }
  void on_app_quit() override { engine::log_info("Spinner: app quit"); }

 private:
  int physics_steps_ = 0;
};

// Drives the demo: a routine, a delayed call by name and a message to its object.
class Director : public engine::Component {
 public:
  float run_seconds = 3;  // then the app is asked to quit

  void Announce() {
    engine::log_info("Director: delayed call \"Announce\" at " + format_seconds(world().time().time()) + " s");
  }
  void ReceiveMessage(const std::string& text) { engine::log_info("Director: message \"" + text + "\""); }

  const engine::MethodTable* method_table() const override {
    // Built on the first call and shared by every Director, so the returned pointer stays valid
    // after the call.
    static const engine::MethodTable table =
        engine::MethodTable{}.add("Announce", &Director::Announce).add("ReceiveMessage", &Director::ReceiveMessage);
    return &table;
  }

 protected:
  void on_first_frame() override {
    call_later("Announce", 1.0f);
    start_routine(flow());
  }
  void on_app_quit() override { engine::log_info("Director: app quit"); }

 private:
  // With run_seconds 3, the message goes out at about 0.5 s, the spinner goes at 1.5 s and the
  // quit follows near 3 s. Below 1 the half-second wait already passes the halfway mark, so 0.6
  // ends near 0.8 s.
  engine::Routine flow() {
    engine::log_info("Director: routine started");
    co_await engine::Seconds{0.5f};
    object().send_message("ReceiveMessage", std::string("half a second in"));
    co_await engine::WaitUntil{[this] { return world().time().time() >= run_seconds / 2; }};
    engine::log_info("Director: halfway, frame " + std::to_string(world().time().frame_count()));
    if (engine::SceneObject* spinner = world().find("Spinner")) world().destroy(*spinner);
    co_await engine::Seconds{run_seconds / 2};
    co_await engine::EndOfFrame{};
    engine::log_info("Director: done after " + format_seconds(world().time().unscaled_time()) + " s; quitting");
    world().request_quit();
  }
};

}  // namespace

void register_demo_scene(engine::World& world, float seconds) {
  // The length is captured by value because the builder can run after this function has returned.
  world.register_scene("demo", [seconds](engine::World& w) {
    engine::SceneObject& spinner = w.create_object("Spinner");
    spinner.add_component<Spinner>();
    w.create_object("Child", &spinner.transform()).transform().set_local_position({0, 0, 1});
    // Setting the length after the component is added is early enough, since it is first read in
    // the routine that starts on the first frame.
    w.create_object("Director").add_component<Director>()->run_seconds = seconds;
  });
}

}  // namespace app
