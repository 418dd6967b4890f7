// shell-server against clients that hold connections without finishing a
// request: idle sockets, heads dripped a byte at a time, too many from one
// address. Honest clients must still be answered; the deadlines run on a
// virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_support.h"

namespace tools::test {
namespace {

// The same value goes into the server settings and into the launcher's form; the server check in
// expect_answered relies on the two agreeing.
constexpr const char* kKey = "slow-clients-test-key-000000000000";
constexpr const char* kFile = "/falcon0704/release/def/android/ver12/ui_main.ab";
// The head stops inside a header value with no blank line after it, so the request stays
// unfinished and every further "a" only lengthens X-Drip.
constexpr const char* kDripHead = "GET /falcon0704/release/def/android/ver12/ui_main.ab HTTP/1.1\r\nX-Drip: ";

std::string settings() { return std::string("access_key = ") + kKey + "\n"; }

// Server time for tests that must cross a deadline without waiting for it. The function from
// clock() captures this object, so the tests declare the clock before the server, which is then
// destroyed first.
class ManualClock {
 public:
  ServerClock clock() {
    return [this] { return start_ + std::chrono::milliseconds(offset_ms_.load()); };
  }
  void advance(std::chrono::milliseconds by) { offset_ms_ += by.count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // Atomic because server code may read the clock while the test thread advances it.
  std::atomic<long long> offset_ms_{0};
};

class SlowClientsTest : public ::testing::Test {
 protected:
  // The body is 5000 equal letters: expect_answered checks the length, and the raw sockets wait
  // for "uuuuu" to know the body has begun.
  SlowClientsTest() {
    write_file(root() / "falcon0704" / "release" / "def" / "android" / "ver12" / "ui_main.ab", std::string(5000, 'u'));
  }
  // A subdirectory rather than the temporary directory itself, because RunningServer puts its
  // settings file beside the root; this way it stays inside dir_.
  std::filesystem::path root() const { return dir_.path() / "www"; }

  // The launcher's two exchanges: a server check and a content file.
  static void expect_answered(int port) {
    // A failed ASSERT leaves only this helper, so the calling test carries on to its own cleanup,
    // such as joining a thread.
    auto client = trusting_client(port);
    const auto check = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
    ASSERT_TRUE(check) << httplib::to_string(check.error());
    EXPECT_EQ(check->status, 200);
    const auto file = client->Get(kFile);
    ASSERT_TRUE(file) << httplib::to_string(file.error());
    EXPECT_EQ(file->body.size(), 5000u);
  }

