/*
 * Bakes a small video into numbered JPEG frames and follows them to their users. tools::bake_video
 * is checked for its files, progress and errors, and its output is compared byte for byte with
 * that of the in-game baker. One test packs the frames with write_clip_assets, loads the resulting
 * controller and plays it in an engine world. The last runs the shell-bake command itself and
 * checks exit status and messages. Each test works in the fixture's temporary folder, which is
 * removed afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/app/app.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/resources.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_assets.h"
#include "engine/media/video_player.h"
#include "engine/scene/sprite_renderer.h"
#include "shell/sprite_anim/sprite_anim_creater.h"
#include "shell/sprite_anim/sprite_anim_player.h"
#include "shell/sprite_anim/state_messages.h"
#include "tests/shell/sprite_anim/baker_app.h"
#include "tools/bake/bake.h"

namespace {

namespace fs = std::filesystem;

// The numbers in these tests rest on this clip: 64x48 pixels, 10 frames a second, 13 frames after
// the first.
const fs::path kClip = fs::path(BAKE_FIXTURES) / "clip.mp4";

// A file that cannot be opened gives an empty vector and no error, so compare the folders' names
// before their bytes.
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class BakeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("shell_bake_" + std::to_string(::getpid()));
    // Clears what a crashed run with the same process id may have left.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs shell-bake with `arguments`; its exit status, standard error in `output`.
  int run_tool(const std::string& arguments) {
    // The shell splits the arguments at spaces, so paths must not contain any. Standard output is
    // thrown away.
    const std::string command =
        std::string(TOOLS_SHELL_BAKE) + " " + arguments + " >/dev/null 2>" + (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream in(root / "stderr.txt");
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // std::system gives a wait status, from which the exit code has to be taken; -1 stands for an
    // end without one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root;
  std::string output;
};

TEST_F(BakeFolder, WritesEveryFrameAfterTheFirstUnderItsNumberAndReportsProgress) {
  fs::create_directories(root / "out");
  // Larger than any frame of this clip, so leftover bytes would show in the size checked below.
  std::ofstream(root / "out" / "004.jpg") << std::string(100000, 'x');
  std::vector<std::int64_t> done;
  // The callback appends to a plain vector without a lock, so it relies on progress calls not
  // overlapping.
  auto baked =
      tools::bake_video(kClip, root / "out", {60, 3}, [&](std::int64_t d, std::int64_t) { done.push_back(d); });
  ASSERT_TRUE(baked) << baked.error();
  EXPECT_EQ(baked->frames_written, 13);
  EXPECT_EQ(baked->width, 64);
  EXPECT_DOUBLE_EQ(baked->frame_rate, 10);
  std::vector<std::string> expected;
  // Numbers are padded to three digits: 7 gives 007.jpg, 13 gives 013.jpg.
  for (int frame = 1; frame <= 13; ++frame)
    expected.push_back((frame < 10 ? "00" : "0") + std::to_string(frame) + ".jpg");
  EXPECT_EQ(names_in(root / "out"), expected) << "no 000, no temporary file left";
  EXPECT_LT(fs::file_size(root / "out" / "004.jpg"), 100000u) << "the old file replaced whole";
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back(), 13);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

TEST_F(BakeFolder, WritesTheSameFilesAsTheInGameBaker) {
  auto baked = tools::bake_video(kClip, root / "tool", {}, {});
  ASSERT_TRUE(baked) << baked.error();

  // Saved because starting the app may change the working folder, and TearDown later deletes
  // everything under root.
  const fs::path working = fs::current_path();
  {
    std::string error;
    const auto app = sprite_anim_test::start_baker_app(root, kClip, error);
    // Must come before the ASSERT, which leaves the test at once and would skip the restore
    // further down.
    if (!app) fs::current_path(working);
    ASSERT_TRUE(app) << error;
    engine::World& world = app->world();
    engine::SceneObject& object = world.create_object("baker");
    object.add_component<engine::VideoPlayer>();
    object.add_component(
        engine::ComponentFactory::of<Coldfix::SpriteAnimCreater>("SpriteAnimCreater"),
        [](engine::Component& made) { static_cast<Coldfix::SpriteAnimCreater&>(made).video = "clip"; });
    // Two seconds of game time, enough for the 13 frames that follow the first at 10 a second.
    for (int i = 0; i < 20; ++i) world.step(0.1);
  }
  // The app ended with the block above, so its files are read after it is gone.
  fs::current_path(working);
  const std::vector<std::string> names = names_in(root / "tool");
  ASSERT_EQ(names_in(root / "clip"), names);
  for (const std::string& name : names)
    EXPECT_EQ(read_bytes(root / "tool" / name), read_bytes(root / "clip" / name)) << name;
}

TEST_F(BakeFolder, BadInputIsAClearErrorAndWritesNothing) {
  std::ofstream(root / "corrupt.mp4") << std::string(3000, '\x17');
  std::ofstream(root / "taken") << "a file where the folder should be";
  struct Case {
    fs::path video;
    fs::path out;
    int quality;
    const char* expected;
  };
  // Each case is stopped by something different: no file, unreadable video, a file in the folder's
  // place, and a quality out of range.
  const Case cases[] = {
      {root / "missing.mp4", root / "a", 75, "missing.mp4"},
      {root / "corrupt.mp4", root / "b", 75, "corrupt.mp4"},
      {kClip, root / "taken", 75, "cannot make the folder"},
      {kClip, root / "c", 0, "quality"},
  };
  for (const Case& c : cases) {
    auto baked = tools::bake_video(c.video, c.out, {c.quality, 2}, {});
    ASSERT_FALSE(baked) << c.expected;
    EXPECT_NE(baked.error().find(c.expected), std::string::npos) << baked.error();
    // is_empty throws on a path that does not exist, so is_directory is asked first.
    EXPECT_TRUE(!fs::is_directory(c.out) || fs::is_empty(c.out)) << c.expected;
  }
}

TEST_F(BakeFolder, APackedClipPlaysInTheSpritePlayerWithItsStateMessages) {
  // The path below root matches the resource name "fx/boom" passed on below, since Resources looks
  // names up from root.
  const fs::path frames = root / "fx" / "boom";
  auto baked = tools::bake_video(kClip, frames, {}, {});
  ASSERT_TRUE(baked) << baked.error();
  // 13 frames at 13 a second make a clip of one second.
  auto packed = tools::write_clip_assets(frames, "fx/boom", baked->frames_written, 13, false);
  ASSERT_TRUE(packed) << packed.error();
  EXPECT_EQ(packed->clip_name, "fx/boom/boom");
  EXPECT_EQ(packed->controller_name, "fx/boom/boom_player");

  engine::AssetLoaders loaders;
  // Asset kinds and state behaviours are registered before the load that depends on them.
  engine::register_render_asset_kinds(loaders);
  engine::register_anim_asset_kinds(loaders);
  Coldfix::RegisterStateMessageBehaviours();
  engine::Resources resources(root, loaders);
  auto controller = resources.load<engine::AnimatorController>(packed->controller_name);
  ASSERT_TRUE(controller) << controller.error().message;

  engine::World world;
  engine::SceneObject& object = world.create_object("boom");
  auto* renderer = object.add_component<engine::SpriteRenderer>();
  object.add_component<engine::Animator>()->set_controller(controller.value());
  auto* player = object.add_component<Coldfix::SpriteAnimPlayer>();
  player->playOnAwake = true;
  std::vector<std::string> events;
  // Subscribed before the first step, so that the start message is not missed.
  player->playStarted.Subscribe([&](engine::Animator&) { events.push_back("started"); });
  player->playCompleted.Subscribe([&](engine::Animator&) { events.push_back("completed"); });
  // A step of no time is enough to start playing and show frame 001.
  world.step(0);
  ASSERT_TRUE(renderer->sprite);
  EXPECT_EQ(renderer->sprite->name(), "fx/boom/001");
  // Thirteen steps of 1/13 second reach the clip's end, where the last frame stays on show.
  for (int i = 0; i < 13; ++i) world.step(1.0 / 13);
  EXPECT_EQ(renderer->sprite->name(), "fx/boom/013");
  EXPECT_EQ(renderer->sprite->texture()->width(), 64);
  EXPECT_EQ(events, (std::vector<std::string>{"started", "completed"}));
  EXPECT_FALSE(tools::write_clip_assets(frames, "../boom", 13, 13, false)) << "not a resource name";
}

TEST_F(BakeFolder, TheCommandAnswersHelpRefusesBadArgumentsAndFailsClearly) {
  struct Case {
    std::string arguments;
    int status;
    const char* expected;
  };
  const std::string clip = kClip.string();
  const std::string out = (root / "cli").string();
  // Status 2 means the arguments were refused, 1 that the bake failed, 0 success. The success
  // summary is expected on standard error too, the stream run_tool keeps.
  const Case cases[] = {
      {"", 2, "give a VIDEO and an OUTDIR"},
      {clip + " " + out + " --quality 0", 2, "--quality takes"},
      {clip + " " + out + " --quality", 2, "missing value after --quality"},
      {clip + " " + out + " --speed 2", 2, "unknown option --speed"},
      {clip + " " + out + " extra", 2, "found more"},
      {clip + " " + out + " --loop", 2, "go with --clip"},
      {(root / "missing.mp4").string() + " " + out, 1, "missing.mp4"},
      {clip + " " + out + " --quality 40 --clip cli --fps 5 --loop", 0, "13 frames of 64x48"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_tool(c.arguments), c.status) << c.arguments << "\n" << output;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.arguments << "\n" << output;
  }
  EXPECT_TRUE(fs::exists(root / "cli" / "cli.anim"));
  EXPECT_EQ(run_tool("--help"), 0);
  // Help goes to standard output, which run_tool discards, so grep reads it here; the pipeline's
  // status is grep's.
  const int help = std::system((std::string(TOOLS_SHELL_BAKE) + " --help | grep -q 'usage: shell-bake'").c_str());
  EXPECT_EQ(help, 0);
}

}  // namespace
