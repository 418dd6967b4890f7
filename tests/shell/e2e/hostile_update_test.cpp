// The update flow against a server that misbehaves on purpose: redirects off TLS, package
// addresses that are not https, manifests that name the platform's own files, endless,
// oversized and slow bodies, and replies made to forge log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/java_bridge.h"
#include "engine/device/preferences.h"
#include "shell/boot/sha1_digest.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/version_updater.h"
#include "tests/engine/net/hostile_server.h"
#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;
using Coldfix::VersionUpdater;
using engine::testing::HostileServer;
namespace text_id = Coldfix::text_id;

// The paths as the client requests them. Tests replace the replies of the two scripts, while names
// below kFiles come from the published folder unless a test overrides one.
const std::string kCheck = "/falcon0704/php/checkserver.php";
const std::string kManifest = "/falcon0704/php/getablist.php";
const std::string kFiles = "/falcon0704/release/def/android/ver12/";
// Parts are split by @. The first says whether the server is closed, and the third holds name,
// version, size and type of the main version, split by |. Version 1.0 brings no offer, while the
// 13.0 in package_reply does.
const std::string kOpenReply = "False@1767000000@game|1.0|0.5|apk@False";
// A well-formed digest for manifest lines whose files are never received whole, so the tests do
// not depend on what it matches.
const std::string kEmptyDigest = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

// Gives the digest in upper-case hex, the form the manifest lines in these tests use.
std::string sha1(const std::string& bytes) {
  Coldfix::Sha1Digest digest;
  digest.update(bytes);
  return digest.finish_upper_hex();
}

class HostileUpdate : public testing::Test {
 protected:
  // The published release is served as files; the two scripts answer what a test sets.
  void SetUp() override {
    write_content(folders.root / "content", {{"ui_main.ab", "ui"}});
    publish(folders.root / "content", folders.package, folders.release);
    // kFiles begins with a slash, and joining an absolute path would replace the release folder.
    // The dot in front makes it relative, so the result stays below folders.release.
    manifest = read_file(folders.release / ("." + kFiles) / "manifest.txt");
    const auto certs = tools::test::cert_dir();
    server = std::make_unique<HostileServer>(certs / "server.pem", certs / "server.key");
    ASSERT_TRUE(server->running() && plain.running());
    ASSERT_TRUE(server->serve_folder("/", folders.release));
    server->answer(kCheck, kOpenReply);
    server->answer(kManifest, manifest);
    write_config(folders.resources, server->port());
  }

  bool status_has(ShellRun& run, const std::string& part) { return run.status().find(part) != std::string::npos; }
  // True while the download offer, state 1, is open. Tests wait for it before they call
  // OnMsgBoxSure, which answers the box that is open at that moment.
  static bool offering() {
    VersionUpdater* u = VersionUpdater::Inst.get();
    return u != nullptr && u->msgBoxStateValue() == 1 && u->MessageBox->active_self();
  }
  // Adds two parts to the usual reply, the package address and the description. The download is
  // stored under a name made from the version entry and not from the address: game, 13.0 and apk
  // give game_13.apk even when the address ends in /game.apk.
  std::string package_reply(const std::string& url, const std::string& size_mb = "0.5") {
    return "False@1767000000@game|13.0|" + size_mb + "|apk@False@" + url + "@发现新版本";
  }

  ShellFolders folders;
  std::string manifest;
  std::unique_ptr<HostileServer> server;
  HostileServer plain;  // plain http: where nothing may go
};

