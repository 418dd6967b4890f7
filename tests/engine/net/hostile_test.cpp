// Web requests against a server that misbehaves on purpose: redirects off TLS, endless and
// oversized bodies, slow drips and dropped connections.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/net/web_client.h"
#include "tests/engine/net/file_bytes.h"
#include "tests/engine/net/hostile_server.h"
#include "tests/engine/net/test_pki.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::HostileServer;
using testing::read_whole;

// The certificates are made once for the suite, because that runs several openssl processes, while
// each test gets new servers and a new client, so hits and behaviours start empty. Members are
// destroyed in reverse order: the client goes first, before the servers wait for their connections
// to end.
class HostileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps two runs at the same time out of each other's folder.
    folder_ = std::make_unique<std::filesystem::path>(std::filesystem::temp_directory_path() /
                                                      ("hostile_test_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
    // A failure is only recorded in pki_error_ here; SetUp() then fails each test with its text.
    pki_ = std::make_unique<testing::TestPki>(testing::make_test_pki(*folder_, pki_error_));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    folder_.reset();
    pki_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(pki_error_.empty()) << pki_error_;
    tls_ = std::make_unique<HostileServer>(pki_->server_cert, pki_->server_key);
    plain_ = std::make_unique<HostileServer>();
    ASSERT_TRUE(tls_->running() && plain_->running());
    // The test CA signed the certificate tls_ uses, so requests to tls_ pass verification and can
    // only fail for the reason under test.
    WebClientCreated created = WebClient::create({pki_->ca_cert.string()});
    ASSERT_TRUE(created.client) << created.error;
    client_ = std::move(created.client);
  }

  // Sends and waits, with 20 s as the bound for a request that would otherwise hang. A failed
  // ASSERT leaves only this helper, so the calling test still goes on to its own checks.
  void run(WebRequest& request) {
    client_->send(request);
    ASSERT_TRUE(client_->wait(request, 20s)) << request.url();
  }

  static std::filesystem::path folder() { return *folder_; }
  static const testing::TestPki& pki() { return *pki_; }

  std::unique_ptr<HostileServer> tls_;
  std::unique_ptr<HostileServer> plain_;  // plain http, the place a redirect must not lead
  std::unique_ptr<WebClient> client_;

 private:
  static inline std::unique_ptr<std::filesystem::path> folder_;
  static inline std::unique_ptr<testing::TestPki> pki_;
  static inline std::string pki_error_;
};

// Follows redirects in both directions: https to https and http up to https succeed, while https
// down to http or to a local file fails with an error that says why.
TEST_F(HostileTest, RedirectsNeverLeaveTls) {
  tls_->answer("/hello", "hello over tls");
  tls_->redirect("/to-tls", tls_->url("/hello"));
  tls_->redirect("/to-http", plain_->url("/hello"), 301);
  tls_->redirect("/to-file", "file:///etc/hostname");
  plain_->answer("/hello", "hello in the clear");
  plain_->redirect("/up-to-tls", tls_->url("/hello"));
  // On success body_or_error is the exact body; on failure it is a fragment that the error must
  // contain.
  struct Case {
    std::string url;
    WebResult result;
    std::string body_or_error;
  };
  const Case cases[] = {
      {tls_->url("/to-tls"), WebResult::kSuccess, "hello over tls"},
      {tls_->url("/to-http"), WebResult::kConnectionError, "stays on https"},
      {tls_->url("/to-file"), WebResult::kConnectionError, "\"file\""},
      {plain_->url("/up-to-tls"), WebResult::kSuccess, "hello over tls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest request = WebRequest::get(c.url);
    run(request);
    // Comparing the names rather than the enum values makes a failure readable.
    EXPECT_EQ(to_string(request.result()), to_string(c.result)) << request.error();
    if (c.result == WebResult::kSuccess) {
      EXPECT_EQ(request.text(), c.body_or_error);
    } else {
      EXPECT_NE(request.error().find(c.body_or_error), std::string::npos) << request.error();
      EXPECT_TRUE(request.text().empty()) << request.text();
    }
  }
  // An error alone could also come after the target had been contacted; zero hits show that the
  // plain server was never asked.
  EXPECT_EQ(plain_->hits("/hello"), 0);
}

// A redirected form post ends as a protocol error that still carries the redirect's status, and
// the form's secret never reaches the plain server.
TEST_F(HostileTest, FormPostsFollowNoRedirect) {
  plain_->answer("/php/checkserver.php", "False@1@game|1.0|1|apk@False");
  // 307 and 308 ask for the same method and body again, which would resend the password in the
  // clear; the other three are commonly followed with a GET. Each pass replaces the behaviour of
  // the same path.
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    tls_->redirect("/php/checkserver.php", plain_->url("/php/checkserver.php"), status);
    WebForm form;
    form.add_field("psw", "secret-key");
    WebRequest request = WebRequest::post(tls_->url("/php/checkserver.php"), form);
    run(request);
    EXPECT_EQ(request.result(), WebResult::kProtocolError);
    EXPECT_EQ(request.response_code(), status);
    EXPECT_NE(request.error().find("not followed"), std::string::npos) << request.error();
  }
  EXPECT_EQ(plain_->hits("/php/checkserver.php"), 0);
  // Shows that the form did arrive at the first server, so the zero above is not due to a request
  // that was never sent.
  EXPECT_EQ(tls_->posted("/php/checkserver.php"), "psw=secret-key");
}

