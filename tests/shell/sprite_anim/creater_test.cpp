/*
 * Bakes a small clip to real files in a temporary folder and checks what ends up on disk, together
 * with the helpers that form frame names and vet clip names. The fixture starts an app whose
 * working folder is that temporary folder, builds a video player, a preview and the baker on it,
 * and steps the world so that frames are written to a folder named after the clip. Tests then read
 * back file names, bytes, the preview's texture or the captured log. Obstacles on disk and log
 * sinks are put in place before the baker is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/sprite_anim/baked_frames.h"
#include "shell/sprite_anim/sprite_anim_creater.h"
#include "tests/shell/sprite_anim/baker_app.h"

namespace {

namespace fs = std::filesystem;
using Coldfix::SpriteAnimCreater;

// Reads raw bytes through stream buffer iterators, which skip no whitespace. A file that cannot be
// opened gives an empty vector, so callers check the size before indexing.
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file when
// this returns. Old content is cut off first.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder nobody may write to while this lives: its write permissions taken away and, for a
// user whom permissions do not stop (root), its immutable attribute set as well.
class ReadOnlyFolder {
 public:
  // Permissions come first and are then probed; the immutable attribute is tried only when a file
  // can still be made. An ordinary user therefore never needs it.
  explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    if (writable()) immutable_ = set_immutable(true);
  }
  ~ReadOnlyFolder() {
    // The attribute has to go first, since an immutable folder refuses a change of permissions.
    // Both must be undone before the fixture's TearDown deletes the tree.
    if (immutable_) set_immutable(false);
    fs::permissions(folder_, fs::perms::owner_all);
  }
  // A copy would give the folder its permissions back when it died, while the first object still
  // counts on them being gone.
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Probes the folder again instead of relying on immutable_, so a test can skip itself when
  // neither measure worked.
  bool holds() const { return !writable(); }

 private:
  bool writable() const {
    const fs::path probe = folder_ / ".probe";
    // O_EXCL makes this succeed only by creating a new file, which is a true test of writing to
    // the folder. The probe is removed again so that the folder listing stays unchanged.
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  // Reads the current flags, changes the one bit and writes them back, so the folder's other
  // attributes survive. If the read fails, `done` is false and nothing is written; file systems
  // without these flags end up here.
  bool set_immutable(bool on) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  fs::path folder_;
  bool immutable_ = false;
};

// Sorted because directory iteration has no fixed order. A missing folder gives the same empty
// list as an empty one.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BakedFrames, NamesPadToThreeDigitsAndOnlyPlainClipNamesPass) {
  // Three digits are a minimum width, not a limit: 7 becomes "007", while 1000 keeps its four
  // digits.
  const std::pair<std::int64_t, const char*> names[] = {{1, "001"},   {7, "007"},     {12, "012"},
                                                        {999, "999"}, {1000, "1000"}, {1234, "1234"}};
  for (const auto& [frame, name] : names) EXPECT_EQ(Coldfix::BakedFrameName(frame), name);
  for (const char* good : {"intro", "boss.fight", "a b"}) EXPECT_TRUE(Coldfix::IsPlainClipName(good)) << good;
  // Each of these would name no folder of its own or lead into another one. A dot is refused only
  // as the whole name "." or "..", since "boss.fight" passes above.
  for (const char* bad : {"", ".", "..", "../up", "a/b", "a\\b"}) EXPECT_FALSE(Coldfix::IsPlainClipName(bad)) << bad;
}

// An app whose working folder and install package are a fresh folder, with the clip in
// the package's medias folder.
class CreaterWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name, hence the removal of any leftovers next.
    root = fs::temp_directory_path() / ("sprite_creater_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Must be read before start_baker_app, which moves the working folder to `root` and leaves
    // putting it back to its caller.
    previous_working = fs::current_path();
    std::string error;
    app = sprite_anim_test::start_baker_app(root, fs::path(SPRITE_FIXTURES) / "clip.mp4", error);
    ASSERT_TRUE(app) << error;
  }
  void TearDown() override {
    // The app ends while its folders still exist, and the process leaves `root` before it is
    // deleted. `player` and `preview` dangle from here on.
    app.reset();
    fs::current_path(previous_working);
    fs::remove_all(root);
  }

  SpriteAnimCreater& creater(const std::string& video, bool looping = false) {
    engine::World& world = app->world();
    engine::SceneObject& object = world.create_object("baker");
    player = object.add_component<engine::VideoPlayer>();
    player->is_looping_ = looping;
    engine::SceneObject& preview_object = world.create_object("preview");
    preview_object.transform().set_parent(&object.transform());
    preview_object.add_component<engine::RectTransform>();
    preview = preview_object.add_component<engine::RawImage>();
    // The video name is passed in through this callback because the baker uses it while it is
    // being added: the player's address is already set when creater() returns. Assigning `video`
    // afterwards would be too late.
    const auto setup = [&](engine::Component& made) {
      static_cast<SpriteAnimCreater&>(made).video = video;
      static_cast<SpriteAnimCreater&>(made).quality = 90;
    };
    return static_cast<SpriteAnimCreater&>(
        *object.add_component(engine::ComponentFactory::of<SpriteAnimCreater>("SpriteAnimCreater"), setup));
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) app->world().step(0.1);
  }

  fs::path root;
  fs::path previous_working;
  std::unique_ptr<engine::App> app;
  // Both point at the objects of the latest creater() call; a second call in the same test
  // replaces them.
  engine::VideoPlayer* player = nullptr;
  engine::RawImage* preview = nullptr;
};

TEST_F(CreaterWorld, SavesEveryFrameAfterTheFirstAsAWholeJpegInAFolderNamedAfterTheVideo) {
  SpriteAnimCreater& baker = creater("clip");
  EXPECT_EQ(player->url_, (root / "package" / "medias" / "clip.mp4").string());
  EXPECT_EQ(baker.status, -1);
  // Two seconds of steps, more than the clip needs. It does not loop, so the extra steps must not
  // add files.
  run(20);
  std::vector<std::string> expected;
  for (int frame = 1; frame <= 13; ++frame) expected.push_back(Coldfix::BakedFrameName(frame) + ".jpg");
  EXPECT_EQ(names_in(root / "clip"), expected) << "001 to 013, no 000, nothing left half-written";
  const std::vector<std::uint8_t> bytes = read_bytes(root / "clip" / "012.jpg");
  // Fatal, since size() - 2 on an empty vector would wrap round to a huge index.
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF) << "nothing after the image's end marker";
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
  auto decoded = engine::decode_jpeg(bytes);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width(), 64);
  EXPECT_EQ(decoded->height(), 48);
  EXPECT_NE(read_bytes(root / "clip" / "001.jpg"), bytes) << "each file holds its own frame";
}

TEST_F(CreaterWorld, ThePreviewStaysEmptyUntilPreparedAndTheRenderTargetIsRestored) {
  SpriteAnimCreater& baker = creater("clip");
  EXPECT_EQ(preview->texture(), nullptr);
  // A step of zero seconds still runs a frame, so the video is prepared without any time passing.
  app->world().step(0);
  EXPECT_EQ(baker.status, 1) << "prepared within its first frame";
  run(3);
  EXPECT_EQ(preview->texture().get(), player->texture().get());
  EXPECT_EQ(engine::RenderTexture::active(), nullptr) << "the screen is the target again";
  // Several frames have been drawn by now. A target that was not given back for reuse would raise
  // this count frame by frame.
  EXPECT_LE(engine::RenderTexture::pooled_count(), 1u) << "one temporary target, given back";
}

TEST_F(CreaterWorld, ExistingFramesAreReplacedAndALoopingVideoWritesTheSameNamesAgain) {
  fs::create_directories(root / "clip");
  // Far larger than a baked frame, so the size shows what happened: appending would exceed 200000
  // bytes, and writing over the start without cutting the rest would leave exactly 200000.
  write_bytes(root / "clip" / "003.jpg", std::string(200000, 'x'));
  creater("clip", true);
  run(40);  // nearly three passes
  EXPECT_EQ(names_in(root / "clip").size(), 13u);
  const std::vector<std::uint8_t> bytes = read_bytes(root / "clip" / "003.jpg");
  EXPECT_LT(bytes.size(), 200000u) << "replaced, not appended to";
  EXPECT_TRUE(engine::decode_jpeg(bytes));
}

TEST_F(CreaterWorld, AMissingOrCorruptVideoIsAClearErrorAndNothingIsWritten) {
  // This file exists, so the "corrupt" case gets past the lookup and fails on the content, unlike
  // "missing".
  write_bytes(root / "package" / "medias" / "corrupt.mp4", std::string(4000, '\x17'));
  for (const char* video : {"missing", "corrupt"}) {
    // A new sink for each video, so that an earlier round's lines cannot satisfy this one.
    auto lines = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink capture(lines);
    SpriteAnimCreater& baker = creater(video);
    run(5);
    EXPECT_TRUE(lines->contains(engine::LogLevel::error, std::string(video) + ".mp4")) << video;
    EXPECT_EQ(baker.status, -1) << video;
    EXPECT_EQ(preview->texture(), nullptr) << video;
    EXPECT_FALSE(fs::exists(root / video)) << video;
  }
}

TEST_F(CreaterWorld, AFrameThatCannotBeSavedIsAnErrorAndTheNextFrameIsTriedAgain) {
  // A plain file already holds the name "clip", so the folder cannot be made.
  write_bytes(root / "clip", "a file where the folder should be");
  auto lines = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(lines);
  // Looping matters here: the frames lost in the first five steps come round again, and the
  // fifteen steps after the file is removed are enough for all thirteen.
  creater("clip", true);
  run(5);
  // Five steps give at least four lines, because the first frame is never saved and so cannot
  // fail.
  EXPECT_GE(lines->count(engine::LogLevel::error), 4u) << "one line per frame";
  EXPECT_TRUE(lines->contains(engine::LogLevel::error, "frame 2 of \"clip\" not saved: cannot make the folder"));
  fs::remove(root / "clip");
  run(15);
  EXPECT_EQ(names_in(root / "clip").size(), 13u) << "saving picks up once the folder can be made";
}

TEST_F(CreaterWorld, AFrameWhoseFileCannotBeReplacedKeepsNoHalfWrittenFile) {
  fs::create_directories(root / "clip" / "005.jpg");  // a folder under a frame's name
  auto lines = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(lines);
  creater("clip");
  run(20);
  EXPECT_TRUE(lines->contains(engine::LogLevel::error, "frame 5 of \"clip\" not saved"));
  // Twelve saved files plus the folder standing at 005.jpg make 13; a leftover temporary file
  // would make 14.
  EXPECT_EQ(names_in(root / "clip").size(), 13u) << "the other frames saved, no temporary file left";
}

TEST_F(CreaterWorld, AReadOnlyOutputFolderIsAnErrorPerFrame) {
  fs::create_directories(root / "clip");
  // Declared after the folder exists and before the baker runs. It is destroyed at the end of the
  // test body, ahead of TearDown.
  const ReadOnlyFolder read_only(root / "clip");
  if (!read_only.holds()) GTEST_SKIP() << "neither permissions nor the immutable attribute keep this user out";
  auto lines = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(lines);
  creater("clip");
  run(5);
  EXPECT_TRUE(lines->contains(engine::LogLevel::error, "frame 1 of \"clip\" not saved"));
  // Listing still works because the owner keeps the read and execute permissions.
  EXPECT_TRUE(names_in(root / "clip").empty());
}

TEST_F(CreaterWorld, AVideoNameWithAFolderIsRefused) {
  auto lines = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(lines);
  creater("../clip");
  run(5);
  EXPECT_TRUE(lines->contains(engine::LogLevel::error, "must be a clip name without folder"));
  // The name is refused before the player is given an address, so no file outside the medias
  // folder is opened.
  EXPECT_TRUE(player->url_.empty());
}

}  // namespace