TEST_F(HostileUpdate, ScriptPostsRedirectedOffTlsAreNotFollowed) {
  // The plain server holds valid replies, so a followed redirect would let the flow go on and
  // would show up in the hit counts at the end.
  plain.answer(kCheck, kOpenReply);
  plain.answer(kManifest, manifest);
  // Status 307, like 308 below, keeps the method and the body, so following it would post the same
  // form data again over plain http.
  server->redirect(kCheck, plain.url(kCheck), 307);
  {
    // The block ends the first run before the check gets its normal reply back and a second run
    // starts on the same folders.
    ShellRun run(folders);
    run.start();
    ASSERT_TRUE(run.step_until([&] { return status_has(run, "ProtocolError"); }, 60)) << run.status();
    EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "not followed"));
  }
  server->answer(kCheck, kOpenReply);
  server->redirect(kManifest, plain.url(kManifest), 308);
  ShellRun run(folders);
  run.start();
  // A failed manifest request is tried again, so the second hit shows that the first failure has
  // been dealt with.
  ASSERT_TRUE(run.step_until([&] { return server->hits(kManifest) >= 2; }, 60));
  EXPECT_TRUE(run.saw_status(run.text(text_id::kManifestFailed)));
  EXPECT_FALSE(run.handed_off());
  // The access key never travelled in the clear.
  EXPECT_EQ(plain.hits(kCheck), 0);
  EXPECT_EQ(plain.hits(kManifest), 0);
}

TEST_F(HostileUpdate, PackageAddressThatIsNotHttpsIsNeverFetched) {
  const std::filesystem::path local = folders.root / "local.apk";
  write_file(local, "a package planted on the device");
  plain.answer("/game.apk", "a package in the clear");
  // Four kinds of address: a file URL and a bare path to an existing file, a relative name, and
  // plain http to a server that would deliver. Each must be refused while the check reply is
  // handled, before an offer appears.
  for (const std::string& url :
       {"file://" + local.string(), local.string(), std::string("game_13.apk"), plain.url("/game.apk")}) {
    SCOPED_TRACE(url);
    server->answer(kCheck, package_reply(url));
    ShellRun run(folders);
    run.start();
    ASSERT_TRUE(run.step_until([&] { return status_has(run, "DataProcessingError"); }, 60)) << run.status();
    EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "which is not an https address"));
    // The extra second would reveal an offer that opens late.
    run.step_for(1);
    EXPECT_FALSE(offering());
    EXPECT_FALSE(std::filesystem::exists(folders.persistent / "game_13.apk"));
  }
  EXPECT_EQ(plain.hits("/game.apk"), 0);
}

TEST_F(HostileUpdate, PackageRedirectedOffTlsFailsAndHttpNeedsTheSetting) {
  plain.answer("/game.apk", "a package in the clear");
  server->redirect("/game.apk", plain.url("/game.apk"));
  server->answer(kCheck, package_reply(server->url("/game.apk")));
  {
    ShellRun run(folders);
    run.start();
    ASSERT_TRUE(run.step_until(offering, 20));
    VersionUpdater::Inst->OnMsgBoxSure();
    // The address itself is https, so the offer is made and the redirect comes to light only
    // during the download. That is why the error differs from the DataProcessingError of a refused
    // address.
    ASSERT_TRUE(run.step_until([&] { return status_has(run, "ConnectionError"); }, 60)) << run.status();
    EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "stays on https"));
    EXPECT_FALSE(std::filesystem::exists(folders.persistent / "game_13.apk"));
    EXPECT_EQ(plain.hits("/game.apk"), 0);
  }
  // A development server may serve its package over http once the setting allows it.
  server->answer(kCheck, package_reply(plain.url("/game.apk")));
  ShellRun run(folders);
  // Has to be set before start. Without it a plain http address is refused, as the test above
  // shows.
  run.facts().settings["allow_http_package"] = "true";
  run.start();
  ASSERT_TRUE(run.step_until(offering, 20));
  VersionUpdater::Inst->OnMsgBoxSure();
  // State 2 means that the package has arrived and is offered for install.
  ASSERT_TRUE(run.step_until([] { return VersionUpdater::Inst->msgBoxStateValue() == 2; }, 60)) << run.status();
  EXPECT_EQ(read_file(folders.persistent / "game_13.apk"), "a package in the clear");
}

