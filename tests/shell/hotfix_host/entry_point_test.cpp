// Entry-point selection: the selector, the hub's ready report and the development guard.
#include <gtest/gtest.h>

#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/sdk/sdk_instance.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

using test::HostRun;

TEST(EntryPointSelection, HubAndHostComeInTheSelectorsFrameAndTheSelectorIsGoneAfterIt) {
  HostRun run;
  // Starts from a rate other than 30, so that the 30 checked below can only have been set during
  // the step.
  run.world().time().set_target_frame_rate(60);
  run.main().add_component<EnterpointSelecter>();
  run.step();
  EXPECT_EQ(run.world().time().target_frame_rate(), 30);
  EXPECT_NE(run.main().get_component<SDKInstance>(), nullptr);
  EXPECT_NE(run.main().get_component<ILRuntimeEnterpoint>(), nullptr);
  const auto lines = run.lines();
  // ASSERT guards the two index accesses that follow.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "info: =========================更新完成，初始化SDK=========================");
  EXPECT_EQ(lines[1], "info: =========================SDK初始化完成，进入游戏=========================");
  EXPECT_EQ(run.main().get_component<EnterpointSelecter>(), nullptr);  // destroyed at the end of its frame
  // One more frame shows that hub and host do not depend on the selector that created them.
  run.step();
  EXPECT_NE(run.main().get_component<SDKInstance>(), nullptr);
  EXPECT_NE(run.main().get_component<ILRuntimeEnterpoint>(), nullptr);
}

TEST(EntryPointSelection, AnyReadyStateStartsTheHost) {
  HostRun run;
  auto* selecter = run.main().add_component<EnterpointSelecter>();
  // Called directly and without a step: the host must be added inside the call, even for a
  // negative state.
  selecter->OnSDKInited(-7);
  EXPECT_NE(run.main().get_component<ILRuntimeEnterpoint>(), nullptr);
}

TEST(EntryPointSelection, HubWithoutReadyCallbackLogsOnceAndRaisesNothing) {
  HostRun run;
  // A static member, so a callback set by an earlier test in the same process could still be
  // there.
  SDKInstance::OnSDKInited = nullptr;
  run.main().add_component<SDKInstance>();
  // No step is needed; the hub reports while it is being added.
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "OnSDKInited == null " + std::string(38, '!')));
}

TEST(EntryPointSelection, DevelopmentGuardReportsAndRemovesItself) {
  HostRun run;
  run.main().add_component<DevelopEnterpoint>();
  run.step();
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "当前为开发场景，但是环境为：HOTVM"));
  EXPECT_EQ(run.main().get_component<DevelopEnterpoint>(), nullptr);
  // The guard only reports: it must not start the host on its own.
  EXPECT_EQ(run.main().get_component<ILRuntimeEnterpoint>(), nullptr);
}

}  // namespace
}  // namespace Coldfix
