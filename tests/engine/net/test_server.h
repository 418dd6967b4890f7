// test_server.h — a small HTTP or HTTPS server on 127.0.0.1 for the web request tests.
//
// Routes: /hello, /missing (404), /slow (answers after 3 s), /stall (one chunk, then silence),
// /big (kBigSize bytes in timed chunks, with a length), /form (echoes a POST's raw body),
// /redirect (to /hello), /to-file (redirect to a file:// address).
#pragma once

#include <mutex>
#include <string>

#include "tests/engine/net/loopback_server.h"

namespace engine::testing {

inline constexpr std::size_t kBigSize = 512 * 1024;

// The byte at `index` of /big, so a test can check every byte.
inline char big_byte(std::size_t index) { return static_cast<char>('a' + index % 23); }

class TestServer : public LoopbackServer {
 public:
  // Plain HTTP.
  TestServer();
  // HTTPS with this certificate and key.
  TestServer(const std::string& cert, const std::string& key);
  ~TestServer();

  // What /form saw last.
  struct FormSeen {
    std::string expect_header;  // the Expect header, empty when absent
    std::string content_type;
    std::string psw;   // the "psw" field as the server decoded it
    std::string name;  // the "name" field as the server decoded it
  };
  FormSeen form_seen() const;

 private:
  void add_routes();

  mutable std::mutex mutex_;
  FormSeen form_seen_;
};

}  // namespace engine::testing