TEST_F(HostileUpdate, ManifestNamingThePreferencesIsRejectedWhole) {
  // Forged preferences, served as content and listed with their true digest.
  engine::Preferences forged(folders.root / "forged.dat");
  // The largest 32-bit int, easy to tell from the 12 that must still be stored at the end.
  forged.set_int("_PrefVersion_0823", 2147483647);
  ASSERT_TRUE(forged.save());
  const std::string forged_bytes = read_file(folders.root / "forged.dat");
  write_file(folders.release / ("." + kFiles) / engine::kPreferencesFileName, forged_bytes);
  // The digest is right, so a digest check alone would let the file through and the name has to be
  // what stops it. The first and last fields, preferences and dat, form the file name.
  server->answer(kManifest, manifest + "preferences|" + sha1(forged_bytes) + "|0.001|dat@\r\n");
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return server->hits(kManifest) >= 2; }, 60));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "a file the platform keeps for itself"));
  // Zero hits show that the file is refused before it is requested, not after it has been
  // downloaded.
  EXPECT_EQ(server->hits(kFiles + std::string(engine::kPreferencesFileName)), 0);
  EXPECT_FALSE(run.handed_off());
  engine::Preferences stored(folders.persistent / engine::kPreferencesFileName);
  // The result of load is dropped on purpose: the value read next decides the test.
  static_cast<void>(stored.load());
  EXPECT_EQ(stored.get_int("_PrefVersion_0823"), 12);
}

TEST_F(HostileUpdate, CheckReplyIsLoggedOnOneBoundedLine) {
  // A forged line in the main version entry (CR LF pairs go, a lone LF stays) and in the
  // description, which also holds invalid UTF-8 and makes the reply 100 KB long.
  const std::string reply = "False@1767000000@game|13.0\n[error] forged version|0.5|apk@False@" +
                            server->url("/game.apk") + "@desc\n[error] forged line \xff" + std::string(100 * 1024, 'x');
  server->answer(kCheck, reply);
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until(offering, 20));
  std::vector<std::string> logged;
  ASSERT_TRUE(run.step_until([&] { return run.log().contains(engine::LogLevel::info, "连接成功"); }, 60));
  for (const auto& line : run.log().lines()) {
    // Checked for each line of the run's log, so a raw newline is caught wherever part of the
    // reply is printed.
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    if (line.text.starts_with("False@1767000000@")) logged.push_back(line.text);
  }
  // The newline is logged as the two characters backslash and n, so the forged text cannot begin a
  // line of its own.
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "Version=13.0\\n[error] forged version"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].find('\n'), std::string::npos);
  // The byte FF cannot occur in UTF-8. It is logged as the replacement character U+FFFD, whose
  // encoding is EF BF BD.
  EXPECT_NE(logged[0].find("\\n[error] forged line \xEF\xBF\xBD"), std::string::npos);
  // The reply has more than 102400 bytes, but its log line is cut and ends with the full size,
  // which keeps it under 2100 bytes.
  EXPECT_TRUE(logged[0].ends_with("... (" + std::to_string(reply.size()) + " bytes in all)")) << logged[0].size();
  EXPECT_LT(logged[0].size(), 2100u);
}

TEST_F(HostileUpdate, ClosedServerIsShownClosedWhateverFollows) {
  // The time is not a number and the remaining parts are empty. The leading True has to decide
  // before any of them can cause a parse error.
  server->answer(kCheck, "True@not a time@@");
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.shows(text_id::kServerClosed); }, 60)) << run.status();
  // Two more seconds show that no later step replaces the text and that the manifest is never
  // requested.
  run.step_for(2);
  EXPECT_EQ(run.status(), run.text(text_id::kServerClosed));
  EXPECT_EQ(server->hits(kManifest), 0);
}

