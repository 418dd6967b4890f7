#include "shell/hotfix_host/engine_values.h"

#include <algorithm>
#include <vector>

#include "engine/io/resource_request.h"

namespace Coldfix {

EngineValue engine_value(const std::shared_ptr<engine::OperationHandle>& operation) {
  if (!operation) return {};
  const bool load = dynamic_cast<const engine::ResourceRequest*>(operation.get()) != nullptr;
  return {operation, ValueFamily::operation, load ? "Engine.ResourceRequest" : "Engine.OperationHandle", true};
}

EngineValue engine_value(const std::shared_ptr<engine::TrackEntry>& entry) {
  if (!entry) return {};
  return {entry, ValueFamily::track_entry, "Engine.TrackEntry", false};
}

EngineValueTable::~EngineValueTable() {
  for (const auto& [tag, entry] : entries_) refs_.release(entry.weak);
}

EngineValueTable::Found EngineValueTable::find_or_add(const EngineValue& value) {
  if (!value.value) return {};
  if (entries_.size() >= sweep_at_) sweep();
  if (auto by_address = by_address_.find(value.value.get()); by_address != by_address_.end()) {
    const std::uint64_t tag = by_address->second;
    Entry& entry = entries_.at(tag);
    if (entry.value.lock() == value.value && entry.family == value.family) {
      if (entry.weak != 0 && refs_.alive(entry.weak)) return {tag, entry.weak};
      return {tag, 0};
    }
    // Another value at a freed one's address: the old tag goes stale.
    forget(tag);
  }
  // Serials wrap only after 2^32 values; 0 would read as null.
  if (next_serial_ == 0) next_serial_ = 1;
  const std::uint64_t tag = value_tag(next_serial_++);
  entries_.emplace(tag,
                   Entry{value.value.get(), value.value, value.module_keeps ? value.value : nullptr, value.family, 0});
  by_address_[value.value.get()] = tag;
  return {tag, 0};
}

void EngineValueTable::set_object(std::uint64_t tag, std::uint32_t weak) {
  const auto found = entries_.find(tag);
  if (found == entries_.end()) {
    refs_.release(weak);
    return;
  }
  refs_.release(found->second.weak);
  found->second.weak = weak;
}

std::shared_ptr<void> EngineValueTable::value_of(std::uint64_t tag, ValueFamily family) const {
  const auto found = is_value_tag(tag) ? entries_.find(tag) : entries_.end();
  if (found == entries_.end() || found->second.family != family) return nullptr;
  return found->second.value.lock();
}

// An entry goes once its managed object was collected (dropping what it kept) or the value
// is gone: the module can no longer reach the value through it.
void EngineValueTable::sweep() {
  std::vector<std::uint64_t> done;
  for (const auto& [tag, entry] : entries_)
    if (entry.weak == 0 || !refs_.alive(entry.weak) || entry.value.expired()) done.push_back(tag);
  for (std::uint64_t tag : done) forget(tag);
  sweep_at_ = std::max<std::size_t>(64, entries_.size() * 2);
}

void EngineValueTable::forget(std::uint64_t tag) {
  const auto found = entries_.find(tag);
  if (found == entries_.end()) return;
  refs_.release(found->second.weak);
  if (auto by_address = by_address_.find(found->second.address);
      by_address != by_address_.end() && by_address->second == tag)
    by_address_.erase(by_address);
  // Dropping what it kept may free the value now, which may release module callbacks.
  const std::shared_ptr<void> kept = std::move(found->second.kept);
  entries_.erase(found);
}

}  // namespace Coldfix
