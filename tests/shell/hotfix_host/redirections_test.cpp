// The interpreter host's redirections and adaptors, driven by a module compiled for the
// test: component calls, the log call, lifecycle hooks, routines, JSON and unbuilt members.
#include <gtest/gtest.h>

#include "engine/render/gui.h"
#include "engine/render/pixel_image.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

using test::HostRun;

class Redirections : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.install(test::module_bytes("contract.dll"));
    ASSERT_NE(run_.start(), nullptr);
    // Drops the lines of the start, so the counts and indexes in the tests cover only what each
    // test causes.
    run_.log().clear();
  }
  HostRun run_;
};

TEST_F(Redirections, AddedModuleComponentIsFoundAgainFirstInOrderWithItsCreationHookInsideTheAdd) {
  EXPECT_EQ(run_.check("AddAndFind"), "inside=True same=True second=False");
}

TEST_F(Redirections, GetComponentMatchesTheModuleTypeExactly) {
  EXPECT_EQ(run_.check("BaseDoesNotFindDerived"), "base=True derived=True missing=True");
}

TEST_F(Redirections, HostTypesGoStraightToTheEngine) { EXPECT_EQ(run_.check("HostTypes"), "transform=True hub=True"); }

TEST_F(Redirections, NullLogMessageGivesALineStartingWithTheStackText) {
  run_.check("LogNull");
  const auto lines = run_.lines();
  ASSERT_EQ(lines.size(), 1u);
  // The null message becomes an empty text, so the line break before the stack follows the level
  // directly.
  EXPECT_TRUE(lines[0].starts_with("info: \n  at Hotfix.Checks.LogNull")) << lines[0];
}

TEST_F(Redirections, LifecycleHooksAreForwardedAndAHookThatRaisesDoesNotStopTheFrame) {
  run_.check("AddFaulty");
  run_.step(4);
  // The faulty hook raised on one of the four frames, yet its count reached 4, so it is still
  // called after raising. The -1 stands for a part this test did not start, here the waiting
  // routine.
  EXPECT_EQ(run_.check("Frames"), "counter=4 faulty=4 ticks=-1");
  ASSERT_EQ(run_.log().count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::error, "Hotfix.Faulty.OnFrame on \"MainGameObject\""));
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::error,
                                  "System.InvalidOperationException: frame two\n  at Hotfix.Faulty.OnFrame"));
  run_.world().destroy(run_.main());
  // The module's destruction line is looked for after one more frame.
  run_.step();
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::info, "counter destroyed"));
}

TEST_F(Redirections, ModuleRoutineWaitsOnTheVirtualClock) {
  run_.check("StartWaiter");
  // Reading the ticks steps no frame, so the clock moves only by the explicit steps. The times run
  // 0.25 s (still 1), 0.55 s (2), one frame later (3), and two more frames add a single tick (4).
  EXPECT_EQ(run_.check("Frames"), "counter=-1 faulty=-1 ticks=1");  // up to its first wait at once
  run_.step(1, 0.25);
  EXPECT_EQ(run_.check("Frames"), "counter=-1 faulty=-1 ticks=1");
  run_.step(1, 0.3);  // 0.55 s: the half-second wait is over
  EXPECT_EQ(run_.check("Frames"), "counter=-1 faulty=-1 ticks=2");
  run_.step(1, 0.01);
  EXPECT_EQ(run_.check("Frames"), "counter=-1 faulty=-1 ticks=3");
  run_.step(2, 0.01);
  EXPECT_EQ(run_.check("Frames"), "counter=-1 faulty=-1 ticks=4");
}

