/*
 * Turns received bytes into a request head, and a form body into fields. The head parser keeps no
 * state between calls: it starts at the first byte each time, so the caller passes everything
 * received so far and calls again once more has arrived. The request line is read first because it
 * sets the version and the default for keep-alive, which the header lines then adjust. The first
 * fault ends parsing with the status to answer.
 */
#include "tools/server/http_request.h"

#include <algorithm>
#include <charconv>

namespace tools {
namespace {

bool token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Nothing is returned for a "%" without two hex digits after it. "%41" becomes "A", while "%4" at
// the end of the text fails the length check. Decoding is a single pass, so "%2541" yields "%41"
// and not "A".
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      decoded.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
  }
  return decoded;
}

HeadParse refuse(int status) {
  HeadParse parse;
  parse.state = HeadParse::State::kRefused;
  parse.status = status;
  return parse;
}

// "METHOD /target HTTP/1.x"
bool read_request_line(std::string_view line, RequestHead& head, int& status) {
  // Faults in the line count as 400 unless the version check below picks another status.
  status = 400;
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  // The first and last space delimit the target, so a line needs two separate ones and a method
  // before them. An extra space ends up inside the target and is refused there.
  if (first == std::string_view::npos || first == last || first == 0) return false;
  const auto method = line.substr(0, first);
  const auto target = line.substr(first + 1, last - first - 1);
  const auto version = line.substr(last + 1);
  if (!std::all_of(method.begin(), method.end(), token_char)) return false;
  if (target.empty() || target.front() != '/') return false;
  if (std::any_of(target.begin(), target.end(), [](char c) { return c <= ' ' || c == 0x7f; })) return false;
  // "HTTP/2.0" gets 505, since it names the protocol in a version not served here; "FTP/1.1" gets
  // 400.
  if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." || (version[7] != '0' && version[7] != '1')) {
    status = version.starts_with("HTTP/") ? 505 : 400;
    return false;
  }
  // The query is split off before decoding, so an escaped "%3F" stays part of the path.
  const auto query = target.find('?');
  auto path = percent_decode(target.substr(0, query), false);
  // A decoded NUL would cut the file name short where the operating system reads it.
  if (!path || path->find('\0') != std::string::npos) return false;
  head.method = std::string(method);
  head.path = std::move(*path);
  head.has_query = query != std::string_view::npos;
  head.minor_version = version[7] - '0';
  // The version's default: HTTP/1.1 keeps the connection, HTTP/1.0 closes it. A Connection header
  // read later may change this.
  head.keep_alive = head.minor_version == 1;
  return true;
}

// Expects minor_version to be set already: "keep-alive" counts only for HTTP/1.0, so under 1.1 it
// cannot undo a "close". Other tokens are ignored.
void read_connection_tokens(std::string_view value, RequestHead& head) {
  while (!value.empty()) {
    const auto comma = value.find(',');
    const auto token = trim(value.substr(0, comma));
    if (equal_ignoring_case(token, "close")) head.keep_alive = false;
    if (equal_ignoring_case(token, "keep-alive") && head.minor_version == 0) head.keep_alive = true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

// One "name: value" line; the status that refuses the request otherwise.
int read_header(std::string_view line, RequestHead& head, bool& has_length) {
  const auto colon = line.find(':');
  // No trimming is done on the name, so "Host : x" fails the token check on its space.
  if (colon == std::string_view::npos || colon == 0) return 400;
  const auto name = line.substr(0, colon);
  if (!std::all_of(name.begin(), name.end(), token_char)) return 400;
  const auto value = trim(line.substr(colon + 1));
  if (std::any_of(value.begin(), value.end(),
                  [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; })) {
    return 400;
  }
  if (equal_ignoring_case(name, "content-length")) {
    std::uint64_t length = 0;
    const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), length);
    // The whole value must be one number that fits 64 bits; "+5", "5, 5" and an empty value get
    // 400.
    if (value.empty() || code != std::errc{} || end != value.data() + value.size()) return 400;
    // A repeated header with the same number is accepted; has_length tells a first header from a
    // repeat even when the length is 0.
    if (has_length && length != head.content_length) return 400;
    has_length = true;
    head.content_length = length;
  } else if (equal_ignoring_case(name, "transfer-encoding")) {
    // The body's extent is known only from Content-Length, so a request with a transfer coding is
    // refused.
    return 501;
  } else if (equal_ignoring_case(name, "connection")) {
    read_connection_tokens(value, head);
  } else if (equal_ignoring_case(name, "expect")) {
    if (!equal_ignoring_case(value, "100-continue")) return 417;
    head.expect_continue = true;
  } else if (equal_ignoring_case(name, "range")) {
    if (!head.range.empty()) return 400;
    head.range = std::string(value);
  }
  return 0;
}

}  // namespace

HeadParse parse_request_head(std::string_view bytes, std::size_t limit) {
  HeadParse parse;
  std::size_t position = 0;
  // Blank lines before a request line are tolerated (a client's stray CR LF
  // after a body).
  while (position < bytes.size() && (bytes[position] == '\r' || bytes[position] == '\n')) ++position;
  bool request_line = true;
  bool has_length = false;
  while (true) {
    const auto end = bytes.find('\n', position);
    if (end == std::string_view::npos) {
      // No line end yet: wait for more while the bytes fit the limit. With a limit of 16384, 16384
      // bytes still wait and 16385 are refused. Skipped blank lines count too.
      if (bytes.size() > limit) return refuse(431);
      return parse;
    }
    // Checked per line, because one read may bring a complete head that is already over the limit.
    if (end + 1 > limit) return refuse(431);
    auto line = bytes.substr(position, end - position);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position = end + 1;
    if (request_line) {
      int status = 0;
      if (!read_request_line(line, parse.head, status)) return refuse(status);
      request_line = false;
      continue;
    }
    // The blank line ends the head. Position is already past it, so consumed leaves the body's
    // first byte next in the caller's buffer.
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') return refuse(400);  // folded lines
    if (const int status = read_header(line, parse.head, has_length); status != 0) return refuse(status);
  }
  parse.state = HeadParse::State::kComplete;
  parse.consumed = position;
  return parse;
}

std::optional<FormFields> decode_form(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    const auto amp = body.find('&');
    const auto pair = body.substr(0, amp);
    if (!pair.empty()) {
      // Pairs and keys are split before decoding, so "%26" and "%3D" can stand for "&" and "="
      // inside a field. A pair without "=" gets an empty value, and a repeated key keeps each of
      // its values.
      const auto equals = pair.find('=');
      auto key = percent_decode(pair.substr(0, equals), true);
      auto value = percent_decode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
      if (!key || !value) return std::nullopt;
      fields.emplace(std::move(*key), std::move(*value));
    }
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return fields;
}

}  // namespace tools