TEST_F(HostileUpdate, EndlessScriptReplyFailsTheCheck) {
  server->endless(kCheck);
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return status_has(run, "DataProcessingError"); }, 60)) << run.status();
  // 4194304 is 4 * 1024 * 1024. The client has to stop at this size, because the end of the body
  // never comes.
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "the answer is larger than the 4194304 bytes allowed"));
}

TEST_F(HostileUpdate, OversizedFileIsStoppedAndRetriedWithGrowingWaits) {
  // The new line names the file endless.ab by its first and last fields and lists it with a size
  // of 0.001, while the server sends without end.
  server->answer(kManifest, manifest + "endless|" + kEmptyDigest + "|0.001|ab@");
  server->endless(kFiles + "endless.ab");
  ShellRun run(folders);
  run.start();
  // Steps of 0.01 let the waits be measured well within the 0.1 second allowed below.
  ASSERT_TRUE(run.step_until([&] { return server->hits(kFiles + "endless.ab") >= 1; }, 60, 0.01));
  // On the virtual clock: from each stopped transfer to the next request the client sends.
  const auto& client = run.app().web().client();
  std::vector<float> waits;
  // in_flight falls to 0 when a transfer is stopped and rises to 1 when the next request leaves,
  // so the clock difference between the two is the wait before that retry.
  for (int retry = 0; retry < 3; ++retry) {
    ASSERT_TRUE(run.step_until([&] { return client.in_flight() == 0; }, 60, 0.01));
    const float stopped_at = run.world().time().time();
    ASSERT_TRUE(run.step_until([&] { return client.in_flight() == 1; }, 60, 0.01));
    waits.push_back(run.world().time().time() - stopped_at);
  }
  for (std::size_t i = 0; i < waits.size(); ++i) {
    const float expected = static_cast<float>(1 << i);  // 1, 2, 4 seconds
    // A wait may not be shorter than planned. It may be slightly longer, because a retry can start
    // only on a step of the clock.
    EXPECT_GE(waits[i], expected) << i;
    EXPECT_LT(waits[i], expected + 0.1f) << i;
  }
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "the answer is larger than"));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "file=endless.ab"));
  // Once the fourth try has stopped too, nothing of it is left.
  ASSERT_TRUE(run.step_until([&] { return client.in_flight() == 0; }, 60, 0.01));
  // Neither the final name nor the two working names may remain, so a later run finds no partial
  // data under them.
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "endless.ab"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "endless.ab.download"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "endless.ab.download.part"));
}

TEST_F(HostileUpdate, OversizedPackageIsStopped) {
  server->endless("/game.apk");
  // The reply gives the package a size of 0.001 while the body has no end, so the transfer can
  // only finish by being stopped.
  server->answer(kCheck, package_reply(server->url("/game.apk"), "0.001"));
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until(offering, 20));
  VersionUpdater::Inst->OnMsgBoxSure();
  ASSERT_TRUE(run.step_until([&] { return status_has(run, "DataProcessingError"); }, 60)) << run.status();
  EXPECT_EQ(run.status(), "新版本下载失败（DataProcessingError），请稍后重新启动游戏");
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "game_13.apk"));
  // The .part file holds the data while it arrives and has to go together with the failed
  // download.
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "game_13.apk.part"));
}

TEST_F(HostileUpdate, SlowDripFileFailsTheMinimumRate) {
  server->answer(kManifest, manifest + "drip|" + kEmptyDigest + "|0.001|ab@");
  // Data keeps coming every 100 ms, so the connection is never idle for long and a check for
  // silence alone would not end it.
  server->drip(kFiles + "drip.ab", 100ms);
  ShellRun run(folders);
  // Asks for a rate of 1000 measured over 1 second. The short window lets the slow file fail early
  // in the run.
  run.facts().settings["download_min_rate"] = "1000";
  run.facts().settings["download_min_rate_seconds"] = "1";
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.log().contains(engine::LogLevel::error, "file=drip.ab"); }, 600));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "too slow"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "drip.ab"));
}

}  // namespace
}  // namespace shell_test
