/*
 * Converts the device enums to text and back through one table per enum, so the two directions
 * cannot drift apart. The public to_string and parse_* functions only pick a table; name_of and
 * value_of do a linear search in it. Printing gives the table's exact spelling, while parsing
 * ignores ASCII case.
 */
#include "engine/device/device_facts.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// N must equal the number of rows. Too small does not compile; too large adds zeroed rows with an
// empty name, and an empty text would then parse as the enum's first value.
template <class Enum, std::size_t N>
using Names = std::array<std::pair<Enum, std::string_view>, N>;

constexpr Names<NetworkReachability, 3> kReachabilityNames{{
    {NetworkReachability::kNotReachable, "none"},
    {NetworkReachability::kReachableViaCarrierDataNetwork, "carrier"},
    {NetworkReachability::kReachableViaLocalAreaNetwork, "local"},
}};

// A new language needs a row here and a higher count, or it prints as "?" and cannot be parsed.
constexpr Names<SystemLanguage, 17> kLanguageNames{{
    {SystemLanguage::kChinese, "Chinese"},
    {SystemLanguage::kChineseSimplified, "ChineseSimplified"},
    {SystemLanguage::kChineseTraditional, "ChineseTraditional"},
    {SystemLanguage::kKorean, "Korean"},
    {SystemLanguage::kJapanese, "Japanese"},
    {SystemLanguage::kEnglish, "English"},
    {SystemLanguage::kFrench, "French"},
    {SystemLanguage::kGerman, "German"},
    {SystemLanguage::kSpanish, "Spanish"},
    {SystemLanguage::kPortuguese, "Portuguese"},
    {SystemLanguage::kRussian, "Russian"},
    {SystemLanguage::kItalian, "Italian"},
    {SystemLanguage::kThai, "Thai"},
    {SystemLanguage::kVietnamese, "Vietnamese"},
    {SystemLanguage::kIndonesian, "Indonesian"},
    {SystemLanguage::kArabic, "Arabic"},
    {SystemLanguage::kUnknown, "Unknown"},
}};

constexpr Names<Platform, 4> kPlatformNames{{
    {Platform::kAndroid, "android"},
    {Platform::kIos, "ios"},
    {Platform::kEditor, "editor"},
    {Platform::kDesktop, "desktop"},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Maps only A to Z, independent of the locale: 'K' is 75, and 75 - 65 + 97 = 107 is 'k'. Other
    // bytes must match exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <class Enum, std::size_t N>
std::string_view name_of(const Names<Enum, N>& names, Enum value) {
  for (const auto& [candidate, name] : names) {
    if (candidate == value) return name;
  }
  // Reached for a value without a row. No table contains "?", so this text does not parse back.
  return "?";
}

template <class Enum, std::size_t N>
std::optional<Enum> value_of(const Names<Enum, N>& names, std::string_view text) {
  for (const auto& [value, name] : names) {
    // Only whole names match: "KOREAN" gives kKorean, "Kor" gives nothing.
    if (equal_ignoring_case(name, text)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view to_string(NetworkReachability reachability) { return name_of(kReachabilityNames, reachability); }
std::string_view to_string(SystemLanguage language) { return name_of(kLanguageNames, language); }
std::string_view to_string(Platform platform) { return name_of(kPlatformNames, platform); }

std::optional<NetworkReachability> parse_reachability(std::string_view text) {
  return value_of(kReachabilityNames, text);
}
std::optional<SystemLanguage> parse_language(std::string_view text) { return value_of(kLanguageNames, text); }
std::optional<Platform> parse_platform(std::string_view text) { return value_of(kPlatformNames, text); }

std::optional<std::string> DeviceFacts::setting(std::string_view name) const {
  // The map's std::less<> allows a lookup by string_view without building a string. A setting
  // given as an empty text is found and returned, unlike one not given.
  const auto it = settings.find(name);
  if (it == settings.end()) return std::nullopt;
  return it->second;
}

}  // namespace engine
