// hostapi-check — compares the host API's reference assembly with the C++ binding table.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "shell/hotfix_host/reference_assembly.h"

namespace {

constexpr const char* kUsage =
    "usage: hostapi-check [--list] [--stamp FILE] REFERENCE.dll\n"
    "\n"
    "Reads the host API's reference assembly with the interpreter's metadata reader and\n"
    "fails (exit 1) when a declared type or member has no entry in the host's binding\n"
    "table, or one that states it differently; a game module can then never reach an\n"
    "unbound host member.\n"
    "\n"
    "  --list        print every declared type and member as the table spells them\n"
    "  --stamp FILE  write FILE when the check passes (for the build)\n"
    "  --help        show this text\n";

// The names repeat the enumerators' spelling because --list prints them as source text. The switch
// has no default, and a value outside the enumerators gives an empty string.
const char* kind_name(Coldfix::HostMemberKind kind) {
  switch (kind) {
    case Coldfix::HostMemberKind::instance_method:
      return "instance_method";
    case Coldfix::HostMemberKind::static_method:
      return "static_method";
    case Coldfix::HostMemberKind::instance_field:
      return "instance_field";
    case Coldfix::HostMemberKind::static_field:
      return "static_field";
  }
  return "";
}

}  // namespace

// Returns 0 for a pass or --help, 1 for declarations without a matching binding, and 2 for bad
// arguments or unreadable input, so a build can tell a mismatch from a check that never ran.
int main(int argc, char** argv) {
  bool list = false;
  std::string stamp;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--list") {
      list = true;
    } else if (arg == "--stamp" && i + 1 < argc) {
      // The extra increment consumes the file name, which would otherwise be read as the assembly
      // path on the next turn.
      stamp = argv[++i];
    } else if (!arg.starts_with("--") && path.empty()) {
      path = arg;
    } else {
      // A trailing --stamp without a file name ends up here, and so does a second path.
      std::fprintf(stderr, "hostapi-check: unknown or incomplete option \"%s\" (see --help)\n", argv[i]);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Binary mode keeps line-ending translation from altering the assembly's bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "hostapi-check: cannot read %s\n", path.c_str());
    return 2;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Coldfix::ReferenceAssembly assembly = Coldfix::read_reference_assembly(std::move(bytes));
  // The reader reports failure through this string; empty means the assembly was read.
  if (!assembly.error.empty()) {
    std::fprintf(stderr, "hostapi-check: %s is not a readable assembly: %s\n", path.c_str(), assembly.error.c_str());
    return 2;
  }
  // Listing comes before the comparison, so the declarations are printed even when the check then
  // fails.
  if (list) {
    for (const auto& type : assembly.types)
      std::printf("type %s base \"%s\" layout \"%s\"\n", type.full_name.c_str(), type.base.c_str(),
                  type.layout.c_str());
    // Each row is printed as a brace initialiser, with a trailing remark on members that have an
    // IL body.
    for (const auto& member : assembly.members)
      std::printf("{\"%s\", \"%s\", \"%s\", \"%s\", HostMemberKind::%s},%s\n", member.type.c_str(), member.name.c_str(),
                  member.params.c_str(), member.result.c_str(), kind_name(member.kind),
                  member.has_body ? "  // IL body" : "");
  }
  const std::vector<std::string> missing = Coldfix::missing_bindings(assembly);
  // Every mismatch is printed before the exit, so one run shows the full list.
  for (const std::string& line : missing) std::fprintf(stderr, "hostapi-check: %s\n", line.c_str());
  if (!missing.empty()) {
    std::fprintf(stderr, "hostapi-check: %zu declarations of %s have no matching binding\n", missing.size(),
                 path.c_str());
    return 1;
  }
  // Reached only when nothing is missing. The temporary stream closes at the end of this
  // statement.
  if (!stamp.empty()) std::ofstream(stamp) << "ok\n";
  std::printf("hostapi-check: %zu types and %zu members of %s are bound\n", assembly.types.size(),
              assembly.members.size(), path.c_str());
  return 0;
}
