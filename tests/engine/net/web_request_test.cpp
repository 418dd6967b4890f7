/*
 * Drives WebClient and WebRequest against a live loopback server and compares result, code, text
 * and error with what each route should give. The server and a scratch folder are shared by the
 * fixture's tests, while SetUp gives each test a fresh client. Tests that care just about the
 * outcome call run(), which sends and blocks; those that look at a request in mid-transfer call
 * send() and then pump() or wait() themselves. The last two tests need no server, as they check
 * form escaping and a refused client creation.
 */
#include "engine/net/web_client.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_pki.h"
#include "test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string big_body() {
  std::string body(testing::kBigSize, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = testing::big_byte(i);
  return body;
}

// A port that nothing listens on: bound once, then closed again.
int closed_port() {
  // The zeroed address asks for port 0, which makes the system pick a free port; getsockname()
  // then reads back which one it was. The socket is never put into the listening state.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class WebRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("web_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    server_ = std::make_unique<TestServer>();
  }
  static void TearDownTestSuite() {
    // The members are static, so without this the server would live on until the process exits.
    server_.reset();
    std::filesystem::remove_all(folder_);
  }

  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so the tests can use client_ without checking
    // it.
    ASSERT_TRUE(server_->running());
    WebClientCreated created = WebClient::create({});
    ASSERT_TRUE(created.client) << created.error;
    client_ = std::move(created.client);
  }

  // Sends and waits; the limit only guards against a hang.
  void run(WebRequest& request) {
    // The assertion below leaves just this function when it fails, so the caller's own checks
    // still run and report the state of the unfinished request.
    client_->send(request);
    ASSERT_TRUE(client_->wait(request, 10s)) << request.url();
  }

  static std::filesystem::path folder() { return folder_; }
  static TestServer& server() { return *server_; }

  std::unique_ptr<WebClient> client_;

 private:
  static inline std::filesystem::path folder_;
  static inline std::unique_ptr<TestServer> server_;
};

TEST_F(WebRequestTest, HttpOutcomes) {
  struct Case {
    std::string url;
    WebResult result;
    long code;
    std::string body;
    std::string error_part;
  };
  // A 404 still delivers its page as text. The redirect to a file address is not followed, so its
  // own code 302 stays and the text is empty. With no answer at all the code is 0, and "onnect"
  // matches the word with either a capital or a small first letter.
  const Case cases[] = {
      {server().url("/hello"), WebResult::kSuccess, 200, "hello world", ""},
      {server().url("/missing"), WebResult::kProtocolError, 404, "no such page", "404"},
      {server().url("/redirect"), WebResult::kSuccess, 200, "hello world", ""},
      {server().url("/to-file"), WebResult::kConnectionError, 302, "", "file"},
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/hello", WebResult::kConnectionError, 0, "", "onnect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest request = WebRequest::get(c.url);
    run(request);
    // Comparing the names makes a failure print readable words instead of enum numbers.
    EXPECT_EQ(to_string(request.result()), to_string(c.result)) << request.error();
    EXPECT_EQ(request.response_code(), c.code);
    EXPECT_EQ(request.text(), c.body);
    // Progress is 1 for any finished request, failed ones included.
    EXPECT_EQ(request.download_progress(), 1.0F);
    if (c.error_part.empty()) {
      EXPECT_EQ(request.error(), "");
    } else {
      EXPECT_NE(request.error().find(c.error_part), std::string::npos) << request.error();
    }
  }
}

