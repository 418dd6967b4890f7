// The shell in a real window on a virtual X display: the new-package offer shown, declined
// by a real mouse click on its cancel button, the flow through to the hand-off, and the
// display showing exactly the frame the renderer drew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace shell_test {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// An empty string means the program is in none of the three folders; SetUp takes that as the sign
// to skip.
std::string find_program(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string path = std::string(folder) + name;
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// Runs a program to its end; its output.
std::string run(const std::string& program, const std::vector<std::string>& args, int* status = nullptr) {
  // wait_for("") matches whatever line comes next, and an empty return ends the loop. The output
  // is drained before wait_exit, so a chatty program is not left blocked on a full pipe.
  tools::test::ChildProcess child(program, args);
  std::string all;
  for (std::string line = child.wait_for(""); !line.empty(); line = child.wait_for("")) all += line;
  const int exit = child.wait_exit();
  if (status != nullptr) *status = exit;
  return all;
}

// A screen dump in the X window dump format, as 8-bit RGB of every pixel.
struct XDump {
  int width = 0;
  int height = 0;
  std::vector<engine::Rgba8> pixels;

  // Rows are stored top to bottom without padding. The index is not range-checked, so callers must
  // stay inside width and height.
  engine::Rgba8 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads four bytes, most significant first: 00 00 04 38 gives 1080. The cast to unsigned char
// comes first because a plain char may be signed, and a byte such as 0xff would otherwise spread
// its sign over the upper bits. The caller guarantees that at + 3 is inside the string.
std::uint32_t be32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Reads the header fields, checks them against the size of the data and only then fills the dump,
// so a false return leaves the dump as it was.
bool read_xdump(const std::string& bytes, XDump& dump) {
  if (bytes.size() < 100) return false;
  const std::uint32_t header = be32(bytes, 0), width = be32(bytes, 16), height = be32(bytes, 20);
  const std::uint32_t lsb_first = be32(bytes, 28) == 0, bits = be32(bytes, 44), stride = be32(bytes, 48);
  const std::uint32_t masks[3] = {be32(bytes, 56), be32(bytes, 60), be32(bytes, 64)};
  const std::uint32_t colours = be32(bytes, 76);
  // Pixel data follows the header, whose size the dump itself states, and the colour table of 12
  // bytes an entry.
  const std::size_t start = header + static_cast<std::size_t>(colours) * 12;
  const std::uint32_t pixel_bytes = bits / 8;
  // The product is computed in size_t so that it cannot wrap at 32 bits. Other pixel depths are
  // refused because the loop below assumes three or four whole bytes a pixel.
  if ((bits != 24 && bits != 32) || start + static_cast<std::size_t>(stride) * height > bytes.size()) return false;
  dump.width = static_cast<int>(width);
  dump.height = static_cast<int>(height);
  dump.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < pixel_bytes; ++i) {
        // Rows are stride bytes apart, which may be more than width * pixel_bytes when they are
        // padded.
        const auto byte =
            static_cast<unsigned char>(bytes[start + static_cast<std::size_t>(y) * stride + x * pixel_bytes + i]);
        // Joins the pixel's bytes in the dump's byte order. For three bytes 10 20 30 (hex), least
        // significant first gives 0x302010 and most significant first gives 0x102030.
        value |= static_cast<std::uint32_t>(byte) << (lsb_first ? 8 * i : 8 * (pixel_bytes - 1 - i));
      }
      std::uint8_t channel[3];
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t mask = masks[c];
        // The count of trailing zero bits moves the channel down to bit 0: mask 0xff0000 gives 16.
        // __builtin_ctz is undefined for 0, so an empty mask gets shift 0 and its channel reads 0.
        const int shift = mask == 0 ? 0 : __builtin_ctz(mask);
        channel[c] = static_cast<std::uint8_t>((value & mask) >> shift);
      }
      dump.pixels[static_cast<std::size_t>(y) * width + x] = {channel[0], channel[1], channel[2], 255};
    }
  }
  return true;
}

