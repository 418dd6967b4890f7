// test_types.h — component and data-asset types the engine/io tests register.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/scene_object.h"
#include "engine/core/vector.h"
#include "engine/io/asset.h"
#include "engine/io/data_asset.h"
#include "engine/io/type_registry.h"

namespace engine::testing {

// The values leave a gap, so the number stored for a name is 7 for "Store" and not its position in
// the list.
enum class Channel { kDefault = 0, kStore = 7 };

// Covers the field sorts a data asset can hold here: numbers, a flag, text, a list, an enum, a
// vector, a colour and an asset reference. Defaults such as 1, 0.5 and "untitled" make a field
// that was left unset easy to tell from one set to zero or empty.
struct Settings : DataAsset {
  int count = 1;
  float volume = 0.5f;
  bool enabled = true;
  std::string title = "untitled";
  std::vector<std::string> servers{"a", "b"};
  Channel channel = Channel::kDefault;
  Vector3 offset;
  Color tint = Color::white();
  std::shared_ptr<TextAsset> notes;
};

// Checks inherited fields together with one of its own.
struct DerivedSettings : Settings {
  std::int64_t extra = 0;
};

// Registers Settings, DerivedSettings and Channel.
inline void register_settings(TypeRegistry& types) {
  types.add_enum<Channel>("Channel", {{"Default", Channel::kDefault}, {"Store", Channel::kStore}});
  types.add_data<Settings>("Settings")
      .field("count", &Settings::count)
      .field("volume", &Settings::volume)
      .field("enabled", &Settings::enabled)
      .field("title", &Settings::title)
      .field("servers", &Settings::servers)
      .field("channel", &Settings::channel)
      .field("offset", &Settings::offset)
      .field("tint", &Settings::tint)
      .field("notes", &Settings::notes);
  // inherit makes the fields registered for Settings just above available here, so only the new
  // one is listed.
  types.add_data<DerivedSettings>("DerivedSettings").inherit<Settings>().field("extra", &DerivedSettings::extra);
}

}  // namespace engine::testing

namespace engine::testing {

// Health and Mover hold handles to each other, so one of them has to be declared ahead of its
// definition.
struct Mover;

// Remembers what its fields held when its creation hook ran.
struct Health : Component {
  int hp = 10;
  Handle<SceneObject> target;
  Handle<Mover> mover;
  Handle<Transform> anchor;
  std::vector<Handle<SceneObject>> friends;
  std::shared_ptr<TextAsset> label;

  // Starts at a value that differs from the default hp of 10, so a hook that never ran can be told
  // apart from one that saw the default.
  int hp_on_create = -1;
  bool had_target_on_create = false;

 protected:
  void on_create() override {
    hp_on_create = hp;
    had_target_on_create = static_cast<bool>(target);
  }
};

// The counters record how often each hook ran, which exposes extra enable and disable pairs that
// the final state would hide.
struct Mover : Component {
  float speed = 1;
  Handle<Health> health;

  int enables = 0;
  int disables = 0;

 protected:
  void on_enable() override { ++enables; }
  void on_disable() override { ++disables; }
};

// A component without registration, for the copy that must refuse it.
struct Unregistered : Component {};

// The hook records and counters are left out on purpose of the field lists, so a document cannot
// set them and a test can trust that the hooks did.
inline void register_components(TypeRegistry& types) {
  types.add_component<Health>("Health")
      .field("hp", &Health::hp)
      .field("target", &Health::target)
      .field("mover", &Health::mover)
      .field("anchor", &Health::anchor)
      .field("friends", &Health::friends)
      .field("label", &Health::label);
  types.add_component<Mover>("Mover").field("speed", &Mover::speed).field("health", &Mover::health);
}

}  // namespace engine::testing
