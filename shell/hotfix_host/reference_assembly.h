#pragma once
// What a reference assembly declares, read with the interpreter's own metadata reader:
// its types and members in the table's terms, so they can be compared with the binding
// table (the build's check) and listed.
//
//   DeclaredType / DeclaredMember   one type, one member
//   read_reference_assembly         every public or protected type and member
//   missing_bindings                what the table lacks or states differently

#include <cstdint>
#include <string>
#include <vector>

#include "shell/hotfix_host/binding_table.h"

namespace Coldfix {

struct DeclaredType {
  std::string full_name;
  HostTypeKind kind = HostTypeKind::class_;
  std::string base;    // classes
  std::string layout;  // value types and delegates, as in HostTypeBinding
};

struct DeclaredMember {
  std::string type;
  std::string name;
  std::string params;
  std::string result;
  HostMemberKind kind = HostMemberKind::instance_method;
  bool has_body = false;  // an IL body (run by a run time that loads the assembly)
};

struct ReferenceAssembly {
  std::vector<DeclaredType> types;
  std::vector<DeclaredMember> members;
  std::string error;  // set when the bytes are not a readable assembly
};

ReferenceAssembly read_reference_assembly(std::vector<std::uint8_t> bytes);

// One line per declared type or member with no matching table entry.
std::vector<std::string> missing_bindings(const ReferenceAssembly& assembly);

}  // namespace Coldfix
