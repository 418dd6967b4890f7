/*
 * Keeps one program-wide table of named factories, which registration fills and lookups search by
 * name to make a new behaviour per call.
 */
#include "engine/anim/state_behaviour.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

std::vector<std::pair<std::string, StateBehaviourFactory>>& factories() {
  // Built on first use, so registration during static initialisation finds it ready.
  static std::vector<std::pair<std::string, StateBehaviourFactory>> table;
  return table;
}

}  // namespace

void StateBehaviour::on_state_enter(Animator&, const StateProgress&, int) {}
void StateBehaviour::on_state_update(Animator&, const StateProgress&, int) {}
void StateBehaviour::on_state_exit(Animator&, const StateProgress&, int) {}

void register_state_behaviour(std::string name, StateBehaviourFactory make) {
  for (auto& [known, factory] : factories())
    if (known == name) {
      // Replacing in place keeps names unique, so the first match in the lookups is the latest
      // registration.
      factory = std::move(make);
      return;
    }
  factories().emplace_back(std::move(name), std::move(make));
}

bool has_state_behaviour(std::string_view name) {
  for (const auto& entry : factories())
    if (entry.first == name) return true;
  return false;
}

std::unique_ptr<StateBehaviour> make_state_behaviour(std::string_view name) {
  for (const auto& [known, factory] : factories())
    if (known == name) return factory();
  return nullptr;
}

}  // namespace engine
