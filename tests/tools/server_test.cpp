/*
 * Runs the update server over TLS on loopback against a small release folder and checks its
 * replies as a launcher reads them, and as raw bytes on the socket. The fixture writes the folder
 * before a test starts its server, and tests add files or settings of their own first. Further
 * tests cover refused forms and paths, the log, the fault modes and reloading. Two tests start no
 * server: one loads settings files directly, the other expects creation to fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "test_support.h"
#include "tools/release/digest.h"

namespace tools::test {
namespace {

// The first part of this key is also used alone, as a prefix the server must refuse and as the
// text to look for in the log.
constexpr const char* kKey = "k3y-for-tests-0123456789abcdefghij";
constexpr const char* kCheck = "/falcon0704/php/checkserver.php";
constexpr const char* kList = "/falcon0704/php/getablist.php";
// The address of the fixture's folder_, which lies at the same path below root().
constexpr const char* kFiles = "/falcon0704/release/def/android/ver12";

// Settings that load as they stand. Additions go at the end and must be complete lines with their
// own line end.
std::string settings(const std::string& extra = "") {
  return std::string("access_key = ") + kKey + "\nserver_version = 12.3\npackage_size_mb = 45.5\n" + extra;
}

// A release folder with two files and their manifest, as shell-publish writes it.
class ServerTest : public ::testing::Test {
 protected:
  // The files come before the manifest, because their digests are read back from disk. Sizes are
  // in units of 1048576 bytes: 3000 bytes give 0.002861 and the module's 15 bytes give 0.000014.
  // secret.txt lies next to the served root, and its text "outside" is what later tests look for
  // in replies.
  ServerTest() {
    folder_ = dir_.path() / "release" / "falcon0704" / "release" / "def" / "android" / "ver12";
    write_file(folder_ / "ui_main.ab", std::string(3000, 'u'));
    write_file(folder_ / "hotfix.dll", "MZ-module-bytes");
    manifest_ = "ui_main|" + digest_of("ui_main.ab") + "|0.002861|ab@\r\nhotfix|" + digest_of("hotfix.dll") +
                "|0.000014|dll@\r\n";
    write_file(folder_ / "manifest.txt", manifest_);
    write_file(dir_.path() / "secret.txt", "outside");
  }

  // Works only for files already written to folder_, since the result is unwrapped without a
  // check.
  std::string digest_of(const std::string& name) { return sha1_file_hex(folder_ / name).value(); }
  std::filesystem::path root() const { return dir_.path() / "release"; }

  TempDir dir_;
  std::filesystem::path folder_;
  std::string manifest_;
};

TEST_F(ServerTest, CheckReplyHasTheFieldsTheLauncherParses) {
  struct Case {
    int userver;
    std::size_t fields;
  };
  RunningServer server(root(), settings("min_app_version = 10\npackage_url = https://127.0.0.1/game_12.apk\n"
                                        "package_desc = New version 12\n"));
  auto client = server.client();
  // With a minimum of 10, versions 12 and 10 get the plain four fields. Versions 9 and 0 are below
  // it and get two more, the package address and its description.
  for (const Case c : {Case{12, 4}, Case{10, 4}, Case{9, 6}, Case{0, 6}}) {
    auto form = launcher_form(kKey);
    form.find("userver")->second = std::to_string(c.userver);
    const auto result = client->Post(kCheck, form);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    ASSERT_EQ(result->status, 200);
    // The check reply holds no carriage return at all, unlike the manifest, whose entries end in
    // CR LF.
    EXPECT_EQ(result->body.find('\r'), std::string::npos);
    const auto fields = split_dropping_empty(result->body, '@');
    ASSERT_EQ(fields.size(), c.fields) << result->body;
    EXPECT_EQ(fields[0], "False");
    EXPECT_TRUE(parses_as_double(fields[1])) << fields[1];
    const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The second field is the server's clock in seconds since the epoch. A minute of tolerance
    // leaves room for a slow machine.
    EXPECT_NEAR(std::stod(fields[1]), now, 60.0);
    const auto entry = parse_item(remove_crlf(fields[2]));
    EXPECT_EQ(entry.name, "game");
    EXPECT_EQ(entry.value, "12.3");
    EXPECT_EQ(entry.size, "45.5");
    EXPECT_EQ(entry.ext, "apk");
    EXPECT_EQ(fields[3], "False");
    if (c.fields == 6) {
      EXPECT_EQ(fields[4], "https://127.0.0.1/game_12.apk");
      EXPECT_EQ(fields[5], "New version 12");
    }
  }
}

TEST_F(ServerTest, ClosedAndRealNameFlagsComeFromTheSettings) {
  // Both flags differ from their usual "False", so a reply with fixed values would not pass.
  RunningServer server(root(), settings("closed = true\nreal_name = true\n"));
  const auto result = server.client()->Post(kCheck, launcher_form(kKey));
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  const auto fields = split_dropping_empty(result->body, '@');
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], "True");
  EXPECT_EQ(fields[3], "True");
  EXPECT_TRUE(parses_as_bool(fields[0]) && parses_as_bool(fields[3]));
}

TEST_F(ServerTest, ManifestReplyParsesEntryByEntryWithUpperCaseDigests) {
  RunningServer server(root(), settings());
  auto form = launcher_form(kKey);
  // The list script has to manage without userver, which the check script requires.
  form.erase("userver");
  const auto result = server.client()->Post(kList, form);
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  ASSERT_EQ(result->status, 200);
  // The reply is the manifest file byte for byte; the loop below then shows that the launcher's
  // way of splitting copes with it.
  EXPECT_EQ(result->body, manifest_);
  const auto pieces = split_dropping_empty(result->body, '@');
  std::vector<std::string> names;
  for (const auto& piece : pieces) {
    const auto cleaned = remove_crlf(piece);
    if (cleaned.empty()) continue;  // the CR LF after the last "@"
    const auto item = parse_item(cleaned);
    ASSERT_FALSE(item.name.empty()) << piece;
    EXPECT_EQ(item.value.size(), 40u);
    // Lower-case digits would fail here, in line with the folder checker, which refuses them.
    EXPECT_EQ(item.value.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_TRUE(parses_as_double(item.size));
    names.push_back(item.name + "." + item.ext);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ui_main.ab", "hotfix.dll"}));
}

TEST_F(ServerTest, RefusedFormsGetAnErrorStatusAndNoBody) {
  struct Case {
    const char* what;
    const char* path;
    const char* field;  // nullptr: leave out "psw"
    const char* value;
    int status;
  };
  // The status tells the kinds of refusal apart: 403 for a key that is wrong, shortened or absent,
  // 400 for a value of the wrong form, 404 for a well-formed one that isn't served. So "12a" gives
  // 400 and "13" gives 404, and ".." gives 400 where "beta" gives 404. The last case sets the
  // right key again, so just its path is at fault.
  const Case cases[] = {
      {"wrong key", kCheck, "psw", "806QPLMghk..wbtor.net.RRrrr.pin.57", 403},
      {"key prefix", kList, "psw", "k3y-for-tests", 403},
      {"no key", kCheck, nullptr, "", 403},
      {"platform", kCheck, "platform", "ios", 400},
      {"branch", kList, "branch", "beta", 404},
      {"branch outside", kList, "branch", "..", 400},
      {"channel", kCheck, "sdk", "xxx", 404},
      {"app version", kList, "majorver", "13", 404},
      {"app version text", kList, "majorver", "12a", 400},
      {"userver", kCheck, "userver", "", 400},
      {"server version", "/other/php/checkserver.php", "psw", kKey, 404},
  };
  RunningServer server(root(), settings());
  auto client = server.client();
  for (const auto& c : cases) {
    auto form = launcher_form(kKey);
    if (c.field == nullptr) {
      form.erase("psw");
    } else {
      // Changes the field in place. Adding it would leave two fields of one name, which is a case
      // of its own below.
      form.find(c.field)->second = c.value;
    }
    const auto result = client->Post(c.path, form);
    ASSERT_TRUE(result) << c.what << ": " << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status) << c.what;
    EXPECT_TRUE(result->body.empty()) << c.what << ": " << result->body;
  }
  auto in_address = launcher_form(kKey);
  in_address.erase("psw");
  // The key is correct but stands in the address instead of the form, and that is refused as a
  // malformed request.
  const auto query = client->Post(std::string(kCheck) + "?psw=" + kKey, in_address);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->status, 400);
  auto twice = launcher_form(kKey);
  // The form can hold a name more than once, so this adds a second key beside the right one. One
  // correct value among two is not enough.
  twice.emplace("psw", "other");
  const auto result = client->Post(kCheck, twice);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 403);
}

TEST_F(ServerTest, TheKeyNeverReachesTheLog) {
  RunningServer server(root(), settings());
  auto client = server.client();
  ASSERT_TRUE(client->Post(kCheck, launcher_form(kKey)));
  // A wrong key that contains the right one must stay out of the log as well.
  ASSERT_TRUE(client->Post(kCheck, launcher_form(std::string(kKey) + "x")));
  ASSERT_TRUE(client->Get(std::string(kFiles) + "/ui_main.ab?psw=" + kKey));
  const auto lines = server.log_lines();
  EXPECT_GE(lines.size(), 3u);
  // Searching for just the first part of the key also finds a shortened copy. The line count
  // checked before this keeps an empty log from passing.
  for (const auto& line : lines) EXPECT_EQ(line.find("k3y-for-tests"), std::string::npos) << line;
}

TEST_F(ServerTest, ContentFilesAreServedWholeAndPathsOutsideGet404) {
  // The link has an ordinary name inside the served folder, but its target lies outside the root.
  std::filesystem::create_symlink(dir_.path() / "secret.txt", folder_ / "link.ab");
  // Folders beside the release whose names end in ".partial" or ".old" are not served, although
  // they hold a file of a valid name. The notes.old written below shows that the ending matters
  // for folders and not for a file inside the release.
  write_file(folder_.parent_path() / "ver12.partial" / "ui_main.ab", "staged");
  write_file(folder_.parent_path() / "ver11.old" / "ui_main.ab", "replaced");
  write_file(folder_ / "notes.old", "a listed file");
  write_file(root() / "falcon0704" / "packages" / "game_13.apk", "PK-package");
  RunningServer server(root(), settings());
  auto client = server.client();
  const auto file = client->Get(std::string(kFiles) + "/ui_main.ab");
  ASSERT_TRUE(file) << httplib::to_string(file.error());
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, std::string(3000, 'u'));
  // A range gets exactly its bytes, also one inside the first block, and the
  // connection stays usable for the next request.
  auto reused = server.client();
  reused->set_keep_alive(true);
  // Both ends of a range are included, so 10-19 is ten bytes. The open range from 2990 runs to the
  // last byte, 2999, and is ten bytes long as well.
  for (const auto& [range, from, count] : {std::tuple{"bytes=10-19", 10, 10}, std::tuple{"bytes=2990-", 2990, 10}}) {
    const auto part = reused->Get(std::string(kFiles) + "/ui_main.ab", {{"Range", range}});
    ASSERT_TRUE(part) << range << ": " << httplib::to_string(part.error());
    EXPECT_EQ(part->status, 206) << range;
    EXPECT_EQ(part->body, read_file(folder_ / "ui_main.ab").substr(from, count)) << range;
  }
  // Surplus or missing bytes after a range reply would spoil this next reply on the same
  // connection.
  const auto after_range = reused->Get(std::string(kFiles) + "/hotfix.dll");
  ASSERT_TRUE(after_range) << httplib::to_string(after_range.error());
  EXPECT_EQ(after_range->body, "MZ-module-bytes");
  const auto listed = client->Get(std::string(kFiles) + "/notes.old");
  ASSERT_TRUE(listed) << httplib::to_string(listed.error());
  EXPECT_EQ(listed->body, "a listed file");
  const auto package = client->Get("/falcon0704/packages/game_13.apk");
  ASSERT_TRUE(package);
  EXPECT_EQ(package->body, "PK-package");
  const std::string files = kFiles;
  // Plain and encoded ways out of the root, other spellings of a served file, and names that exist
  // but aren't offered. The manifest is among them, as it is given out by the list script alone.
  // All get the same 404, which doesn't reveal whether something exists there.
  const std::vector<std::string> outside = {"/../secret.txt",
                                            "/falcon0704/../../secret.txt",
                                            "/%2e%2e/secret.txt",
                                            "/falcon0704/%2e%2e%2f%2e%2e%2fsecret.txt",
                                            "/..%5csecret.txt",
                                            files + "/link.ab",
                                            files + "/manifest.txt",
                                            files + "//ui_main.ab",
                                            files + "/./ui_main.ab",
                                            files,
                                            "/",
                                            files + "/missing.ab",
                                            "/falcon0704/release/def/android/ver12.partial/ui_main.ab",
                                            "/falcon0704/release/def/android/ver11.old/ui_main.ab"};
  for (const auto& path : outside) {
    const auto result = client->Get(path);
    ASSERT_TRUE(result) << path << ": " << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 404) << path;
    EXPECT_EQ(result->body.find("outside"), std::string::npos) << path;
  }
}

// Files of many blocks, whole and in ranges that start and end inside blocks,
// on one connection.
TEST_F(ServerTest, LargeFilesArriveWholeAndInRanges) {
  // 5243003 bytes: the extra 123 make the last block a partial one.
  std::string bytes(5 * 1024 * 1024 + 123, '\0');
  // Neighbouring bytes differ, starting with 0, 247 and 238, so a lost or repeated byte shows up
  // in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  write_file(folder_ / "large.ab", bytes);
  RunningServer server(root(), settings());
  auto client = server.client();
  client->set_keep_alive(true);
  const std::string path = std::string(kFiles) + "/large.ab";
  for (int round = 0; round < 2; ++round) {
    const auto whole = client->Get(path);
    ASSERT_TRUE(whole) << httplib::to_string(whole.error());
    EXPECT_EQ(whole->body.size(), bytes.size());
    // Compared as a truth value, because a failed EXPECT_EQ would print megabytes of content.
    EXPECT_TRUE(whole->body == bytes);
  }
  const auto part = client->Get(path, {{"Range", "bytes=65000-3000000"}});
  ASSERT_TRUE(part) << httplib::to_string(part.error());
  EXPECT_EQ(part->status, 206);
  // The end of a range is included, hence the + 1: 2935001 bytes are expected.
  EXPECT_TRUE(part->body == bytes.substr(65000, 3000000 - 65000 + 1));
}

// What no client library would send: several requests in one write, a head
// without its body, methods and framings the server does not take.
TEST_F(ServerTest, RawRequestsOnTheWireGetTheirAnswers) {
  RunningServer server(root(), settings());
  const std::string file = std::string(kFiles) + "/ui_main.ab";
  {
    TlsSocket socket("127.0.0.1", server.port());
    // The three requests arrive together, so the server must keep what it has read beyond the
    // first one and answer in order. The last range starts at 5000, behind the end of the
    // 3000-byte file, and has to give 416.
    ASSERT_TRUE(socket.send("GET " + file + " HTTP/1.1\r\n\r\nHEAD " + file + " HTTP/1.1\r\n\r\nGET " + file +
                            " HTTP/1.1\r\nRange: bytes=5000-\r\n\r\n"));
    // This text belongs to the 416 reply, the last of the three, so reading up to it collects the
    // earlier replies in full.
    const auto replies = socket.read_until("bytes */3000", 10);
    EXPECT_TRUE(replies.starts_with("HTTP/1.1 200 OK\r\n")) << replies;
    // Searching from position 1 passes over the first reply, which starts at 0.
    const auto second = replies.find("HTTP/1.1 200 OK", 1);
    ASSERT_NE(second, std::string::npos) << replies;
    // The first body must begin right behind its own head.
    EXPECT_EQ(replies.find(std::string(3000, 'u')), replies.find("\r\n\r\n") + 4);
    // The head of a HEAD reply is followed at once by the next reply.
    const auto head_end = replies.find("\r\n\r\n", second) + 4;
    EXPECT_EQ(replies.substr(head_end, 12), "HTTP/1.1 416") << replies;
  }
  {
    TlsSocket socket("127.0.0.1", server.port());
    auto form = std::string("psw=") + kKey + "&branch=release&sdk=def&platform=android&majorver=12&userver=12";
    ASSERT_TRUE(socket.send(std::string("POST ") + kCheck + " HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                            std::to_string(form.size()) + "\r\n\r\n"));
    // The body is held back until the interim reply has arrived. A server that waited for the body
    // first would let this read run out of time.
    EXPECT_EQ(socket.read_until("\r\n\r\n", 10), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(socket.send(form));
    EXPECT_NE(socket.read_until("@False", 10).find("200 OK"), std::string::npos);
  }
  // The chunked request and the one of 70000 bytes send a head without a body, so the refusal has
  // to come from the head alone. Each request gets a new connection and can't be affected by how
  // the previous one ended.
  const std::pair<std::string, std::string> refused[] = {
      {"DELETE " + file + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405"},
      {"POST " + std::string(kCheck) + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 501"},
      {"POST " + std::string(kCheck) + " HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", "HTTP/1.1 413"},
      {"POST /falcon0704/release/x.php HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404"},
      {"GET " + file + "%00.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const auto& [request, status] : refused) {
    TlsSocket socket("127.0.0.1", server.port());
    ASSERT_TRUE(socket.send(request));
    EXPECT_TRUE(socket.read_until("\r\n\r\n", 10).starts_with(status)) << request;
  }
  for (const auto& line : server.log_lines()) {
    // The length 3 is given explicitly, because a string built from the literal alone would stop
    // before the NUL. The requests above include an encoded NUL, which must not reach a log line
    // decoded.
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << line;
  }
}

TEST_F(ServerTest, EachFaultModeMisbehavesOnlyForItsFile) {
  const std::string file = std::string(kFiles) + "/ui_main.ab";
  const std::string other = std::string(kFiles) + "/hotfix.dll";
  const std::string good_digest = digest_of("ui_main.ab");
  {
    // The first two requests for ui_main.ab fail and the third succeeds. The request for the other
    // file in between doesn't use up one of the two failures.
    RunningServer server(root(), settings("fault_fail = ui_main.ab:2\n"), true);
    auto client = server.client();
    EXPECT_EQ(client->Get(file)->status, 503);
    EXPECT_EQ(client->Get(other)->status, 200);
    EXPECT_EQ(client->Get(file)->status, 503);
    EXPECT_EQ(client->Get(file)->status, 200);
    ASSERT_TRUE(server.server().reload());  // a reload starts the count again
    EXPECT_EQ(client->Get(file)->status, 503);
  }
  {
    RunningServer server(root(), settings("fault_wrong_bytes = ui_main.ab\nfault_500 = hotfix.dll\n"), true);
    auto client = server.client();
    const auto wrong = client->Get(file);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 200);
    EXPECT_EQ(wrong->body.size(), 3000u);
    // Status and length look right, so the digest is the only thing that gives this fault away.
    EXPECT_NE(body_digest(wrong->body), good_digest);
    EXPECT_EQ(client->Get(other)->status, 500);
    // Asked twice because this fault has no count and does not wear off.
    EXPECT_EQ(client->Get(other)->status, 500);
  }
  {
    RunningServer server(root(), settings("fault_cut = ui_main.ab\nfault_delay = checkserver.php:300\n"), true);
    auto client = server.client();
    const auto cut = client->Get(file);
    // The client may report a cut transfer as an error or hand over a short body; both count.
    EXPECT_TRUE(!cut || cut->body.size() < 3000u);
    // Taken before the client is made, so the measured time includes connecting. Only the lower
    // limit of 300 ms is checked, as a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    const auto check = server.client()->Post(kCheck, launcher_form(kKey));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(server.client()->Get(other)->status, 200);
  }
}

TEST_F(ServerTest, SettingsAreCheckedAndFaultsNeedTheirSwitch) {
  // Each text has one fault, and the message must contain the fragment beside it. Some texts leave
  // out access_key as well, and the bad value must be named even then. The characters "|" and "@"
  // are refused because they separate the fields of a reply. A min_app_version above 0 brings in
  // the need for a package address, which has to be https.
  const std::pair<std::string, std::string> cases[] = {
      {settings("fault_500 = hotfix.dll\n"), "--enable-faults"},
      {settings("closed = yes\n"), "closed"},
      {settings("colour = blue\n"), "unknown setting"},
      {"server_version = 12\n", "major.minor"},
      {"server_version = 99999999999.1\n", "major number"},
      {"server_version = -1.0\n", "major number"},
      {"package_size_mb = big\n", "package_size_mb"},
      {"package_size_mb = nan\n", "package_size_mb"},
      {"version_name = ../game\n", "version_name"},
      {"version_name = a|b\n", "'|'"},
      {"version_name = sdk_events.game\n", "keeps for itself"},
      {settings("min_app_version = 5\n"), "package_url"},
      {settings("min_app_version = 5\npackage_url = u\npackage_desc = a@b\n"), "'@'"},
      {settings("min_app_version = 5\npackage_url = http://127.0.0.1/game.apk\npackage_desc = d\n"), "https address"},
      {settings("min_app_version = 5\npackage_url = file:///etc/hostname\npackage_desc = d\n"), "https address"},
      {"access_key\n", "key = value"},
  };
  const auto path = dir_.path() / "bad.conf";
  for (const auto& [text, expected] : cases) {
    write_file(path, text);
    const auto loaded = load_server_settings(path, false);
    ASSERT_FALSE(loaded) << text;
    EXPECT_NE(loaded.error().find(expected), std::string::npos) << loaded.error();
    // The message names the settings file too, not only the faulty line.
    EXPECT_NE(loaded.error().find("bad.conf"), std::string::npos) << loaded.error();
  }
  // A folder in the file's place is refused, not read as an empty file of defaults.
  const auto folder = dir_.path() / "folder.conf";
  std::filesystem::create_directories(folder / "inside");
  const auto loaded = load_server_settings(folder, false);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("folder.conf is not a file"), std::string::npos) << loaded.error();
}

TEST_F(ServerTest, RefusesToStartWithItsKeysInsideTheServedFolder) {
  const auto key_copy = root() / "falcon0704" / "server.key";
  std::filesystem::copy_file(cert_dir() / "server.key", key_copy);
  const auto settings_inside = folder_ / "server.conf";
  write_file(settings_inside, settings());
  const auto settings_outside = dir_.path() / "server.conf";
  write_file(settings_outside, settings());
  struct Case {
    std::filesystem::path settings, private_key;
  };
  // In each pair only one of the two files lies inside the release folder, so the check on the
  // settings and the check on the private key are shown separately.
  for (const auto& c : {Case{settings_inside, cert_dir() / "server.key"}, Case{settings_outside, key_copy}}) {
    ServerOptions options;
    options.root = root();
    options.settings = c.settings;
    options.certificate = cert_dir() / "server.pem";
    options.private_key = c.private_key;
    // The refusal comes from creating the server, before it could answer a request.
    const auto created = UpdateServer::create(options);
    ASSERT_FALSE(created) << c.settings << " " << c.private_key;
    EXPECT_NE(created.error().find("inside the release folder"), std::string::npos) << created.error();
  }
}

// A proxy or a crowd of launchers opens many connections at once; a short
// accept queue drops them and each waits a second for its SYN to be resent.
TEST_F(ServerTest, ListensWithRoomForBurstsOfNewConnections) {
  RunningServer server(root(), settings());
  // Lists the listening TCP socket of this port without a header line. Error output is dropped, so
  // a missing ss leads to no line at all, and the test is skipped.
  const auto command = "ss -Hltn 'sport = :" + std::to_string(server.port()) + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512] = {};
  const bool listed = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  if (!listed) GTEST_SKIP() << "ss (iproute2) is not installed";
  std::istringstream fields(line);
  std::string state;
  long queued = 0;
  long backlog = 0;
  // For a listening socket the second column is the number of connections waiting and the third
  // the size of the accept queue. A line starting with "LISTEN 0 4096" gives a backlog of 4096.
  fields >> state >> queued >> backlog;
  EXPECT_EQ(state, "LISTEN") << line;
  EXPECT_GE(backlog, 128) << line;
}

TEST_F(ServerTest, ReloadKeepsOpenConnectionsAndRefusesBadSettings) {
  RunningServer server(root(), settings());
  auto client = server.client();
  client->set_keep_alive(true);
  ASSERT_EQ(split_dropping_empty(client->Post(kCheck, launcher_form(kKey))->body, '@')[0], "False");

  server.rewrite_settings(settings("closed = true\n"));
  ASSERT_TRUE(server.server().reload());
  // Sent by the client that made the first request, so the new settings must also apply to a
  // launcher that is already connected.
  const auto closed = client->Post(kCheck, launcher_form(kKey));
  ASSERT_TRUE(closed) << httplib::to_string(closed.error());
  EXPECT_EQ(split_dropping_empty(closed->body, '@')[0], "True");

  server.rewrite_settings("closed = maybe\n");
  const auto reloaded = server.server().reload();
  ASSERT_FALSE(reloaded);
  // "True" comes from the last good settings. Falling back to defaults after the failed reload
  // would give "False" here.
  EXPECT_EQ(split_dropping_empty(client->Post(kCheck, launcher_form(kKey))->body, '@')[0], "True");
}

}  // namespace
}  // namespace tools::test
