// The shell program run as a child process: through the hand-off against shell-server,
// with screenshots, and its command-line errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace shell_test {
namespace {

// Collects the child's lines until wait_for returns an empty one, then waits for the exit status.
// The text replaces whatever output held, so one string can serve several runs.
int run_shell(const std::vector<std::string>& args, std::string* output = nullptr) {
  tools::test::ChildProcess child(SHELL_PROGRAM, args);
  std::string all;
  for (std::string line = child.wait_for(""); !line.empty(); line = child.wait_for("")) all += line + "\n";
  if (output != nullptr) *output = all;
  return child.wait_exit();
}

// One content file published and served; the arguments that run the shell against it.
struct ServedContent {
  // The order is fixed: content must exist before it is published, the release before the server
  // opens it, and the server must run before its port can go into the configuration.
  ServedContent() {
    write_content(folders.root / "content", {{"ui_main.ab", "ui"}});
    publish(folders.root / "content", folders.package, folders.release);
    server = std::make_unique<tools::test::RunningServer>(folders.release, "");
    write_config(folders.resources, server->port());
  }
  // The extra arguments go last, after the common ones. App version 12 and platform android are
  // the same for each test that uses this list.
  std::vector<std::string> shell_args(const char* seconds, std::vector<std::string> more) const {
    std::vector<std::string> args = {"--resources",
                                     folders.resources.string(),
                                     "--stop-after-handoff",
                                     "--seconds",
                                     seconds,
                                     "--persistent-data-path=" + folders.persistent.string(),
                                     "--streaming-assets-path=" + folders.package.string(),
                                     "--app-version=12",
                                     "--platform=android",
                                     "--setting=trusted_ca_file=" + test_ca_file().string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Declared before server, so it is destroyed after it: the server stops while its release folder
  // is still there.
  ShellFolders folders;
  std::unique_ptr<tools::test::RunningServer> server;  // started once the release exists
};

// The full path without a new package: server check, files, hand-off. The run is given 30 seconds
// but ends at the hand-off because of the stop option.
TEST(ShellProgram, RunsThroughTheHandOffAndSavesScreenshots) {
  const ServedContent served;
  const ShellFolders& folders = served.folders;
  std::string output;
  const int status = run_shell(
      served.shell_args("30", {"--screenshots", (folders.root / "shots").string(), "--language=Korean"}), &output);
  // An assertion and not an expectation, since the folder walk below would throw if the run had
  // ended before making the folder.
  ASSERT_EQ(status, 0) << output;
  // Korean on the command line must be resolved to language number 2 in the log.
  EXPECT_NE(output.find("=========================选择语言:2========================="), std::string::npos) << output;
  EXPECT_NE(output.find("shell: hand-off reached"), std::string::npos);
  // The opening characters of the default access key must not turn up in anything the shell
  // prints.
  EXPECT_EQ(output.find("806QPLMghk"), std::string::npos);
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folders.root / "shots")) {
    EXPECT_EQ(entry.path().extension(), ".png");
    ++pictures;
  }
  // A lower bound, so further screens may add pictures without breaking the test.
  EXPECT_GE(pictures, 3);
  // By the hand-off the published content file must have reached the persistent folder.
  EXPECT_TRUE(std::filesystem::exists(folders.persistent / "ui_main.ab"));
}

// Covers the cold update branch: offer, acceptance, download, then the request to install. There
// is no stop option here, because this path must end without a hand-off.
TEST(ShellProgram, AcceptedOfferDownloadsThePackageAndHandsItToTheInstaller) {
  ShellFolders folders;
  write_content(folders.root / "content", {{"ui_main.ab", "ui"}});
  publish(folders.root / "content", folders.package, folders.release);
  tools::test::write_file(folders.release / "packages" / "game_1.apk", "new app package");
  tools::test::RunningServer server(folders.release, "");
  // The shell reports version 12 against a minimum of 13, which brings the offer. The address
  // needs the server's port, so the settings are rewritten after the start and take effect with
  // the reload.
  server.rewrite_settings("min_app_version = 13\npackage_url = https://127.0.0.1:" + std::to_string(server.port()) +
                          "/packages/game_1.apk\npackage_desc = new version\n");
  ASSERT_TRUE(server.server().reload());
  write_config(folders.resources, server.port());
  std::string output;
  // The offer is accepted by the program itself after 0.2 seconds, which stands in for a press on
  // the box's button.
  const int status = run_shell(
      {"--resources", folders.resources.string(), "--seconds", "30", "--accept-offer-after", "0.2",
       "--persistent-data-path=" + folders.persistent.string(), "--streaming-assets-path=" + folders.package.string(),
       "--app-version=12", "--platform=android", "--setting=trusted_ca_file=" + test_ca_file().string()},
      &output);
  ASSERT_EQ(status, 0) << output;
  const std::filesystem::path package = folders.persistent / "game_1.apk";
  EXPECT_NE(output.find("shell: accepting the new-package offer"), std::string::npos) << output;
  // The path must match the downloaded file exactly, so the installer is asked for the same file
  // whose content is compared below.
  EXPECT_NE(output.find("shell: the Java bridge was asked to install " + package.string()), std::string::npos)
      << output;
  EXPECT_EQ(tools::test::read_file(package), "new app package");
  // Once a package is offered, the flow must not carry on into the old version's content.
  EXPECT_EQ(output.find("hand-off reached"), std::string::npos);
}

// With no server to answer, the check fails and the 2 seconds run out. Status 1 tells this apart
// from the status 2 of a wrong command line.
TEST(ShellProgram, StopsWithStatusOneWhenTheHandOffNeverComes) {
  ShellFolders folders;
  write_content(folders.root / "content", {});
  publish(folders.root / "content", folders.package, {});
  write_config(folders.resources, 1);  // nothing listens there
  std::string output;
  EXPECT_EQ(run_shell({"--resources", folders.resources.string(), "--stop-after-handoff", "--seconds", "2",
                       "--persistent-data-path=" + folders.persistent.string(),
                       "--streaming-assets-path=" + folders.package.string()},
                      &output),
            1)
      << output;
  EXPECT_NE(output.find("stopped before the hand-off"), std::string::npos) << output;
}

// Folders where the shell's local state should be (the stored preferences, the copied launcher
// bundle, a content file): the shell recovers or reports, and never ends abnormally.
TEST(ShellProgram, FoldersInPlaceOfLocalStateEndNothing) {
  const ServedContent served;
  for (const char* name : {"preferences.dat", "versionupdater.ab", "ui_main.ab"}) {
    // The inner folder makes each one non-empty, so a plain remove of the name fails and the shell
    // has to cope with the folder as it is.
    std::filesystem::create_directories(served.folders.persistent / name / "inside");
  }
  std::string output;
  const int status = run_shell(served.shell_args("4", {}), &output);
  // Whether the hand-off is reached is left open; what counts is that the shell ends with one of
  // its own two statuses and not by a signal or an abort.
  EXPECT_TRUE(status == 0 || status == 1) << status << "\n" << output;
  EXPECT_NE(output.find("preferences.dat: is a folder"), std::string::npos) << output;
  EXPECT_NE(output.find("versionupdater.ab"), std::string::npos) << output;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The log file gets every line once, also when it is the very file the console writes to.
TEST(ShellProgram, LogFileCarriesEachLineOnce) {
  ShellFolders folders;
  const std::filesystem::path log = folders.root / "shell.log";
  const std::string shot = (folders.root / "screen.png").string();
  std::string output;
  // The first run logs to an ordinary file, so console and file can be compared line count by line
  // count.
  ASSERT_EQ(run_shell({"--demo", "--seconds", "0.2", "--log-file", log.string(), "--screenshot", shot}, &output), 0)
      << output;
  std::ifstream file(log);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(count_of(logged, "[info] "), count_of(output, "[info] ")) << logged;
  EXPECT_EQ(count_of(logged, "demo: running for"), 1u) << logged;

  // Here the log file and the console are the same stream, so a line written to both would show up
  // twice.
  ASSERT_EQ(run_shell({"--demo", "--seconds", "0.2", "--log-file", "/dev/stdout", "--screenshot", shot}, &output), 0)
      << output;
  EXPECT_EQ(count_of(output, "demo: running for"), 1u) << output;
  // Compares with the first run's file, so the two runs must also print the same number of info
  // lines.
  EXPECT_EQ(count_of(output, "[info] "), count_of(logged, "[info] ")) << output;
}

// The kit gallery drives its scripted press, drag and region pass and saves each step.
TEST(ShellProgram, KitGallerySavesItsSteps) {
  ShellFolders folders;
  const std::filesystem::path shots = folders.root / "kit";
  std::string output;
  ASSERT_EQ(run_shell({"--kit-demo", "--screenshots", shots.string()}, &output), 0) << output;
  for (const char* name :
       {"01-gallery.png", "02-long-press.png", "03-drag.png", "04-region.png", "05-after-capture.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(shots / name)) << name;
  EXPECT_NE(output.find("kit gallery: exchanged cell 0 with cell 1"), std::string::npos) << output;
  EXPECT_NE(output.find("region: left (1)"), std::string::npos) << output;
  // This line must be absent, as must any error line, even when all the pictures were saved.
  EXPECT_EQ(output.find("kit gallery: held: 0"), std::string::npos) << output;
  EXPECT_EQ(output.find("[error]"), std::string::npos) << output;
  // The screen capturer's JPEG, named in its log line.
  const auto jpg = output.find(".jpg");
  // Must hold before the arithmetic below, which would be meaningless with npos.
  ASSERT_NE(jpg, std::string::npos) << output;
  // Steps back to the tag that opens the line and skips its 7 characters; the 4 below keeps
  // ".jpg". For "[info] /a.jpg" start is 7 and jpg is 9, so 6 characters give "/a.jpg".
  const auto start = output.rfind("[info] ", jpg) + 7;
  const std::filesystem::path capture = output.substr(start, jpg + 4 - start);
  EXPECT_TRUE(std::filesystem::is_regular_file(capture)) << capture;
  std::error_code ignored;
  // The path was read from the log and not built from folders, so the picture is removed here;
  // with the error code, a failed removal does not throw.
  std::filesystem::remove(capture, ignored);
}

TEST(ShellProgram, HelpAndCommandLineErrors) {
  std::string output;
  EXPECT_EQ(run_shell({"--help"}, &output), 0);
  EXPECT_NE(output.find("--stop-after-handoff"), std::string::npos);
  EXPECT_NE(output.find("--setting=NAME=VALUE"), std::string::npos);
  // One wrong command line and a part of the message it must produce.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Covers missing, malformed, conflicting and unknown options, and a resources folder that does
  // not exist. The placeholder "x" is enough where the option itself is rejected.
  const Case cases[] = {
      {{}, "give --resources"},
      {{"--resources", "x", "--seconds", "soon"}, "--seconds wants"},
      {{"--resources", "x", "--size", "10x10"}, "--size wants"},
      {{"--resources", "x", "--accept-offer-after", "-1"}, "--accept-offer-after wants"},
      {{"--resources", "x", "--accept-offer-after", "1", "--decline-offer-after", "1"}, "not both"},
      {{"--resources", "x", "--reachability=maybe"}, "reachability"},
      {{"--bogus"}, "unknown or incomplete option"},
      {{"--resources", "/no/such/folder"}, "resources folder"},
      {{"--demo", "--kit-demo"}, "not both"},
  };
  for (const Case& c : cases) {
    // The message part is attached to the status check, so a failure shows which case it was.
    EXPECT_EQ(run_shell(c.args, &output), 2) << c.says;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
}

TEST(ShellProgram, WindowWithoutADisplaySaysSo) {
  ShellFolders folders;
  // Both variables go before the child starts, so neither display system is offered to it. They
  // stay unset for the rest of this test process.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string output;
  // A window without a display counts as a start error with status 2, like a wrong option, and not
  // as a run that ended before the hand-off.
  EXPECT_EQ(run_shell({"--resources", folders.resources.string(), "--window", "--seconds", "5"}, &output), 2);
  EXPECT_NE(output.find("no display found"), std::string::npos) << output;
}

}  // namespace
}  // namespace shell_test
