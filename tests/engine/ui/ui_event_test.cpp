/*
 * Checks how an event calls its two kinds of listener: callables added in code, and persistent
 * ones that name a method on a component. A persistent call finds its method by name in the
 * component's method table, so Target publishes one and records what reached it.
 */
#include "engine/ui/ui_event.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class Target : public Component {
 public:
  int plain = 0;
  float last = 0;
  void Ping() { ++plain; }
  void Take(float value) { last = value; }
  // The table is built once and shared by all instances; the string is the name a persistent
  // listener must use.
  const MethodTable* method_table() const override {
    static const MethodTable table = MethodTable{}.add("Ping", &Target::Ping).add("Take", &Target::Take);
    return &table;
  }
};

TEST(UiEvents, EmptyEventInvokesNothing) {
  UiEvent<> event;
  EXPECT_TRUE(event.empty());
  event.invoke();
  UiEvent<float> with_value;
  with_value.invoke(1.5f);
  EXPECT_EQ(with_value.listener_count(), 0u);
}

TEST(UiEvents, PersistentCallsRunFirstThroughTheMethodTable) {
  World world;
  auto* target = world.create_object("Target").add_component<Target>();
  std::vector<std::string> order;
  UiEvent<> click;
  // Added first on purpose: it sees plain == 1 only if the persistent call has already run.
  click.add_listener([&] { order.push_back(target->plain == 1 ? "code after persistent" : "code first"); });
  click.add_persistent_listener(*target, "Ping");
  click.invoke();
  EXPECT_EQ(target->plain, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"code after persistent"}));

  UiEvent<float> changed;
  changed.add_persistent_listener(*target, "Take");
  changed.invoke(0.75f);
  EXPECT_FLOAT_EQ(target->last, 0.75f);
}

TEST(UiEvents, ListenersCanBeRemovedAndMissingMethodsAreLogged) {
  World world;
  auto* target = world.create_object("Target").add_component<Target>();
  int calls = 0;
  UiEvent<> event;
  const ListenerId id = event.add_listener([&] { ++calls; });
  event.add_listener([&] { ++calls; });
  event.remove_listener(id);
  event.invoke();
  EXPECT_EQ(calls, 1);
  event.remove_all_listeners();
  event.invoke();
  EXPECT_EQ(calls, 1);

  auto capture = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(capture);
  // The sink is already in place, so the error is caught whether binding or invoking reports it.
  event.add_persistent_listener(*target, "Missing");
  event.invoke();
  EXPECT_TRUE(capture->contains(LogLevel::error, "Missing"));
}

}  // namespace
}  // namespace engine
