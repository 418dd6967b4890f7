/*
 * Runs whole compiled programs in a fresh domain and compares their captured output with a stored
 * .expected file. The parameter pairs a program name with a dispatch form, so both forms are held
 * to the same text. A program must load, finish without an exception and return exit code 0 before
 * its output counts as right.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/vm.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each program prints what the reference runtime printed for it, with both
// dispatch forms of the loop.
class Programs : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(Programs, PrintWhatTheReferenceRuntimePrints) {
  const auto [name, switch_dispatch] = GetParam();
  auto domain = Domain::create();
  // Chosen before the load and the run, so no program code executes under the other form.
  domain->vm().use_switch_dispatch = switch_dispatch;
  std::string out;
  domain->set_output([&out](std::string_view s) { out += s; });
  LoadStatus loaded = domain->load(fixture_bytes(std::string("programs/") + name + ".exe"));
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  // Starts at -1 so that the later check for 0 also shows that the run stored an exit code.
  int exit_code = -1;
  CallResult r = domain->run_entry_point({}, exit_code);
  ASSERT_TRUE(r.ok()) << r.error().exception_type << ": " << r.error().message << "\n" << r.error().stack_text;
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(out, read_text(std::string(ILVM_PROGRAM_SOURCES) + "/" + name + ".expected"));
}

// Ten programs times two dispatch forms make 20 tests, with names such as "conversions_Switch".
INSTANTIATE_TEST_SUITE_P(Runtime, Programs,
                         ::testing::Combine(::testing::Values("statics_and_values", "dispatch_and_handlers",
                                                              "keys_and_generics", "queues_and_sets", "conversions",
                                                              "game_style", "seeded_random", "untyped_enumeration",
                                                              "call_caches", "deep_calls"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& p) {
                           return std::string(std::get<0>(p.param)) +
                                  (std::get<1>(p.param) ? "_Switch" : "_ComputedGoto");
                         });

}  // namespace
}  // namespace ilvm
