// A body file written and digested by the sink's worker: the digest over resumed parts, a
// writer that falls behind pausing the transfer, a full disk, and transfers cut short while
// the worker runs.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

std::string sha1_upper_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr);
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[digest[i] >> 4U];
    text += kDigits[digest[i] & 0x0FU];
  }
  return text;
}

// Bytes that differ from block to block, so a lost or repeated block changes the digest.
std::string varied_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<char>(state >> 24U);
  }
  return bytes;
}

std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

class BodySinkTest : public ::testing::Test {
 protected:
  // Larger than the sink's pool, so the worker falls behind and buffers are reused.
  static constexpr std::size_t kBodyBytes = 3 * BodySink::kBufferCount * BodySink::kBufferBytes;

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("body_sink_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "served");
    std::string error;
    pki_ = testing::make_test_pki(folder_, error);
    ASSERT_TRUE(error.empty()) << error;
    server_ = std::make_unique<HostileServer>(pki_.server_cert, pki_.server_key);
    ASSERT_TRUE(server_->running());
    body_ = varied_bytes(kBodyBytes);
    std::ofstream(folder_ / "served" / "body.bin", std::ios::binary) << body_;
    ASSERT_TRUE(server_->serve_folder("/files", folder_ / "served"));
    client_ = make_client();
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::unique_ptr<WebClient> make_client() {
    WebClientCreated created = WebClient::create({pki_.ca_cert.string()});
    EXPECT_TRUE(created.client) << created.error;
    return std::move(created.client);
  }

  WebRequest file_request(const std::string& path, const std::filesystem::path& file) {
    WebRequest request = WebRequest::get(server_->url(path));
    request.set_body_file(file);
    request.set_body_digest(BodyDigest::kSha1);
    return request;
  }

  void run(WebRequest& request) {
    client_->send(request);
    ASSERT_TRUE(client_->wait(request, 30s)) << request.url();
  }

  // Pumps until the request makes no progress over a few rounds (or is done).
  void pump_while_moving(const WebRequest& request) {
    std::uint64_t last = 0;
    for (int still = 0, rounds = 0; still < 3 && rounds < 200 && !request.is_done(); ++rounds) {
      client_->pump_until(std::chrono::steady_clock::now() + 30ms);
      still = request.downloaded_bytes() == last ? still + 1 : 0;
      last = request.downloaded_bytes();
    }
  }

  std::filesystem::path folder_;
  testing::TestPki pki_;
  std::unique_ptr<HostileServer> server_;
  std::unique_ptr<WebClient> client_;
  std::string body_;
};

// The digest is the whole file's, whether the body continues an earlier part (206) or a server
// that ignores the range starts it over; a transfer that broke off has none.
TEST_F(BodySinkTest, DigestCoversTheWholeFileIncludingResumedBytes) {
  // Not in whole blocks of the disk: the rest is written through the page cache.
  const std::size_t cut = BodySink::kBufferBytes * 5 / 2 + 1;
  const std::string whole = std::string(cut, 'c') + body_;
  std::ofstream(folder_ / "served" / "whole.bin", std::ios::binary) << whole;
  server_->close_midway("/cut", cut);
  server_->ignore_range("/ignores-range", whole);
  const std::filesystem::path file = folder_ / "resumed.bin";
  for (const std::string rest : {"/files/whole.bin", "/ignores-range"}) {
    SCOPED_TRACE(rest);
    std::filesystem::remove(file);
    WebRequest broken = file_request("/cut", file);
    broken.set_resumable();
    run(broken);
    EXPECT_EQ(broken.result(), WebResult::kConnectionError);
    EXPECT_TRUE(broken.body_digest().empty());
    ASSERT_GT(std::filesystem::file_size(folder_ / "resumed.bin.part"), 0U);

    WebRequest resumed = file_request(rest, file);
    resumed.set_resumable();
    run(resumed);
    ASSERT_EQ(resumed.result(), WebResult::kSuccess) << resumed.error();
    EXPECT_EQ(resumed.body_digest(), sha1_upper_hex(whole));
    EXPECT_TRUE(read_whole(file) == whole);
  }
}

// A writer that stops taking bytes (a pipe nobody reads yet) fills the pool: the transfer pauses
// instead of failing or holding the body in memory, and goes on, losing nothing, once it reads.
TEST_F(BodySinkTest, AWriterThatFallsBehindPausesTheTransferUntilItCatchesUp) {
  const std::filesystem::path file = folder_ / "piped.bin";
  const std::filesystem::path part = folder_ / "piped.bin.part";
  ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable opened;
  bool reading = false;
  std::string piped;
  std::thread reader([&] {
    const int fd = ::open(part.c_str(), O_RDONLY);
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return reading; });
    std::string block(64 * 1024, '\0');
    for (ssize_t got = 0; fd >= 0 && (got = ::read(fd, block.data(), block.size())) > 0;) {
      piped.append(block.data(), static_cast<std::size_t>(got));
    }
    if (fd >= 0) ::close(fd);
  });
  WebRequest request = file_request("/files/body.bin", file);
  client_->send(request);
  pump_while_moving(request);
  EXPECT_FALSE(request.is_done()) << request.error();
  EXPECT_LT(request.downloaded_bytes(), kBodyBytes);
  {
    const std::lock_guard lock(mutex);
    reading = true;
  }
  opened.notify_all();
  EXPECT_TRUE(client_->wait(request, 30s));
  reader.join();
  ASSERT_EQ(request.result(), WebResult::kSuccess) << request.error();
  EXPECT_EQ(request.downloaded_bytes(), kBodyBytes);
  EXPECT_TRUE(piped == body_) << piped.size() << " bytes arrived of " << kBodyBytes;
  EXPECT_EQ(request.body_digest(), sha1_upper_hex(body_));
}