// The body has no end, so the request can only finish because the client stops reading by itself;
// the status stays the reported error, not the size of the page.
TEST_F(HostileTest, EndlessErrorPageKeepsOnlyItsStart) {
  tls_->endless("/broken", 500);
  WebRequest request = WebRequest::get(tls_->url("/broken"));
  run(request);
  EXPECT_EQ(request.result(), WebResult::kProtocolError);
  EXPECT_EQ(request.error(), "HTTP status 500");
  EXPECT_EQ(request.text().size(), kErrorPageKeptBytes);
}

// The limit has to hold for bodies kept in memory and written to a file, and both when the length
// is unknown until it is passed and when it is announced.
TEST_F(HostileTest, BodiesAboveTheLimitFailWithoutFillingMemoryOrDisk) {
  tls_->endless("/endless");
  tls_->answer("/announced", std::string(300 * 1024, 'a'));
  const std::filesystem::path file = folder() / "capped.bin";
  struct Case {
    std::string path;
    bool to_file;
    std::uint64_t most_bytes_read;  // what may have arrived before the request stopped
  };
  // For the endless body 64 KiB, one chunk of the server's, is allowed on top of the 256 KiB
  // limit, 327680 bytes in total. The announced 307200 bytes already exceed 262144, so that
  // request must stop before any body byte is counted.
  const Case cases[] = {
      {"/endless", false, 256 * 1024 + 64 * 1024},
      {"/endless", true, 256 * 1024 + 64 * 1024},
      {"/announced", true, 0},  // its length alone is over the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.to_file ? " to a file" : " to memory"));
    WebRequest request = WebRequest::get(tls_->url(c.path));
    request.set_body_limit(256 * 1024);
    if (c.to_file) request.set_body_file(file);
    run(request);
    EXPECT_EQ(request.result(), WebResult::kDataProcessingError);
    EXPECT_EQ(request.error(), "the answer is larger than the 262144 bytes allowed");
    EXPECT_LE(request.downloaded_bytes(), c.most_bytes_read);
    EXPECT_LE(request.text().size(), 256U * 1024U);
    // Neither the file nor its partial form may remain, which also lets the next case start from
    // an empty place.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder() / "capped.bin.part"));
  }
  // A body right at the limit is whole.
  WebRequest exact = WebRequest::get(tls_->url("/announced"));
  // The limit equals the body's 307200 bytes, so it is inclusive: only a larger body fails.
  exact.set_body_limit(300 * 1024);
  run(exact);
  EXPECT_EQ(exact.result(), WebResult::kSuccess) << exact.error();
  EXPECT_EQ(exact.text().size(), 300U * 1024U);
}

TEST_F(HostileTest, SlowDripFailsTheMinimumRate) {
  tls_->drip("/drip", 100ms);  // about 10 bytes a second, never stalling
  WebRequest request = WebRequest::get(tls_->url("/drip"));
  // A byte every 100 ms keeps the stall timeout from firing, so the minimum rate is what has to
  // end the request, well within the 20 s of run(). The drip's ten or so bytes a second are far
  // below 1000.
  request.set_stall_timeout(30);
  request.set_min_rate(1000, 2);
  run(request);
  EXPECT_EQ(request.result(), WebResult::kConnectionError);
  EXPECT_NE(request.error().find("too slow"), std::string::npos) << request.error();
  // Some bytes did arrive, so the failure is about speed and not about connecting.
  EXPECT_GT(request.downloaded_bytes(), 0U);
}

// The client reads TLS records ahead of the one it decodes; those it already holds must reach
// the request without more bytes on the socket. This server keeps idle connections open for
// ten minutes, so an answer whose last records sat unread would end only with its hang-up.
TEST_F(HostileTest, AnswersEndWhileTheServerKeepsTheConnectionOpen) {
  // A server of its own, because those of the fixture close idle connections after 5 s, which
  // would end a stuck answer and hide the fault as mere slowness.
  HostileServer holding(pki().server_cert, pki().server_key, 600s);
  ASSERT_TRUE(holding.running());
  // A TLS record carries at most 16 KiB of data, so these 307200 bytes need at least 19 of them.
  const std::string large(300 * 1024, 'x');  // many records, more than one read holds
  holding.answer("/small", "small");         // the head and the body in records of their own
  holding.answer("/large", large);
  // The same connection serves each in turn, the way the update flow's requests follow.
  for (const auto& [path, body] :
       {std::pair<std::string, std::string>{"/small", "small"}, {"/large", large}, {"/small", "small"}}) {
    SCOPED_TRACE(path);
    WebRequest request = WebRequest::get(holding.url(path));
    run(request);
    // An answer that waited for the hang-up would take up to 600 s, so it would already have
    // failed the 20 s wait in run().
    EXPECT_EQ(request.result(), WebResult::kSuccess) << request.error();
    EXPECT_EQ(request.text(), body);
  }
  // `holding` is local and is destroyed before the fixture's client_, so the order has to be
  // forced here.
  client_.reset();  // its connection closes before the server waits for it to
}