// Pixels of the window's area of the display that differ from the frame.
int differing_pixels(const XDump& dump, int left, int top, const engine::PixelImage& frame) {
  // Alpha is left out, as read_xdump sets it to 255 for every pixel. The frame placed at left, top
  // must lie wholly inside the dump.
  int differing = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const engine::Rgba8 shown = dump.at(left + x, top + y);
      const engine::Rgba8 drawn = frame.at(x, y);
      if (shown.r != drawn.r || shown.g != drawn.g || shown.b != drawn.b) ++differing;
    }
  return differing;
}

// Prepares a local server that offers a newer app package, and the folders the shell runs from.
// The same folders serve both the in-process layout run and the real program.
class WindowProgram : public testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = find_program("Xvfb");
    xdotool_ = find_program("xdotool");
    xwd_ = find_program("xwd");
    if (xvfb_.empty() || xdotool_.empty() || xwd_.empty())
      GTEST_SKIP() << "Xvfb, xdotool and xwd are needed for the window test (scripts/setup.sh installs them)";
    write_content(folders_.root / "content", {{"ui_main.ab", "ui"}});
    publish(folders_.root / "content", folders_.package, folders_.release);
    write_file(folders_.release / "packages" / "game_1.apk", "new app package");
    // The server has to run before its settings are rewritten, because package_url contains its
    // port; reload then makes it take up the new text. The minimum version of 13 is what makes an
    // app of version 12 receive the offer.
    server_ = std::make_unique<tools::test::RunningServer>(folders_.release, "");
    server_->rewrite_settings(
        "min_app_version = 13\npackage_url = https://127.0.0.1:" + std::to_string(server_->port()) +
        "/packages/game_1.apk\npackage_desc = 发现新版本，是否下载？\n");
    ASSERT_TRUE(server_->server().reload());
    write_config(folders_.resources, server_->port());
  }

  // Where the offer's cancel button sits in a window of the screen's size, found by running
  // the same flow in this process up to the offer.
  void find_cancel_button(int& x, int& y) {
    engine::Screen::set_size(kWidth, kHeight);
    ShellRun layout(folders_);
    layout.start();
    // The box must be active before it is measured, so the run is stepped until the updater waits
    // on it.
    ASSERT_TRUE(layout.step_until(
        [] {
          auto* updater = Coldfix::VersionUpdater::Inst.get();
          return updater != nullptr && updater->msgBoxStateValue() == 1 && updater->MessageBox->active_self();
        },
        20));
    engine::SceneObject* button = layout.world().find("VersionUpdater/MessageBox/Frame/BtnCancel");
    ASSERT_NE(button, nullptr);
    // Drawing lays the root canvas out over the screen; this run draws nothing.
    button->get_component_in_parent<engine::Canvas>()->root_canvas().fit_to_screen(kWidth, kHeight);
    const auto corners = button->get_component<engine::RectTransform>()->world_corners();
    // Opposite corners average to the button's centre. World y grows upwards and mouse y
    // downwards, hence the flip: corners at y 300 and 360 give 960 - 330 = 630.
    x = static_cast<int>((corners[0].x + corners[2].x) / 2);
    y = kHeight - static_cast<int>((corners[0].y + corners[2].y) / 2);
    // Clears what this run stored, so the real program starts from an empty persistent folder and
    // meets the offer afresh.
    std::filesystem::remove_all(folders_.persistent);
  }

  ShellFolders folders_;
  std::unique_ptr<tools::test::RunningServer> server_;
  std::string xvfb_, xdotool_, xwd_;
};

