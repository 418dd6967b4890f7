// Reading request heads, forms and ranges the way the server acts on them.
#include <gtest/gtest.h>

#include "tools/server/http_reply.h"
#include "tools/server/http_request.h"

namespace tools {
namespace {

// Small enough that a single header value of this length takes a head over the limit.
constexpr std::size_t kLimit = 1024;

TEST(HttpRequest, ReadsACompleteHead) {
  // The blank line in front is skipped but still counts as consumed, so the body starts exactly at
  // parse.consumed. "Close" shows that the value is matched without regard to case.
  const std::string bytes =
      "\r\nPOST /falcon0704/php/checkserver.php?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 12\r\n"
      "Connection: Close\r\nExpect: 100-continue\r\n\r\nbody follows";
  const auto parse = parse_request_head(bytes, kLimit);
  ASSERT_EQ(parse.state, HeadParse::State::kComplete);
  EXPECT_EQ(bytes.substr(parse.consumed), "body follows");
  EXPECT_EQ(parse.head.method, "POST");
  EXPECT_EQ(parse.head.path, "/falcon0704/php/checkserver.php");
  EXPECT_TRUE(parse.head.has_query);
  EXPECT_EQ(parse.head.content_length, 12u);
  EXPECT_FALSE(parse.head.keep_alive);
  EXPECT_TRUE(parse.head.expect_continue);

  // Bare line feeds end lines as well. HTTP/1.0 closes the connection by default, so keep_alive is
  // true here because of the header, and false in the last check without it.
  const auto old = parse_request_head("GET /a%20b HTTP/1.0\nConnection: keep-alive\nRange: bytes=1-2\n\n", kLimit);
  ASSERT_EQ(old.state, HeadParse::State::kComplete);
  EXPECT_EQ(old.head.path, "/a b");
  EXPECT_TRUE(old.head.keep_alive);
  EXPECT_EQ(old.head.range, "bytes=1-2");
  EXPECT_FALSE(parse_request_head("GET / HTTP/1.0\r\n\r\n", kLimit).head.keep_alive);
}

TEST(HttpRequest, WaitsForTheRestOrRefuses) {
  struct Case {
    std::string bytes;
    HeadParse::State state;
    int status;
  };
  using State = HeadParse::State;
  // Status is 0 unless the head is refused. A head over the limit gives 431 whether or not its end
  // has arrived, so the server need not go on buffering. Two equal Content-Length values pass, but
  // 5 and 6 leave the body's end in doubt and are refused.
  const Case cases[] = {
      {"", State::kNeedMore, 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n", State::kNeedMore, 0},
      {"GET / HTTP/1.1\r\nX: " + std::string(kLimit, 'a'), State::kRefused, 431},
      {"GET / HTTP/1.1\r\nX: " + std::string(kLimit, 'a') + "\r\n\r\n", State::kRefused, 431},
      {"GET / HTTP/2.0\r\n\r\n", State::kRefused, 505},
      {"GET / FTP/1.0\r\n\r\n", State::kRefused, 400},
      {"GET http://host/ HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"GET /a%2 HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"GET /a%zz HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"GET /a.ab%00.txt HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"GET  / HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", State::kRefused, 400},
      {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", State::kRefused, 400},
      {"GET / HTTP/1.1\r\nX: a\x01\r\n\r\n", State::kRefused, 400},
      {"GET / HTTP/1.1\r\nno colon\r\n\r\n", State::kRefused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", State::kRefused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", State::kComplete, 0},
      {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", State::kRefused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", State::kRefused, 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", State::kRefused, 501},
      {"POST / HTTP/1.1\r\nExpect: something\r\n\r\n", State::kRefused, 417},
      {"GET / HTTP/1.1\r\nRange: bytes=0-1\r\nRange: bytes=2-3\r\n\r\n", State::kRefused, 400},
  };
  for (const auto& c : cases) {
    const auto parse = parse_request_head(c.bytes, kLimit);
    EXPECT_EQ(parse.state, c.state) << c.bytes;
    EXPECT_EQ(parse.status, c.status) << c.bytes;
  }
}

TEST(HttpRequest, DecodesForms) {
  // "+" must become a space before %2B is decoded, or the decoded plus would be lost as well:
  // "a%2Bb+c" gives "a+b c". The empty piece between "&&" is skipped, and a name without "=" still
  // counts as present.
  const auto form = decode_form("psw=a%2Bb+c&branch=release&&empty=&bare");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->find("psw")->second, "a+b c");
  EXPECT_EQ(form->find("branch")->second, "release");
  EXPECT_EQ(form->find("empty")->second, "");
  EXPECT_EQ(form->count("bare"), 1u);
  // One broken escape refuses the whole form.
  EXPECT_FALSE(decode_form("psw=%G1"));
  EXPECT_FALSE(decode_form("psw=%"));
}

TEST(HttpReply, ChoosesASingleRange) {
  using Kind = RangeChoice::Kind;
  struct Case {
    const char* header;
    std::uint64_t size;
    Kind kind;
    std::uint64_t from, count;
  };
  // Both ends of a range are included, so 10-19 is 10 bytes. An end past the file is cut: 90-500
  // of 100 leaves 10. "-30" asks for the last 30 bytes, from 70. A start at or past the end, or a
  // suffix of 0, is unsatisfiable, while a malformed, reversed, multiple or foreign-unit range is
  // ignored and the whole file sent.
  const Case cases[] = {
      {"", 100, Kind::kWhole, 0, 0},
      {"bytes=10-19", 100, Kind::kPart, 10, 10},
      {"bytes=90-", 100, Kind::kPart, 90, 10},
      {"bytes=90-500", 100, Kind::kPart, 90, 10},
      {"bytes=-30", 100, Kind::kPart, 70, 30},
      {"bytes=-300", 100, Kind::kPart, 0, 100},
      {"bytes=100-", 100, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-0", 100, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=20-10", 100, Kind::kWhole, 0, 0},
      {"bytes=0-1,5-6", 100, Kind::kWhole, 0, 0},
      {"items=0-1", 100, Kind::kWhole, 0, 0},
      {"bytes=x-1", 100, Kind::kWhole, 0, 0},
  };
  for (const auto& c : cases) {
    const auto range = choose_range(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind) << c.header;
    // For results other than kPart, both from and count are expected to be 0.
    EXPECT_EQ(range.from, c.from) << c.header;
    EXPECT_EQ(range.count, c.count) << c.header;
  }
}

}  // namespace
}  // namespace tools
