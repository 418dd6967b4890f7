/*
 * Decides whether a posted form may proceed and writes the text answer of the server check.
 * check_form tests the fields in a fixed order and returns at the first failure; the key comes
 * first, so a sender without it gets 403 whatever else is wrong. build_check_reply only formats,
 * taking userver already parsed.
 */
#include "tools/server/exchange.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cstdio>

#include "tools/release/release_paths.h"

namespace tools {
namespace {

using KeyDigest = std::array<unsigned char, 32>;

// Hashing first makes the comparison independent of both lengths.
KeyDigest key_digest(std::string_view key) {
  KeyDigest digest{};
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

// A field given twice is treated like a missing one, so there is no question of which value
// counts. The pointer leads into fields and is good only while that lives.
const std::string* single(const FormFields& fields, const std::string& key) {
  if (fields.count(key) != 1) return nullptr;
  return &fields.find(key)->second;
}

std::optional<std::int32_t> parse_int32(const std::string* text) {
  if (text == nullptr) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, code] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be a number in range: "12a", "+5", " 5" and "" are refused.
  if (code != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return value;
}

const char* flag_text(bool flag) { return flag ? "True" : "False"; }

}  // namespace

bool access_key_equal(std::string_view sent, std::string_view expected) {
  const auto a = key_digest(sent);
  const auto b = key_digest(expected);
  // Both digests are 32 bytes, so the comparison takes the same time wherever they differ.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

FormCheck check_form(const FormFields& fields, std::string_view access_key, bool with_userver) {
  const auto* psw = single(fields, "psw");
  if (psw == nullptr || !access_key_equal(*psw, access_key)) return {std::nullopt, 403, "wrong or missing key"};
  const auto* platform = single(fields, "platform");
  if (platform == nullptr || *platform != "android") return {std::nullopt, 400, "unknown platform"};
  const auto* branch = single(fields, "branch");
  const auto* channel = single(fields, "sdk");
  if (branch == nullptr || !plain_segment(*branch)) return {std::nullopt, 400, "bad branch"};
  if (channel == nullptr || !plain_segment(*channel)) return {std::nullopt, 400, "bad channel"};
  const auto app_version = parse_int32(single(fields, "majorver"));
  // from_chars accepts a minus sign, so a negative majorver needs its own test.
  if (!app_version || *app_version < 0) return {std::nullopt, 400, "bad majorver"};
  ClientForm form{*branch, *channel, *app_version, std::nullopt};
  if (with_userver) {
    form.userver = parse_int32(single(fields, "userver"));
    if (!form.userver) return {std::nullopt, 400, "bad userver"};
  }
  return {form, 200, ""};
}

std::string build_check_reply(const ServerSettings& settings, std::int32_t userver, double now_seconds) {
  char time_text[64];
  std::snprintf(time_text, sizeof time_text, "%.3f", now_seconds);
  std::string reply = std::string(flag_text(settings.closed)) + "@" + time_text + "@" + settings.version_name + "|" +
                      settings.server_version + "|" + settings.package_size_mb + "|apk@" +
                      flag_text(settings.real_name);
  // A minimum of 0 or less turns the offer off. With a minimum of 5, userver 4 gets the offer and
  // 5 doesn't.
  if (settings.min_app_version > 0 && userver < settings.min_app_version) {
    reply += "@" + settings.package_url + "@" + settings.package_desc;
  }
  return reply;
}

}  // namespace tools
