// The host API's reference assembly against the binding table, as the build checks it.
#include <gtest/gtest.h>

#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/ilvm_host.h"
#include "shell/hotfix_host/reference_assembly.h"
#include "tests/tools/test_support.h"

namespace Coldfix {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& path) {
  const std::string text = tools::test::read_file(path);
  return {text.begin(), text.end()};
}

TEST(BindingTable, EveryDeclaredMemberOfTheHostApiIsBound) {
  const ReferenceAssembly api = read_reference_assembly(bytes_of(HOSTAPI_DLL));
  ASSERT_TRUE(api.error.empty()) << api.error;
  EXPECT_GT(api.members.size(), 50u);
  EXPECT_EQ(missing_bindings(api), std::vector<std::string>{});
}

TEST(BindingTable, AMemberWithoutBindingIsNamed) {
  const ReferenceAssembly api = read_reference_assembly(bytes_of(HOSTAPI_EXTRA_DLL));
  ASSERT_TRUE(api.error.empty()) << api.error;
  EXPECT_EQ(
      missing_bindings(api),
      (std::vector<std::string>{"type Engine.Extra has no binding",
                                "static method Engine.Extra.Missing(System.String) -> System.Int32 has no binding"}));
}

// What the interpreter cannot carry yet: a library type it does not have. A module calling
// one gets MissingMethodException.
TEST(BindingTable, TheInterpreterBindsEveryMemberItsLibraryCanName) {
  auto host = IlvmHost::create();
  host->register_members();
  EXPECT_EQ(host->unbound(), (std::vector<std::string>{"Json.JsonMapper.ToObject(System.IO.TextReader)"}));
}

TEST(BindingTable, UnreadableBytesAreAnError) { EXPECT_FALSE(read_reference_assembly({1, 2, 3}).error.empty()); }

}  // namespace
}  // namespace Coldfix