TEST_F(Redirections, RoutineThatRaisesIsLoggedWithItsStackAndEnds) {
  run_.check("StartFaultyRoutine");
  run_.step(3);
  // One error over three frames: a routine that raised is not resumed on the next frame.
  ASSERT_EQ(run_.log().count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(
      run_.log().contains(engine::LogLevel::error, "System.ArgumentException: routine broke\n  at Hotfix.Waiter"));
}

TEST_F(Redirections, StoppedRoutineRunsItsFinallyBlock) {
  run_.check("StartLongRoutine");
  run_.step(3);
  // No frame runs between the stop and the read of Result, so the finally block has run by the
  // time the module call returns.
  EXPECT_EQ(run_.check("StopRoutines"), "finally ran");
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0u);
}

TEST_F(Redirections, MembersWithoutAHostSideRaiseAClearError) {
  EXPECT_EQ(run_.check("Unbuilt"),
            "Coldfix.SDKInstance.OnSDKInited is declared for game modules but not built in this host yet");
}

TEST_F(Redirections, MembersTheInterpreterCannotBindRaiseInTheModule) {
  const std::string result = run_.check("UnboundSignature");
  // Only the "System." prefix is fixed, so the test does not depend on which framework exception
  // is raised or how it is worded.
  EXPECT_TRUE(result.starts_with("System.")) << result;
  EXPECT_NE(result, "no error");
}

TEST_F(Redirections, JsonMapsOntoModuleRecordsByFieldName) {
  struct Case {
    const char* json;
    const char* result;
  };
  // The second case leaves out most fields and adds an unknown one: the record keeps its defaults
  // and the nested extra is ignored. 4294967296 is 2^32, which would wrap to 0 if cut to 32 bits,
  // so the mapper has to check the range before it stores the value.
  const Case cases[] = {
      {R"({"name":"Ada","level":7,"speed":1.5,"active":true,"scores":[3,4,5],"inner":{"name":"Bo"},"place":{"x":2,"z":-1}})",
       "Ada/7/1.5/True/3/Bo/2,-1"},
      {R"({"level":2,"unknown":{"deep":[1]}})", "/2/0/False/-/-/0,0"},  // unnamed fields keep their values
      {R"({"level":"seven"})", "error: JSON onto Hotfix.Record: a number was expected for System.Int32 (field level)"},
      {R"({"level":4294967296})",
       "error: JSON onto Hotfix.Record: the number 4294967296 does not fit System.Int32 (field level)"},
      {R"({"name":)", "error: JSON onto Hotfix.Record: the text is not JSON"},
      {R"([1,2])", "error: JSON onto Hotfix.Record: an object was expected for Hotfix.Record"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_.check("MapJson", c.json), c.result) << c.json;
  // Two hundred openings, an empty object and two hundred closings make well-formed JSON, so the
  // depth limit is what fails here and not the syntax.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += R"({"inner":)";
  deep += "{}" + std::string(200, '}');
  EXPECT_EQ(run_.check("MapJson", deep),
            "error: JSON onto Hotfix.Record: the JSON is nested deeper than 64 (field inner)");
}

TEST_F(Redirections, JsonReaderCarriesItsTextToTheMapper) {
  EXPECT_EQ(run_.check("MapJsonReader", R"({"name":"Cy","level":9})"), "Cy/9");
}

TEST_F(Redirections, RecordsTurnBackIntoJson) {
  // Compared as one text, which fixes the key order (alphabetical), the explicit null for an unset
  // record, and the form of numbers: 3 for an integer, 0.0 for a fractional field.
  EXPECT_EQ(
      run_.check("JsonBack"),
      R"({"active":false,"inner":null,"level":3,"name":"Ada","place":{"x":0.0,"y":0.0,"z":0.0},"scores":[1,2],"speed":0.0})");
}

TEST_F(Redirections, LabelsOfAnySizeFromAModuleAreDrawnWithoutFault) {
  run_.check("HostileLabels");
  engine::PixelImage frame(64, 64);
  // This fixture's App has no renderer attached, so the labels are drawn by hand into a small
  // image. The test passes when drawing returns and no error was logged.
  engine::Gui::draw(frame);
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0u);
}

}  // namespace
}  // namespace Coldfix
