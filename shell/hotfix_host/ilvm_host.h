#pragma once
// The host API bound on one interpreter domain: the binding table's types and members,
// the interpreter host's redirections, and one managed object per engine object.
//
//   IlvmHost::create        a domain with the host API's types declared (before any load)
//   redirect                a member's body replaced by the host (the first one wins)
//   redirect_field          a field's two accessors, likewise
//   register_members        every table member not redirected (the fast-call bindings)
//   unbound                 members this interpreter cannot carry, with why
//   handle_for / object_of  engine object <-> managed object
//   hold_value / value_of   engine value (an operation, a track entry) <-> managed object
//   text_form               an argument's text form
//   text_pairs              a dictionary argument's entries as texts, in insertion order
//   log_exception           a module exception as an error line with its stack text
//
// Engine objects cross as host objects whose tag is their engine id; a module component
// crosses as its module object, whose tag is its adaptor's engine id. Engine values that
// are no engine::Object cross as host objects whose tag is a serial of this host
// (engine_values.h), never reused, so a stale one names nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "ilvm/runtime/domain.h"
#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/engine_values.h"

namespace Coldfix {

class IlvmHost {
 public:
  static std::shared_ptr<IlvmHost> create();
  ~IlvmHost();
  IlvmHost(const IlvmHost&) = delete;
  IlvmHost& operator=(const IlvmHost&) = delete;

  ilvm::Domain& domain() { return *domain_; }

  // ---- Registration ----
  // Replaces the body of a table member, or declares it with this body when the table
  // has not been registered yet. False when an earlier redirection holds it or the
  // interpreter cannot carry its signature.
  bool redirect(std::string_view type, std::string_view name, std::string_view params, ilvm::HostMethod body);
  // The same for a table field, with both accessors; only before the table is registered.
  bool redirect_field(std::string_view type, std::string_view name, ilvm::HostMethod getter, ilvm::HostMethod setter);
  // Registers every table member that no redirection declared.
  void register_members();
  const std::vector<std::string>& unbound() const { return unbound_; }

  // ---- Objects ----
  // The managed object standing for an engine object, held by the host (0 for null).
  std::uint32_t handle_for(engine::Object* object);
  static engine::Object* object_of(std::uint64_t tag);
  static std::uint64_t tag_of(const engine::Object& object);

  // The managed object standing for an engine value, as a new handle the caller releases
  // (0 for none): the same object while the value lives and the module holds the object.
  // The host holds the object weakly, and the value itself only when module_keeps says so.
  std::uint32_t hold_value(const EngineValue& value);
  // The value a tag stands for while it lives; null for another family or once it is gone.
  std::shared_ptr<void> value_of(std::uint64_t tag, ValueFamily family) const;
  template <class T>
  std::shared_ptr<T> value_of(std::uint64_t tag) const {
    return std::static_pointer_cast<T>(value_of(tag, ValueFamilyOf<T>::kFamily));
  }
  // Engine values the host has an entry for (entries go once neither side holds them).
  std::size_t value_entries() const { return values_.size(); }

  // The text form of any argument: strings, boxed values, else the type's name.
  std::string text_form(ilvm::CallContext& call, std::size_t index);
  // A Dictionary<string, T> argument's keys and the text forms of their values, in the
  // dictionary's order; empty for null or anything that is no such dictionary.
  std::vector<std::pair<std::string, std::string>> text_pairs(ilvm::CallContext& call, std::size_t index);

  // "<where>: <type>: <message>\n<stack>", an error line.
  static void log_exception(std::string_view where, const ilvm::CallError& error);

 private:
  IlvmHost();
  std::string value_text(const ilvm::Value& value, std::string_view type_name);
  void declare_types();
  bool declare_member(const HostMemberBinding& member, ilvm::HostMethod body, ilvm::HostMethod setter = {});
  void sweep_objects();

  // The domain's weak handles, as the value table reads them.
  class DomainWeakRefs final : public EngineValueTable::WeakRefs {
   public:
    explicit DomainWeakRefs(ilvm::Domain& domain) : domain_(domain) {}
    bool alive(std::uint32_t weak) const override;
    void release(std::uint32_t weak) override { domain_.release_weak(weak); }

   private:
    ilvm::Domain& domain_;
  };

  std::unique_ptr<ilvm::Domain> domain_;
  std::vector<std::string> declared_;  // "type.name(params)" already registered
  std::vector<std::string> unbound_;
  std::unordered_map<std::uint64_t, std::uint32_t> objects_;  // engine tag -> handle
  std::size_t sweep_at_ = 64;
  DomainWeakRefs weak_refs_{*domain_};
  EngineValueTable values_{weak_refs_};
  std::size_t swept_at_collection_ = 0;  // the domain's collection count at the last sweep
};

}  // namespace Coldfix