TEST_F(WindowProgram, OfferDeclinedByAMouseClickAndTheDisplayShowsTheRenderedFrame) {
  int cancel_x = 0;
  int cancel_y = 0;
  ASSERT_NO_FATAL_FAILURE(find_cancel_button(cancel_x, cancel_y));

  // With -displayfd, Xvfb picks a free display itself and writes its number to the given
  // descriptor, here standard output. Test runs side by side therefore do not compete for a fixed
  // number.
  tools::test::ChildProcess display(xvfb_, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  std::string number;
  for (std::string line = display.wait_for(""); !line.empty(); line = display.wait_for("")) {
    // Lines holding anything but digits are messages of the server, not the display number.
    if (line.find_first_not_of("0123456789\n") != std::string::npos) continue;
    number = line.substr(0, line.find('\n'));
    break;
  }
  ASSERT_FALSE(number.empty()) << "Xvfb reported no display";
  // Set before the shell, xdotool and xwd are started, since they find the display through this
  // variable.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  // The display's client libraries, loaded and unloaded while the window opens, keep a few
  // small allocations past the end; in a sanitizer build the shell would report them as its own.
  setenv("LSAN_OPTIONS", "detect_leaks=0", 1);

  const std::filesystem::path shots = folders_.root / "shots";
  // Version 12 is below the server's minimum of 13, which brings up the offer. The stop option
  // ends the program after the hand-off, so wait_exit below can return.
  tools::test::ChildProcess shell(
      SHELL_PROGRAM, {"--resources", folders_.resources.string(), "--window", "--stop-after-handoff", "--seconds", "60",
                      "--screenshots", shots.string(), "--persistent-data-path=" + folders_.persistent.string(),
                      "--streaming-assets-path=" + folders_.package.string(), "--app-version=12", "--platform=android",
                      "--setting=trusted_ca_file=" + test_ca_file().string()});
  ASSERT_FALSE(shell.wait_for("=========================开始冷更=========================").empty());
  const std::string shot_line = shell.wait_for("screenshot ");
  ASSERT_FALSE(shot_line.empty());
  // Cuts out the path between the 11 characters of "screenshot " and the end of ".png". For
  // "screenshot /t/a.png" the length is 15 + 4 - 0 - 11 = 8, giving "/t/a.png".
  const std::string shot = shot_line.substr(shot_line.find("screenshot ") + 11,
                                            shot_line.find(".png") + 4 - shot_line.find("screenshot ") - 11);
  auto frame = engine::decode_png(
      std::span(reinterpret_cast<const std::uint8_t*>(read_file(shot).data()), read_file(shot).size()));
  ASSERT_TRUE(frame) << shot;

  // --sync makes xdotool wait until a matching window exists, and the anchors keep longer titles
  // from matching.
  const std::string window = run(xdotool_, {"search", "--sync", "--name", "^shell$"});
  ASSERT_FALSE(window.empty()) << "no window named shell";
  const std::string window_id = window.substr(0, window.find('\n'));
  const std::string geometry = run(xdotool_, {"getwindowgeometry", "--shell", window_id});
  // Picks a value out of the NAME=value lines; atoi stops at the line's end, and a missing name
  // gives -1, which fails the size checks.
  auto field = [&](const std::string& name) {
    const auto at = geometry.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + name.size() + 1);
  };
  // The click position was computed for exactly this size, and the comparison walks a frame of it.
  ASSERT_EQ(field("WIDTH"), kWidth) << geometry;
  ASSERT_EQ(field("HEIGHT"), kHeight) << geometry;

  // The offer stays on screen until answered, so the display settles on the saved frame.
  const std::filesystem::path dump_file = folders_.root / "display.xwd";
  // -1 stands for "not compared yet". Up to 50 dumps are taken, at least 100 ms apart, and the
  // loop ends at the first exact match.
  int differing = -1;
  for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    // The dump covers the whole display, so the window's X and Y are needed to find its area.
    run(xwd_, {"-root", "-silent", "-out", dump_file.string()}, &status);
    XDump dump;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(read_xdump(read_file(dump_file), dump));
    differing = differing_pixels(dump, field("X"), field("Y"), frame.value());
  }
  EXPECT_EQ(differing, 0) << "pixels of the window that differ from " << shot;

  int status = 0;
  // With --window the coordinates count from the window's own corner, matching those of
  // find_cancel_button.
  const std::string clicked = run(
      xdotool_, {"mousemove", "--window", window_id, std::to_string(cancel_x), std::to_string(cancel_y), "click", "1"},
      &status);
  ASSERT_EQ(status, 0) << clicked;
  EXPECT_FALSE(shell.wait_for("shell: hand-off reached").empty());
  EXPECT_EQ(shell.wait_exit(), 0);
  // Declining must go on to the hand-off without leaving the offered package behind.
  EXPECT_FALSE(std::filesystem::exists(folders_.persistent / "game_1.apk"));
}

}  // namespace
}  // namespace shell_test