// A write the disk refuses fails the request with the reason, and leaves nothing behind.
TEST_F(BodySinkTest, AFullDiskFailsTheRequestWithItsReason) {
  const std::filesystem::path file = folder_ / "full.bin";
  std::filesystem::create_symlink("/dev/full", folder_ / "full.bin.part");
  WebRequest request = file_request("/files/body.bin", file);
  run(request);
  EXPECT_EQ(request.result(), WebResult::kDataProcessingError);
  EXPECT_NE(request.error().find("No space left on device"), std::string::npos) << request.error();
  EXPECT_TRUE(request.body_digest().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_ / "full.bin.part")));
}

// Cut short while the worker writes: dropping a request removes its part; the client's end (the
// app quitting) keeps a resumable part with every byte taken. Either way the worker is gone.
TEST_F(BodySinkTest, ATransferCutShortStopsItsWorker) {
  server_->endless("/endless");
  const std::filesystem::path file = folder_ / "endless.bin";
  const std::filesystem::path part = folder_ / "endless.bin.part";
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "the client ends" : "the request is dropped");
    const std::size_t threads_before = thread_count();
    auto request = std::make_unique<WebRequest>(file_request("/endless", file));
    if (quit) request->set_resumable();
    client_->send(*request);
    while (request->downloaded_bytes() < 2 * BodySink::kBufferCount * BodySink::kBufferBytes) {
      client_->pump_until(std::chrono::steady_clock::now() + 10ms);
      ASSERT_FALSE(request->is_done()) << request->error();
    }
    if (quit) {
      client_.reset();
      EXPECT_EQ(request->error(), "Request aborted");
      ASSERT_TRUE(std::filesystem::exists(part));
      EXPECT_EQ(std::filesystem::file_size(part), request->downloaded_bytes());
      EXPECT_EQ(read_whole(part), std::string(request->downloaded_bytes(), 'x'));
    } else {
      request.reset();
      EXPECT_FALSE(std::filesystem::exists(part));
    }
    EXPECT_EQ(thread_count(), threads_before);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

}  // namespace
}  // namespace engine
