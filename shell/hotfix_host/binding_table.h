#pragma once
// The one table of host members that a game module compiles against (the reference
// assembly built from hostapi/), with their C++ bodies. Every managed run time binds
// the same table: the interpreter registers it on its domain, and the build checks the
// reference assembly against it so that no declared member goes without a binding.
//
//   HostTypeBinding    a host class, value type or delegate type
//   HostMemberBinding  a method, constructor, property accessor or field, with its body
//   binding_types / binding_members   the table, base types before derived ones
//   find_member        one entry by type, name and parameter text
//   managed_type_of     the host type an engine object appears as
//   unbuilt_member_message  the text a member without a host side raises
//
// Type texts are full names as the metadata spells them: "System.Int32", "Engine.Vector3",
// "System.String[]", nested types "Outer/Inner", a generic method's parameter "!!0".

#include <span>
#include <string>
#include <string_view>

#include "shell/hotfix_host/host_call.h"

namespace Coldfix {

enum class HostTypeKind { class_, value_type, delegate };

struct HostTypeBinding {
  std::string_view full_name;  // "Engine.SceneObject"
  HostTypeKind kind;
  std::string_view base;    // classes: the base's full name
  std::string_view layout;  // value types: "x:System.Single,y:System.Single";
                            // delegates: "System.Void(System.Int32)"
};

enum class HostMemberKind { instance_method, static_method, instance_field, static_field };

struct HostMemberBinding {
  std::string_view type;    // declaring type's full name
  std::string_view name;    // "SetActive", "get_name", ".ctor", or a field's name
  std::string_view params;  // methods: "System.Single,System.String"; "" for none
  std::string_view result;  // methods: the result type; fields: the field's type
  HostMemberKind kind;
  HostBody body = nullptr;    // methods and field reads; null: not built in this host yet
  HostBody setter = nullptr;  // field writes (the value is argument 1 for instance fields)

  bool is_static() const { return kind == HostMemberKind::static_method || kind == HostMemberKind::static_field; }
  bool is_field() const { return kind == HostMemberKind::instance_field || kind == HostMemberKind::static_field; }
};

std::span<const HostTypeBinding> binding_types();
std::span<const HostMemberBinding> binding_members();

const HostMemberBinding* find_member(std::string_view type, std::string_view name, std::string_view params);
const HostTypeBinding* find_type(std::string_view full_name);

// The host type an engine object appears as to a module ("Engine.Transform").
std::string_view managed_type_of(const engine::Object& object);

// "Coldfix.SDKInstance.ShowAd is declared for game modules but not built in this host yet".
std::string unbuilt_member_message(const HostMemberBinding& member);

// The parts of the table, each with its bodies beside it (the engine values' parts in
// value_bindings.h).
std::span<const HostMemberBinding> engine_members();
std::span<const HostMemberBinding> bundle_members();
std::span<const HostMemberBinding> shell_members();

}  // namespace Coldfix