TEST_F(HostileTest, DroppedConnectionFailsAndLeavesNoFile) {
  // The server announces 204800 bytes and sends 102400. Without set_resumable() the part that
  // arrived is of no use and must be deleted.
  tls_->close_midway("/cut", 100 * 1024);
  const std::filesystem::path file = folder() / "cut.bin";
  WebRequest request = WebRequest::get(tls_->url("/cut"));
  request.set_body_file(file);
  run(request);
  EXPECT_EQ(request.result(), WebResult::kConnectionError);
  EXPECT_FALSE(request.error().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder() / "cut.bin.part"));
}

// A resumable transfer that broke off keeps its part; the next one asks for the rest, and its
// handler sees the whole file in order. A server that ignores the range starts it over.
TEST_F(HostileTest, ResumableTransferContinuesWhereItBrokeOff) {
  // The cut server fills its body with 'c', so the first 102400 bytes of `whole` must be the same
  // for the kept part to be a true beginning of it; the 'd' bytes after it show where the second
  // transfer took over.
  constexpr std::size_t kCut = 100 * 1024;
  const std::string whole = std::string(kCut, 'c') + std::string(50 * 1024, 'd');
  const std::filesystem::path served = folder() / "served";
  std::filesystem::create_directories(served);
  {
    std::ofstream out(served / "cut.bin", std::ios::binary);
    out << whole;
  }
  ASSERT_TRUE(tls_->serve_folder("/files", served));
  tls_->close_midway("/cut", kCut);
  tls_->ignore_range("/whole", whole);
  const std::filesystem::path file = folder() / "resumed.bin";
  // The handler inside the returned request refers to `seen`, so the caller's string has to
  // outlive the request; in the loop it is declared first for that reason.
  auto fetch = [&](const std::string& path, std::string& seen) {
    WebRequest request = WebRequest::get(tls_->url(path));
    request.set_body_file(file);
    request.set_resumable();
    request.set_chunk_handler([&seen](std::span<const std::uint8_t> chunk) {
      seen.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      return true;
    });
    run(request);
    return request;
  };
  // The mounted folder honours the range and sends only the rest, while /whole answers 200 with
  // everything.
  for (const std::string rest : {"/files/cut.bin", "/whole"}) {
    SCOPED_TRACE(rest);
    // Clears the finished file of the previous pass; removing a file that is not there is no
    // error.
    std::filesystem::remove(file);
    std::string seen;
    const WebRequest cut = fetch("/cut", seen);
    EXPECT_EQ(cut.result(), WebResult::kConnectionError);
    ASSERT_TRUE(std::filesystem::exists(folder() / "resumed.bin.part"));
    // How much was written before the break is measured, not assumed to be kCut. It must be above
    // zero, or the second transfer would not be a resumption.
    const auto kept = std::filesystem::file_size(folder() / "resumed.bin.part");
    ASSERT_GT(kept, 0U);
    // Emptied so that the second request has to show its handler the kept bytes as well, not just
    // the new ones.
    seen.clear();
    const WebRequest rest_request = fetch(rest, seen);
    ASSERT_EQ(rest_request.result(), WebResult::kSuccess) << rest_request.error();
    // A plain comparison keeps 150 KiB of text out of a failure message, which gives the first
    // differing position instead.
    EXPECT_TRUE(seen == whole) << seen.size() << " bytes seen, first differing at "
                               << std::mismatch(seen.begin(), seen.end(), whole.begin(), whole.end()).first -
                                      seen.begin();
    EXPECT_TRUE(read_whole(file) == whole);
    // If 102400 bytes were kept, the resumed transfer downloads the remaining 51200, while the
    // server that ignores the range makes it 153600.
    EXPECT_EQ(rest_request.downloaded_bytes(), rest == "/whole" ? whole.size() : whole.size() - kept);
    EXPECT_FALSE(std::filesystem::exists(folder() / "resumed.bin.part"));
  }
}

TEST_F(HostileTest, NetworkOnlyRequestsNeverReadLocalFiles) {
  // A file URL, an absolute path and a relative one: once set_network_only() is called, each is
  // refused with an error that repeats it as given.
  for (const std::string url : {"file:///etc/hostname", "/etc/hostname", "etc/hostname"}) {
    SCOPED_TRACE(url);
    WebRequest request = WebRequest::get(url);
    request.set_network_only();
    run(request);
    EXPECT_EQ(request.result(), WebResult::kConnectionError);
    EXPECT_EQ(request.error(), "not a network address: " + url);
    EXPECT_TRUE(request.text().empty());
  }
}

}  // namespace
}  // namespace engine
