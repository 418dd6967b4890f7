// Engine values that are no engine objects, held by a module compiled for the test: an
// asynchronous load reaching the module through its OperationDone (row 10) and a skeletal
// track entry through its TrackEntryCallbacks (row 29), each as the one module object the
// module was given, and a clear error once the engine has let the value go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/skeleton_player.h"
#include "engine/io/resources.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

// Gives the module a small resource folder and drives it through named checks that return text.
// Callbacks in the module append to a text that seen() reads, with the frame number in each entry,
// so a test can tell what ran, how often and in which frame. collect() is called between steps to
// prove that objects survive, or go, for the right reason.
class EngineValues : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path folder = run_.persistent() / "resources";
    std::filesystem::create_directories(folder / "props");
    std::ofstream(folder / "props" / "crate.prefab") << R"({"root": {"name": "Crate"}})";
    std::ofstream(folder / "props" / "notes.txt") << "not a prefab";
    // The resource root lies outside run_, so each test points it at its own folder before the
    // module starts and can load anything.
    engine::shared_resources().set_root(folder);
    run_.install(test::module_bytes("values.dll"));
    ASSERT_NE(run_.start(), nullptr);
    host_ = ILRuntimeEnterpoint::current_domain();
    ASSERT_TRUE(host_);
  }
  std::string seen() { return run_.module_text("Hotfix.Checks", "seen"); }
  // Gives the frame at the moment of the call. A test that needs the frame of an event must save
  // it before stepping on.
  std::string frame() { return std::to_string(run_.world().time().frame_count()); }

  test::HostRun run_;
  std::shared_ptr<IlvmHost> host_;
};

TEST_F(EngineValues, LoadCompletesOnceWithTheSameOperationInTheFrameTheEngineFinishesIt) {
  // Even for a small file the load is not finished inside the call; the callback text stays empty
  // until the next step.
  EXPECT_EQ(run_.check("Load", "props/crate"), "done=False progress=0");
  host_->domain().collect();  // the module holds the request: its object survives
  EXPECT_EQ(seen(), "");
  run_.step();
  EXPECT_EQ(seen(), "loaded same=True frame=" + frame() + " done=True progress=1 error=none;");
  // Three more steps must add nothing. The frame count has moved on by 3, so the expected text
  // takes 3 off to name the frame of the load.
  run_.step(3);
  EXPECT_EQ(seen(), "loaded same=True frame=" + std::to_string(run_.world().time().frame_count() - 3) +
                        " done=True progress=1 error=none;")
      << "exactly once";
  const std::string late = run_.check("AddLate");
  EXPECT_TRUE(late.ends_with(";late same=True;")) << "a callback added after the finish runs inside the call: " << late;
  host_->domain().collect();
  EXPECT_EQ(run_.check("State"), "done=True progress=1") << "the module's object keeps the finished request";
  EXPECT_EQ(run_.check("Instantiate"), "made Crate");
  EXPECT_NE(run_.world().find("Crate"), nullptr);
}

TEST_F(EngineValues, FailedLoadsCompleteWithTheirErrorAndRefuseToInstantiate) {
  struct Case {
    const char* path;
    const char* refusal;
  };
  for (const Case& c :
       {Case{"props/missing", "refused: "}, Case{"props/notes", "refused: \"props/notes\" is no prefab"}}) {
    run_.check("Load", c.path);
    run_.step();
    // Position 0 means the text starts with this, so a failed load also reaches the callback with
    // the same operation object.
    EXPECT_EQ(seen().find("loaded same=True"), 0u) << c.path;
    EXPECT_EQ(run_.check("Instantiate").rfind(c.refusal, 0), 0u) << c.path << ": " << run_.check("Instantiate");
  }
  // seen() still holds the last case, props/notes, whose load succeeded although it cannot be
  // instantiated.
  EXPECT_NE(seen().find("error=none"), std::string::npos) << "a text loads; it is only no prefab";
  run_.check("Load", "props/missing");
  run_.step();
  EXPECT_NE(seen().find("error=no resource \"props/missing\""), std::string::npos) << seen();
}

TEST_F(EngineValues, ARequestTheModuleDroppedIsReleasedWithItsEntry) {
  run_.check("Load", "props/crate");
  run_.step();
  EXPECT_EQ(host_->value_entries(), 1u);
  run_.check("Drop");
  // Collecting frees the module's object, but the host's entry for it goes only at the next
  // crossing. Without that sweep the count after the second Load would be 2.
  host_->domain().collect();
  run_.check("Load", "props/crate");  // the next crossing sweeps
  EXPECT_EQ(host_->value_entries(), 1u) << "only the new request is left";
}

class TrackEntries : public EngineValues {
 protected:
  void SetUp() override {
    EngineValues::SetUp();
    auto* player = run_.world().create_object("Hero").add_component<engine::SkeletonPlayer>();
    // The durations are chosen for steps of 0.125: attack ends after exactly 4 steps, idle after
    // 8, and these sums are exact in binary floating point.
    auto skeleton = engine::read_skeleton_animations(
        R"({"animations": [{"name": "attack", "duration": 0.5}, {"name": "idle", "duration": 1}]})", "hero");
    ASSERT_TRUE(skeleton);
    player->skeleton = skeleton.value();
  }
};

TEST_F(TrackEntries, CallbacksGetTheSameEntryInStartCompleteEndOrder) {
  EXPECT_EQ(run_.check("Play"), "track=0 animation=attack current=True stored=True");
  host_->domain().collect();
  run_.step(1, 0.125);
  const std::string started = frame();
  EXPECT_EQ(seen(), "start attack frame=" + started + ";");
  // With the first step this makes 4 * 0.125 = 0.5, the full length of attack, so it completes in
  // this frame.
  run_.step(3, 0.125);  // 0.5 seconds played
  const std::string completed = frame();
  run_.step(2, 0.125);
  EXPECT_EQ(seen(), "start attack frame=" + started + ";complete attack frame=" + completed + ";")
      << "complete once; a finished entry without looping stays until replaced";
  // No step lies between this call and the next check, so both end callbacks, the entry's before
  // the player's, must run inside the call.
  EXPECT_EQ(run_.check("Replace"), "start cleared=True current=True missing=True");
  EXPECT_EQ(seen(), "start attack frame=" + started + ";complete attack frame=" + completed +
                        ";end attack frame=" + frame() + ";player end attack frame=" + frame() + ";");
}

TEST_F(TrackEntries, AnEntryThePlayerLetGoRaisesAClearErrorInTheModule) {
  run_.check("Play");
  run_.step(1, 0.125);
  run_.check("Replace");
  host_->domain().collect();
  // 9 * 0.125 = 1.125 seconds, just past idle's length of 1, so idle has completed once while the
  // module still holds the replaced attack entry.
  run_.step(9, 0.125);  // idle loops past its first end
  EXPECT_EQ(run_.check("Stale"),
            "stale: the track entry is gone: its player has let it go; store refused; idle complete=True");
}

}  // namespace
}  // namespace Coldfix