  TempDir dir_;
};

// Owns plain descriptors, so a test that returns early on a failed ASSERT still closes them.
struct Sockets {
  std::vector<int> fds;
  ~Sockets() {
    for (const int fd : fds) ::close(fd);
  }
};

TEST_F(SlowClientsTest, HonestClientsAreAnsweredBesideIdleAndDrippingConnections) {
  constexpr int kIdle = 1000;
  constexpr int kDrips = 16;
  // Server and clients share this process, so 1000 connections already take about 2000
  // descriptors, one for each end; 4000 leaves room for the rest.
  if (!allow_open_files(4 * kIdle)) GTEST_SKIP() << "the open-file limit is below " << 4 * kIdle;
  RunningServer server(root(), settings());
  Sockets idle;
  for (int i = 0; i < kIdle; ++i) {
    // 50 a source address, under the cap per address.
    const int fd = connect_from("127.0.1." + std::to_string(1 + i / 50), server.port());
    ASSERT_GE(fd, 0) << "idle connection " << i;
    idle.fds.push_back(fd);
  }
  std::vector<std::unique_ptr<TlsSocket>> drips;
  for (int i = 0; i < kDrips; ++i) {
    drips.push_back(std::make_unique<TlsSocket>("127.0.2.1", server.port()));
    ASSERT_TRUE(drips.back()->ok());
    ASSERT_TRUE(drips.back()->send(kDripHead));
  }
  std::atomic<bool> dripping{true};
  // From here until the join, only this thread touches the drip sockets, so they need no lock. The
  // join must come before drips is destroyed.
  std::thread drip([&] {
    while (dripping) {
      for (auto& socket : drips) socket->send("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int round = 0; round < 5; ++round) expect_answered(server.port());
  dripping = false;
  drip.join();
}

TEST_F(SlowClientsTest, ConnectionsOverTheCapOfAnAddressAreClosedAtOnce) {
  ConnectionSettings connections;
  connections.max_per_address = 8;
  RunningServer server(root(), settings(), false, connections);
  Sockets crowd;
  for (int i = 0; i < 12; ++i) crowd.fds.push_back(connect_from("127.0.3.1", server.port()));
  // A connect can succeed in the kernel before the server has looked at the address, so the server
  // gets time to close the surplus before they are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int closed = 0;
  for (const int fd : crowd.fds) closed += closed_within(fd, std::chrono::milliseconds(0)) ? 1 : 0;
  // Twelve connections against a cap of 8 leave 12 - 8 = 4 closed.
  EXPECT_EQ(closed, 4);
  expect_answered(server.port());  // another address is not affected
  // A place freed is a place for the next connection from that address.
  for (const int fd : crowd.fds) {
    if (!closed_within(fd, std::chrono::milliseconds(0))) {
      ::close(fd);
      // The number is taken out so that the Sockets destructor doesn't close it again after
      // another socket has reused it. Erasing invalidates the loop's iterators, which is why the
      // break follows directly.
      std::erase(crowd.fds, fd);
      break;
    }
  }
  // The server needs a moment to notice the close; then 7 places are taken and the next connection
  // is the eighth.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TlsSocket next("127.0.3.1", server.port());
  ASSERT_TRUE(next.ok());
  ASSERT_TRUE(next.send(std::string("GET ") + kFile + " HTTP/1.1\r\n\r\n"));
  EXPECT_NE(next.read_until("uuuuu", 10).find("200 OK"), std::string::npos);
}

TEST_F(SlowClientsTest, RequestsThatMissTheirDeadlineAreDropped) {
  ManualClock clock;
  ConnectionSettings connections;
  connections.request_timeout = std::chrono::seconds(10);
  RunningServer server(root(), settings(), false, connections, clock.clock());
  const int idle = connect_from("127.0.0.1", server.port());
  TlsSocket drip("127.0.0.1", server.port());
  ASSERT_TRUE(drip.ok());
  ASSERT_TRUE(drip.send(kDripHead));
  TlsSocket kept("127.0.0.1", server.port());  // answered, then idle under keep-alive
  ASSERT_TRUE(kept.send(std::string("GET ") + kFile + " HTTP/1.1\r\n\r\n"));
  ASSERT_NE(kept.read_until("uuuuu", 10).find("200 OK"), std::string::npos);

  // Nine virtual seconds are inside the limit of 10, so the idle socket must still be open; the
  // 500 ms is real time for a wrong close to show.
  clock.advance(std::chrono::seconds(9));
  EXPECT_FALSE(closed_within(idle, std::chrono::milliseconds(500)));
  ASSERT_TRUE(drip.send("a"));  // bytes do not move the deadline on
  // Now 11 seconds have passed since the start. Had the byte above restarted the deadline, only 2
  // would count and the drip would survive.
  clock.advance(std::chrono::seconds(2));
  EXPECT_TRUE(closed_within(idle, std::chrono::seconds(10)));
  // Empty means that the server sent no response at all before the connection ended.
  EXPECT_EQ(drip.read_until("HTTP/1.1", 10), "");
  EXPECT_FALSE(drip.send(std::string(20000, 'a')));  // the server has closed it
  ::close(idle);
  expect_answered(server.port());
}

TEST_F(SlowClientsTest, AReaderThatStopsReadingIsDroppedAfterTheWriteTimeout) {
  // 32 << 20 is 33554432 bytes, meant to exceed what the socket buffers take in, so that the
  // server is left waiting to write.
  write_file(root() / "falcon0704" / "release" / "def" / "android" / "ver12" / "big.ab", std::string(32 << 20, 'b'));
  ManualClock clock;
  ConnectionSettings connections;
  connections.write_timeout = std::chrono::seconds(10);
  RunningServer server(root(), settings(), false, connections, clock.clock());
  TlsSocket reader("127.0.0.1", server.port());
  ASSERT_TRUE(reader.send("GET /falcon0704/release/def/android/ver12/big.ab HTTP/1.1\r\n\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the socket buffers fill; the server waits
  clock.advance(std::chrono::seconds(11));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Whatever was buffered arrives, then the end: far short of the 32 MB.
  const auto received = reader.read_until("never sent", 10);
  // The body holds only the letter b, so "never sent" can't match and the read goes on until the
  // connection ends or 10 seconds pass.
  EXPECT_TRUE(received.starts_with("HTTP/1.1 200 OK")) << received.substr(0, 100);
  EXPECT_LT(received.size(), 32u << 20);
  expect_answered(server.port());
}

// On a clock that never moves, a server that waited for the drip would never stop.
TEST_F(SlowClientsTest, StoppingDoesNotWaitForARequestStillArriving) {
  ManualClock clock;
  // Held by pointer so that reset() can run the destructor, which stops the server and joins its
  // thread, on a thread the test can watch.
  auto server = std::make_unique<RunningServer>(root(), settings(), false, ConnectionSettings{}, clock.clock());
  TlsSocket drip("127.0.0.1", server->port());
  ASSERT_TRUE(drip.send(kDripHead));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::atomic<bool> stopped{false};
  std::thread stopping([&] {
    server.reset();
    stopped = true;
  });
  // Up to 100 waits of 100 ms, about 10 real seconds, while the virtual clock stands still.
  for (int i = 0; i < 100 && !stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(stopped);
  if (!stopped) clock.advance(std::chrono::hours(1));  // let it end so the test can
  stopping.join();
}

TEST_F(SlowClientsTest, KeepAliveEndsAfterTheRequestLimit) {
  ConnectionSettings connections;
  connections.keep_alive_requests = 3;
  RunningServer server(root(), settings(), false, connections);
  auto client = server.client();
  client->set_keep_alive(true);
  // With a limit of 3, the third answer announces the close. The fourth request needs a new
  // connection, whose count starts again, so it reads keep-alive.
  for (const char* expected : {"keep-alive", "keep-alive", "close", "keep-alive"}) {
    const auto file = client->Get(kFile);
    ASSERT_TRUE(file) << httplib::to_string(file.error());
    EXPECT_EQ(file->get_header_value("Connection"), expected);
  }
}

}  // namespace
}  // namespace tools::test
