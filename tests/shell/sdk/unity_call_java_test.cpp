// The package install bridge, read back from the Java bridge stand-in.
#include <gtest/gtest.h>

#include "engine/device/java_bridge.h"
#include "shell/sdk/unity_call_java.h"

namespace Coldfix {
namespace {

TEST(PlatformBridge, InstallAppPassesTheActivityAndThePathUnchanged) {
  engine::java_bridge().reset();
  UnityCallJava::DoInstallApp("/data/game_12.apk");
  const auto& calls = engine::java_bridge().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, engine::JavaCall::What::kGetStatic);
  EXPECT_EQ(calls[0].member, engine::kJavaCurrentActivity);
  EXPECT_EQ(calls[1].what, engine::JavaCall::What::kNewObject);
  EXPECT_EQ(calls[1].class_name, "com.quillmarch.strategy.UnityCallJava");
  EXPECT_EQ(calls[2].member, "InstallApp");
  ASSERT_EQ(calls[2].args.size(), 2u);
  EXPECT_EQ(engine::to_string(engine::kind_of(calls[2].args[0])), "Object");
  EXPECT_EQ(engine::to_string(engine::kind_of(calls[2].args[1])), "String");
  EXPECT_EQ(std::get<std::string>(calls[2].args[1]), "/data/game_12.apk");
}

}  // namespace
}  // namespace Coldfix