TEST_F(WebRequestTest, TimeOutEndsASlowRequestAndBoundedWaitReturnsEarly) {
  WebRequest request = WebRequest::get(server().url("/slow"));
  request.set_timeout(1);
  const auto start = std::chrono::steady_clock::now();
  client_->send(request);
  // The 200 ms limit belongs to this wait and not to the request: when it runs out, the request is
  // still in flight and can be pumped further.
  EXPECT_FALSE(client_->wait(request, 200ms));
  EXPECT_FALSE(request.is_done());
  EXPECT_EQ(request.result(), WebResult::kInProgress);
  // The boot copy's pattern: poll until done; the request's own time-out ends the loop.
  while (!request.is_done()) client_->pump();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(request.result(), WebResult::kConnectionError);
  EXPECT_FALSE(request.error().empty());
  // The 1 s time-out should fire close to 1 s. The upper bound stays below the 3 s that /slow
  // takes, so a request that ended because the answer came would fail here.
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 2500ms);
}

TEST_F(WebRequestTest, StallTimeOutFailsWhenBytesStopArriving) {
  WebRequest request = WebRequest::get(server().url("/stall"));
  // The route sends 5 bytes and then stays silent for up to 4 s, so a 1 s limit on silence ends
  // the request well before the server does. The bytes that did arrive remain counted.
  request.set_stall_timeout(1);
  run(request);
  EXPECT_EQ(request.result(), WebResult::kConnectionError);
  EXPECT_EQ(request.error(), "no data received for 1 seconds");
  EXPECT_EQ(request.downloaded_bytes(), 5U);
}

TEST_F(WebRequestTest, ProgressRisesFromZeroToOneWhilePumpedPerFrame) {
  WebRequest request = WebRequest::get(server().url("/big"));
  EXPECT_EQ(request.download_progress(), 0.0F);
  client_->send(request);
  std::vector<float> seen;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!request.is_done() && std::chrono::steady_clock::now() < give_up) {
    client_->pump();
    // Sampled after the pump, so the pass that finishes the transfer also records its progress;
    // that is why the last sample must be exactly 1. Equal neighbours are fine for is_sorted, as
    // many frames bring no new data.
    seen.push_back(request.download_progress());
    std::this_thread::sleep_for(2ms);  // one frame
  }
  ASSERT_EQ(request.result(), WebResult::kSuccess) << request.error();
  EXPECT_EQ(request.text(), big_body());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0F && p < 1.0F; }));
  EXPECT_EQ(seen.back(), 1.0F);
}

TEST_F(WebRequestTest, BodyStreamsToAFileThroughTheChunkHandler) {
  const std::filesystem::path file = folder() / "big.bin";
  std::size_t handled = 0;
  WebRequest request = WebRequest::get(server().url("/big"));
  request.set_body_file(file);
  // The handler and the file both receive the whole body, and text() stays empty because the data
  // is not kept in memory as well.
  request.set_chunk_handler([&handled](std::span<const std::uint8_t> chunk) {
    handled += chunk.size();
    return true;
  });
  run(request);
  ASSERT_EQ(request.result(), WebResult::kSuccess) << request.error();
  EXPECT_EQ(handled, testing::kBigSize);
  EXPECT_EQ(request.downloaded_bytes(), testing::kBigSize);
  EXPECT_TRUE(request.text().empty());
  EXPECT_EQ(read_all(file), big_body());

  // An error page neither replaces the earlier file nor reaches the handler.
  handled = 0;
  // This request targets the file that the first one filled, so an error page written there would
  // show up as changed content. The page goes to text() instead, and no ".part" file may be left
  // beside the target.
  WebRequest missing = WebRequest::get(server().url("/missing"));
  missing.set_body_file(file);
  missing.set_chunk_handler([&handled](std::span<const std::uint8_t> chunk) {
    handled += chunk.size();
    return true;
  });
  run(missing);
  EXPECT_EQ(missing.result(), WebResult::kProtocolError);
  EXPECT_EQ(missing.text(), "no such page");
  EXPECT_EQ(handled, 0U);
  EXPECT_EQ(read_all(file), big_body());
  EXPECT_FALSE(std::filesystem::exists(folder() / "big.bin.part"));
}

