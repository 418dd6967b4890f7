#pragma once
// Engine values that are no engine::Object, as a game module meets them: an asynchronous
// operation (engine::OperationHandle and its kinds) and a skeletal track entry.
//
//   ValueFamily      which engine class a value is (the C++ type its pointer has)
//   EngineValue      a shared value with its family, its managed type and who keeps it
//   engine_value     the EngineValue of an operation or a track entry (empty for null)
//   value_tag        tags of engine values: generation 0, which names no engine object
//   EngineValueTable a run time's entries: value <-> tag, and a weak reference to the one
//                    managed object standing for the value, made by the run time
//
// Who keeps the value: an operation is kept by the module object too, as long as the module
// holds it (a finished load still answers isDone and its result); a track entry is the
// player's alone, so an entry the player let go reads as gone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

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

// An entry lives while the value does and the managed object has not been collected; then
// its tag goes stale for good. Sweeps are lazy: when the table has doubled, or when the run
// time says its collector ran (sweep()).
class EngineValueTable {
 public:
  // The run time's weak references to its own managed objects (0 is none).
  class WeakRefs {
   public:
    virtual ~WeakRefs() = default;
    virtual bool alive(std::uint32_t weak) const = 0;
    virtual void release(std::uint32_t weak) = 0;
  };

  explicit EngineValueTable(WeakRefs& refs) : refs_(refs) {}
  ~EngineValueTable();
  EngineValueTable(const EngineValueTable&) = delete;
  EngineValueTable& operator=(const EngineValueTable&) = delete;

  struct Found {
    std::uint64_t tag = 0;
    std::uint32_t weak = 0;  // the managed object; 0 when the run time has to make one
  };
  // The entry of a live value, made when there is none (tag 0 for an empty value).
  Found find_or_add(const EngineValue& value);
  // The managed object the run time made for an entry, as its weak reference.
  void set_object(std::uint64_t tag, std::uint32_t weak);
  // The value a tag stands for while it lives; null for another family or once it is gone.
  std::shared_ptr<void> value_of(std::uint64_t tag, ValueFamily family) const;
  void sweep();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const void* address;  // the value's, for by_address_
    std::weak_ptr<void> value;
    std::shared_ptr<void> kept;  // the value, for families the module object keeps alive
    ValueFamily family;
    std::uint32_t weak;  // the managed object; 0 until made
  };
  void forget(std::uint64_t tag);

  WeakRefs& refs_;
  std::unordered_map<std::uint64_t, Entry> entries_;           // by tag
  std::unordered_map<const void*, std::uint64_t> by_address_;  // the value's address -> tag
  std::uint32_t next_serial_ = 1;
  std::size_t sweep_at_ = 64;
};

}  // namespace Coldfix
