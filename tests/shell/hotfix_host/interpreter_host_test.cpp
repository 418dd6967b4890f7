// The interpreter host: reading and loading hotfix.dll, the entry call and the call-ins.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/hotfix_host/il_runtime_enterpoint.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

using test::HostRun;
using test::module_bytes;

// The lines the host wrote after the selector's two banners.
std::vector<std::string> host_lines(const HostRun& run) {
  // Without a path line the result is empty, so callers check the size or the start's result
  // before they index into it.
  std::vector<std::string> lines = run.lines();
  auto first =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("info: hotfixptah="); });
  return {first, lines.end()};
}

// "info: " is six characters, and the size check demands at least one more, since an empty message
// would otherwise pass as a number. "info: 0.031" and "info: 1.2E-05" both match; "info: run 5"
// does not.
bool is_elapsed_line(const std::string& line) {
  return line.size() > 6 && line.starts_with("info: ") &&
         line.find_first_not_of("0123456789.E-", 6) == std::string::npos;
}

TEST(InterpreterHost, RunGetsTheHostObjectAndTheServerTime) {
  HostRun run;
  run.install(module_bytes("contract.dll"));
  // Set before start() because the module's Run logs the value on entry. The fraction .25 is exact
  // in binary, so the expected text needs no rounding.
  VersionUpdater::serverTimeSpanSeconds = 1767000000.25;
  ILRuntimeEnterpoint* host = run.start();
  ASSERT_NE(host, nullptr);
  const auto lines = host_lines(run);
  // The path line, the module's line and the elapsed time; the last is taken from the back, so
  // further lines in between would not break the test.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info: hotfixptah=file://" + run.persistent().string() + "/hotfix.dll");
  EXPECT_TRUE(lines[1].starts_with("info: run MainGameObject 1767000000.25\n  at Hotfix.UnityEnterPoint.Run"))
      << lines[1];
  EXPECT_TRUE(is_elapsed_line(lines.back())) << lines.back();
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
}

// What a damaged or missing module ends in: the read error when there is one, the load
// failure line, then the entry call finds nothing and the elapsed-time line follows.
TEST(InterpreterHost, MissingOrDamagedModulesEndInTheLoadFailureLine) {
  const std::string good = module_bytes("contract.dll");
  struct Case {
    const char* what;
    bool install;
    std::string bytes;
    bool read_error;
  };
  // Only the absent file fails at reading. An empty file is read without error as zero bytes and
  // fails at loading, like the damaged ones.
  const std::vector<Case> cases = {
      {"no file", false, "", true},
      {"empty", true, "", false},
      {"garbage", true, std::string(4096, '\x5a'), false},
      {"truncated", true, good.substr(0, good.size() / 2), false},
      {"header only", true, good.substr(0, 300), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun run;
    if (c.install) run.install(c.bytes);
    ASSERT_NE(run.start(), nullptr);
    const auto lines = host_lines(run);
    ASSERT_GE(lines.size(), 3u);
    size_t at = 1;
    if (c.read_error) {
      EXPECT_TRUE(lines[at].starts_with("error: ")) << lines[at];
      ++at;
    }
    EXPECT_EQ(lines[at], "error: " + std::string(ILRuntimeEnterpoint::kLoadFailure));
    EXPECT_TRUE(is_elapsed_line(lines.back())) << lines.back();
    // The exact count also shows that the entry call into a module that did not load adds no error
    // of its own.
    EXPECT_EQ(run.log().count(engine::LogLevel::error), c.read_error ? 2u : 1u);
    run.step(3);  // the frame loop goes on
  }
}

TEST(InterpreterHost, RunWithAnotherParameterCountIsNotCalled) {
  HostRun run;
  run.install(module_bytes("three_args.dll"));
  run.start();
  EXPECT_FALSE(run.log().contains(engine::LogLevel::info, "three-argument run"));
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
  // Skipping the entry call does not cut the loading routine short: its elapsed-time line is still
  // the last one.
  EXPECT_TRUE(is_elapsed_line(run.lines().back()));
}

TEST(InterpreterHost, RunThatRaisesIsLoggedWithItsStackAndTheFramesGoOn) {
  HostRun run;
  run.install(module_bytes("throws_in_run.dll"));
  run.start();
  const auto lines = host_lines(run);
  // Just the path line and the exception: unlike a failed load, a Run that raises leaves no
  // elapsed-time line. Both Deeper and Run must appear in that one line, so the stack covers the
  // inner frame and its caller.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("System.InvalidOperationException: no map data"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("Hotfix.UnityEnterPoint.Deeper"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("Hotfix.UnityEnterPoint.Run"), std::string::npos) << lines[1];
  run.step(5);
}

TEST(InterpreterHost, CallInsReachModuleStaticsByNameOnlyOnceLoaded) {
  HostRun run;
  // Made before a module is installed or loaded. Last is still empty after the start, so the call
  // was neither delivered nor kept for later.
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "OnPayMsg", "early");
  run.install(module_bytes("contract.dll"));
  run.start();
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "Last"), "");  // the early call reached nothing
  // Cleared so that the empty-log check further down speaks only for the call-ins made from here
  // on.
  run.log().clear();

  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "OnPayMsg", "{\"sku\":\"gems\"}");
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "Last"), "pay {\"sku\":\"gems\"}");
  ILRuntimeEnterpoint::CallILMethod_P2("Hotfix.SDKCalls", "Two", "a", "b");
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "Last"), "a+b");
  ILRuntimeEnterpoint::CallILMethod_P3("Hotfix.SDKCalls", "Three", "a", "b", "c");
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "Last"), "a+b+c");
  // Missing types, methods and argument counts: silently nothing.
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.Nowhere", "OnPayMsg", "x");
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "Nothing", "x");
  // OnPayMsg exists but takes one argument, so this call misses by its count alone. Last keeping
  // "a+b+c" shows that none of the three calls ran a method that writes it.
  ILRuntimeEnterpoint::CallILMethod_P2("Hotfix.SDKCalls", "OnPayMsg", "x", "y");
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "Last"), "a+b+c");
  EXPECT_TRUE(run.lines().empty());
  // A text for an int parameter is the interpreter's argument error, reported by the call-in.
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "Number", "5");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "Hotfix.SDKCalls.Number"));
}

TEST(InterpreterHost, TheSdksSampleModuleRuns) {
  HostRun run;
  run.install(tools::test::read_file(SDK_SAMPLE_MODULE));
  run.start();
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "sample module running on MainGameObject"));
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
}

TEST(InterpreterHost, DemoModuleStartsItsBoardAndAnswersTheSdkResults) {
  HostRun run;
  run.install(tools::test::read_file(DEMO_MODULE));
  // The map goes in before start() because the demo module opens the bundle from its entry call.
  run.install_demo_map();
  run.start();
  run.step(30, 0.05);  // 1.5 s: the board's routine ticks at least twice
  // Counted before the call-ins below, so an error here comes from the start or the thirty frames.
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
  for (const char* line : {"board created", "board found again: True", "units by power: scout < archer < knight",
                           "player Ada level 7 titles 2", "board first frame", "routine tick 2"})
    EXPECT_TRUE(run.log().contains(engine::LogLevel::info, line)) << line;
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "OnAdShow", "opened");
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "OnAdClose", "succ");
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.SDKCalls", "OnPayMsg", "paid");
  // LastMessage holds the payment text after all three calls; the two advert results are checked
  // through the log instead.
  EXPECT_EQ(run.module_text("Hotfix.SDKCalls", "LastMessage"), "pay paid");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "ad shown: opened"));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "ad closed: succ"));
}

}  // namespace
}  // namespace Coldfix
