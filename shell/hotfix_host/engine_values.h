#pragma once
// Engine values that are no engine::Object, as a game module meets them: an asynchronous
// operation (engine::OperationHandle and its kinds) and a skeletal track entry. A module
// object stands for one while the host's IlvmHost keeps its entry (see handle_for there).
//
//   ValueFamily      which engine class a value is (the C++ type its pointer has)
//   EngineValue      a shared value with its family, its managed type and who keeps it
//   engine_value     the EngineValue of an operation or a track entry (empty for null)
//   value_tag        tags of engine values: generation 0, which names no engine object
//
// Who keeps the value: an operation is kept by the module object too, as long as the module
// holds it (a finished load still answers isDone and its result); a track entry is the
// player's alone, so an entry the player let go reads as gone.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/anim/skeleton_player.h"
#include "engine/io/operation_handle.h"

namespace Coldfix {

enum class ValueFamily { operation, track_entry };

struct EngineValue {
  std::shared_ptr<void> value;  // points at the family's class; null for none
  ValueFamily family = ValueFamily::operation;
  std::string_view managed_type;  // "Engine.ResourceRequest"
  bool module_keeps = false;      // the module object keeps the value alive
};

EngineValue engine_value(const std::shared_ptr<engine::OperationHandle>& operation);
EngineValue engine_value(const std::shared_ptr<engine::TrackEntry>& entry);

template <class T>
struct ValueFamilyOf;
template <>
struct ValueFamilyOf<engine::OperationHandle> {
  static constexpr ValueFamily kFamily = ValueFamily::operation;
};
template <>
struct ValueFamilyOf<engine::TrackEntry> {
  static constexpr ValueFamily kFamily = ValueFamily::track_entry;
};

// The index half of a tag carries the serial; generation 0 never resolves to an object.
constexpr std::uint64_t value_tag(std::uint32_t serial) { return static_cast<std::uint64_t>(serial) << 32; }
constexpr bool is_value_tag(std::uint64_t tag) { return tag != 0 && static_cast<std::uint32_t>(tag) == 0; }

}  // namespace Coldfix