TEST_F(WebRequestTest, RefusedBodyIsADataProcessingError) {
  WebRequest refused = WebRequest::get(server().url("/big"));
  // Returning false refuses the chunk and ends the transfer with an error of its own kind,
  // distinct from a network failure.
  refused.set_chunk_handler([](std::span<const std::uint8_t>) { return false; });
  run(refused);
  EXPECT_EQ(refused.result(), WebResult::kDataProcessingError);
  EXPECT_EQ(refused.error(), "the body handler refused the data");

  WebRequest unwritable = WebRequest::get(server().url("/hello"));
  // The parent folder does not exist, so the file cannot be opened even though the server answers
  // normally. The error has to name the path.
  unwritable.set_body_file(folder() / "no-such-folder" / "x.bin");
  run(unwritable);
  EXPECT_EQ(unwritable.result(), WebResult::kDataProcessingError);
  EXPECT_NE(unwritable.error().find("no-such-folder"), std::string::npos) << unwritable.error();
}

TEST_F(WebRequestTest, FormPostArrivesEscapedWithoutExpectHandshake) {
  const std::string key = "806QPLMghk..wbtor.net.RRrrr.pin.57";
  WebForm form;
  form.add_field("psw", key);
  form.add_field("name", "a b&c=d/%+\xe7\xa7\x8b");
  form.add_field("majorver", "100");
  WebRequest request = WebRequest::post(server().url("/form"), form);
  run(request);
  ASSERT_EQ(request.result(), WebResult::kSuccess) << request.error();
  // /form echoes the raw body, so this checks the bytes as sent: the space becomes +, the
  // characters & = / % + become %26 %3D %2F %25 %2B, and the three bytes of the last character are
  // escaped one by one. The checks on `seen` then prove that a server decodes them back to the
  // original values.
  EXPECT_EQ(request.text(), "psw=" + key + "&name=a+b%26c%3Dd%2F%25%2B%E7%A7%8B&majorver=100");
  const TestServer::FormSeen seen = server().form_seen();
  EXPECT_EQ(seen.psw, key);
  EXPECT_EQ(seen.name, "a b&c=d/%+\xe7\xa7\x8b");
  EXPECT_EQ(seen.expect_header, "");
  EXPECT_EQ(seen.content_type, "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, FilesAreReadThroughTheSameRequest) {
  // The space in the name lets the table below try both a literal space and %20 for the same file.
  const std::filesystem::path file = folder() / "ab list.txt";
  std::ofstream(file, std::ios::binary) << "a|b|c|d\n";
  struct Case {
    std::string url;
    WebResult result;
    std::string body_or_error;
  };
  // The scheme may be in capitals, the host may be localhost, and a bare path works without a
  // scheme. A missing file, a folder and an unsupported scheme all end as connection errors. The
  // code stays 0 even on success, since no HTTP answer is involved.
  const Case cases[] = {
      {"file://" + file.string(), WebResult::kSuccess, "a|b|c|d\n"},
      {"file://" + (folder() / "ab%20list.txt").string(), WebResult::kSuccess, "a|b|c|d\n"},
      {"FILE://localhost" + file.string(), WebResult::kSuccess, "a|b|c|d\n"},
      {file.string(), WebResult::kSuccess, "a|b|c|d\n"},
      {(folder() / "missing.ab").string(), WebResult::kConnectionError, "missing.ab"},
      {"file://" + folder().string(), WebResult::kConnectionError, "folder"},
      {"ftp://127.0.0.1/x", WebResult::kConnectionError, "unsupported address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebRequest request = WebRequest::get(c.url);
    run(request);
    EXPECT_EQ(to_string(request.result()), to_string(c.result));
    EXPECT_EQ(request.response_code(), 0);
    if (c.result == WebResult::kSuccess) {
      EXPECT_EQ(request.text(), c.body_or_error);
      EXPECT_EQ(request.error(), "");
    } else {
      EXPECT_NE(request.error().find(c.body_or_error), std::string::npos) << request.error();
    }
  }
}

TEST_F(WebRequestTest, SendingTwiceEndsTheRequestAsAConnectionError) {
  const std::string twice = "request for " + server().url("/slow") + " was sent twice; make a new one";
  WebRequest in_flight = WebRequest::get(server().url("/slow"));
  client_->send(in_flight);
  // One pump gets the transfer going, so the second send meets a request that is really under way.
  // It must end that request and take it out of the client's count.
  client_->pump();
  client_->send(in_flight);
  EXPECT_TRUE(in_flight.is_done());
  EXPECT_EQ(in_flight.result(), WebResult::kConnectionError);
  EXPECT_EQ(in_flight.error(), twice);
  EXPECT_EQ(client_->in_flight(), 0U);

  WebRequest done = WebRequest::get(server().url("/hello"));
  run(done);
  ASSERT_EQ(done.result(), WebResult::kSuccess);
  // Set after the request has finished: the refused second send must not create this file.
  done.set_body_file(folder() / "resent.bin");
  client_->send(done);  // a stale success must not pass for the answer of a new request
  EXPECT_EQ(done.result(), WebResult::kConnectionError);
  EXPECT_NE(done.error().find("sent twice"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder() / "resent.bin"));

  WebRequest moved = WebRequest::get(server().url("/hello"));
  WebRequest taker = std::move(moved);
  client_->send(moved);  // a moved-from handle has no request to end
  EXPECT_EQ(client_->in_flight(), 0U);
}

TEST_F(WebRequestTest, AbortAndDroppedHandlesEndTheTransfer) {
  WebRequest request = WebRequest::get(server().url("/hello"));
  run(request);
  request.abort();  // too late: the outcome stays
  EXPECT_EQ(request.result(), WebResult::kSuccess);

  WebRequest slow = WebRequest::get(server().url("/slow"));
  client_->send(slow);
  client_->pump();
  // Aborting completes the request at once, with no further pump needed.
  slow.abort();
  EXPECT_TRUE(slow.is_done());
  EXPECT_EQ(slow.result(), WebResult::kConnectionError);
  EXPECT_EQ(slow.error(), "Request aborted");
  EXPECT_EQ(client_->in_flight(), 0U);

  {
    // The handle goes out of scope while its transfer runs. Its destruction must take the transfer
    // out of the client and leave no partial file behind.
    WebRequest dropped = WebRequest::get(server().url("/slow"));
    dropped.set_body_file(folder() / "dropped.bin");
    client_->send(dropped);
    client_->pump();
    EXPECT_EQ(client_->in_flight(), 1U);
  }
  EXPECT_EQ(client_->in_flight(), 0U);
  EXPECT_FALSE(std::filesystem::exists(folder() / "dropped.bin.part"));
  // Pumping once more shows that the client keeps nothing that refers to the dropped request.
  client_->pump();
}

TEST(WebFormTest, EscapesLikeAFormBody) {
  // Letters, digits and * - . _ pass unchanged. Other bytes become % and two capital hex digits,
  // apart from the space, which becomes +; so ~ turns into %7E and a lone newline into %0A, with
  // no carriage return added.
  EXPECT_EQ(form_escape("azAZ09*-._"), "azAZ09*-._");
  EXPECT_EQ(form_escape(" "), "+");
  EXPECT_EQ(form_escape("~!'()&=+%\n"), "%7E%21%27%28%29%26%3D%2B%25%0A");
  WebForm form;
  EXPECT_EQ(form.encoded(), "");
  // An empty value keeps its equals sign, and a repeated name is sent again in the order added
  // instead of replacing the first.
  form.add_field("k", "");
  form.add_field("k", "v w");
  EXPECT_EQ(form.encoded(), "k=&k=v+w");
}

TEST(WebClientTest, MissingTrustedCaFileIsRefused) {
  const WebClientCreated created = WebClient::create({"/no/such/ca.pem"});
  EXPECT_FALSE(created.client);
  EXPECT_NE(created.error.find("/no/such/ca.pem"), std::string::npos);
}

}  // namespace
}  // namespace engine
