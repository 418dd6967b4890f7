// The reflection host on mono, and the same module under both hosts. Mono starts once per
// process, so each test here is one scenario from a fresh process (ctest runs them apart).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/skeleton_player.h"
#include "engine/io/resources.h"

#include "shell/boot/app_config.h"
#include "shell/hotfix_host/mono_runtime.h"
#include "shell/hotfix_host/ref_assembly_enterpoint.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

using test::HostRun;

// Runs game modules on a live host and judges them by the log lines they leave. run_demo_module
// plays the demo module from its start to the destruction of its main object, under the host the
// flag picks, and returns its lines so that two runs can be compared. The other scenarios start
// the reflection host with or without a module and, where one is loaded, call into it through the
// static RefAssemblyEnterpoint. Installing comes before starting, because the reflection host
// reads the module as it starts.
std::vector<std::string> run_demo_module(bool reflection) {
  HostRun run;
  AppConfig::inst = std::make_shared<AppConfig>();
  run.install(tools::test::read_file(DEMO_MODULE));
  run.install_demo_map();
  if (reflection) {
    run.start_reflection();
  } else {
    run.start();
  }
  run.step(40, 0.05);  // two seconds: the routine's three ticks
  // The module's last line, "board destroyed after 40 frames", comes from this destruction. Its
  // number is the step count above, so the two must change together; the step below is not
  // counted.
  run.world().destroy(run.main());
  run.step();
  // An EXPECT, since gtest's fatal assertions only compile in functions returning void. The empty
  // check keeps back() off an empty vector.
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u) << (run.lines().empty() ? "" : run.lines().back());
  return run.module_lines();
}

TEST(ReflectionHost, TheDemoModulePrintsTheSameLinesUnderBothHosts) {
  std::vector<std::string> interpreted = run_demo_module(false);
  std::vector<std::string> reflected = run_demo_module(true);
  // Fatal, because front() and erase(begin()) below are undefined on an empty vector.
  ASSERT_FALSE(interpreted.empty());
  ASSERT_FALSE(reflected.empty());
  // The entry lines differ: only the interpreter host passes the server time.
  EXPECT_TRUE(interpreted.front().starts_with("game module started on \"MainGameObject\", server time"));
  EXPECT_EQ(reflected.front(), "game module started on \"MainGameObject\" by reflection");
  interpreted.erase(interpreted.begin());
  reflected.erase(reflected.begin());
  EXPECT_EQ(interpreted, reflected);
  EXPECT_EQ(interpreted.back(), "board destroyed after 40 frames");
  // Every member with a host side has its external call under mono.
  ASSERT_NE(MonoRuntime::current(), nullptr);
  EXPECT_EQ(MonoRuntime::current()->unbound(), std::vector<std::string>{});
}

TEST(ReflectionHost, AReadFailureGoesToTheLogAndTheOnScreenLog) {
  HostRun run;
  run.start_reflection();
  const std::string text = "DLL 出错:";
  const auto lines = run.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("error: " + text)) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" URL=file://" + run.persistent().string() + "/hotfix.dll")) << lines[0];
  // substr(7) cuts off "error: ", which is seven characters long, so both lines must carry the
  // same text.
  EXPECT_EQ(lines[1], "info: " + lines[0].substr(7));
  // The loaded assembly is static and outlives a HostRun, so this part only holds where no earlier
  // test loaded one. A call-in must then return without adding a third line.
  if (RefAssemblyEnterpoint::loaded_assembly() == nullptr) {  // a process where no module loaded yet
    RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.SDKCalls", "OnPayMsg", "x");
    EXPECT_EQ(run.lines().size(), 2u);
  }
}

TEST(ReflectionHost, CallInsMakeAFreshInstanceEachTimeAndAStoppedRoutineRunsItsFinally) {
  HostRun run;
  run.install(test::module_bytes("reflected.dll"));
  run.start_reflection();
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Counter", "Bump", "a");
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Counter", "Bump", "b");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "instance 1 got a"));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "instance 2 got b"));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "run by reflection on MainGameObject"));
  run.step(10);
  // The log accumulates, so this check before the destruction is what proves that the destruction,
  // not the ten steps, ran the finally block.
  EXPECT_FALSE(run.log().contains(engine::LogLevel::info, "loop finally ran"));
  run.world().destroy(run.main());
  run.step();
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "loop finally ran"));
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
}

TEST(ReflectionHost, OperationsAndTrackEntriesArePolledTheirCallbacksAreTheInterpreters) {
  HostRun run;
  const std::filesystem::path folder = run.persistent() / "resources";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "crate.prefab") << R"({"root": {"name": "Crate"}})";
  engine::shared_resources().set_root(folder);
  auto* player = run.world().create_object("Hero").add_component<engine::SkeletonPlayer>();
  player->skeleton =
      engine::read_skeleton_animations(R"({"animations": [{"name": "attack", "duration": 1}]})", "hero").value();
  run.install(test::module_bytes("reflected.dll"));
  run.start_reflection();
  // Load, step and Poll must stay in this order: the operation reports done=False inside Load, and
  // the step gives it a frame to finish before Poll expects done=True.
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Values", "Load", "crate");
  run.step();
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Values", "Poll", "");
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Values", "Play", "");
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.Values", "Stale", "");
  for (const char* line :
       {"load done=False", "completion callbacks are the interpreter's", "polled done=True progress=1 made Crate",
        "entry same=True animation=attack", "stale: the track entry is gone: its player has let it go"})
    EXPECT_TRUE(run.log().contains(engine::LogLevel::info, line)) << line;
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 0u);
}

}  // namespace
}  // namespace Coldfix
