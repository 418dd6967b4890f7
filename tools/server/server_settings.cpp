/*
 * Turns a settings text into a ServerSettings that has passed its checks, or into an error that
 * says which setting is wrong. Both public functions hand their parsed SettingsFile to checked,
 * which runs from_file and adds the origin to its errors. from_file lays the given keys over the
 * defaults first and validates afterwards, so the rules apply to defaults as well as to given
 * values. The checks follow what the launcher can read from a reply, so a value it would reject is
 * refused at load time.
 */
#include "tools/server/server_settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "shell/boot/text_split.h"
#include "shell/updater/update_manifest.h"
#include "tools/release/release_paths.h"
#include "tools/release/settings_file.h"

namespace tools {
namespace {

// A reply field: the launcher splits on "@" (and entry fields on "|") and drops
// empty pieces, so neither separator nor an empty value may reach a reply.
Result<Done> check_field(const std::string& key, const std::string& value, bool entry_field) {
  if (value.empty()) return Error{"setting " + key + " must not be empty"};
  // Fields of the main version entry also ban '|'; the offer's address and description are checked
  // with entry_field false and may contain it.
  if (value.find_first_of(entry_field ? "@|\r\n" : "@\r\n") != std::string::npos) {
    return Error{"setting " + key + " must not contain '@'" + (entry_field ? ", '|'" : "") + " or line breaks"};
  }
  return Done{};
}

bool https_address(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // The cast matters: tolower is undefined for a negative char value other than EOF.
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

// Takes whole decimal texts only: an empty text, a leading '+' or space, trailing characters or an
// overflow give nullopt. Range limits are left to the callers.
std::optional<std::int64_t> parse_integer(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (code != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The launcher reads the size as a single-precision float, and a text it
// cannot read there costs it the whole main version entry: only plain decimal
// texts that float holds are sent, zero or from its smallest normal value up.
Result<Done> check_package_size(const std::string& text) {
  const auto refused = [&] {
    return Error{
        "setting package_size_mb must be 0 or a decimal number of MB from about 1.2e-38 to 3.4e38 "
        "(the launcher reads it as a single-precision float), not \"" +
        text + "\""};
  };
  // from_chars would also read "inf", "nan" and "-1"; the character set and the test of the first
  // character rule these out. "12.5", ".5" and "1e3" pass, while "1e39" passes here and fails
  // below as out of range.
  const bool plain = !text.empty() && text.find_first_not_of("0123456789.eE-") == std::string::npos &&
                     (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.');
  float size = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (!plain || code != std::errc{} || end != text.data() + text.size() || !std::isfinite(size) || size < 0) {
    return refused();
  }
  // Refuses subnormal values such as 1e-40, which lie below the smallest normal float, about
  // 1.18e-38.
  if (size != 0 && size < std::numeric_limits<float>::min()) return refused();
  return Done{};
}

Result<bool> parse_flag(const std::string& key, const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return Error{"setting " + key + " must be true or false, not \"" + text + "\""};
}

// "FILE:N" with N in [0, limit].
Result<std::pair<std::string, int>> parse_name_count(const std::string& key, const std::string& text, int limit) {
  // Splits at the last colon, so the name may contain colons itself: "a:b:3" gives "a:b" and 3.
  const auto colon = text.rfind(':');
  const auto count = colon == std::string::npos ? std::nullopt : parse_integer(text.substr(colon + 1));
  // A missing colon and an unreadable number both arrive as an empty count, which is tested first
  // so that *count is not read; colon == 0 means an empty name.
  if (!count || colon == 0 || *count < 0 || *count > limit) {
    return Error{"setting " + key + " must be FILE:N with N from 0 to " + std::to_string(limit)};
  }
  return std::pair{text.substr(0, colon), static_cast<int>(*count)};
}

// An absent key leaves its name empty, which FaultSettings::any reads as off. fault_fail and
// fault_delay carry a number; the other three are a bare file name, taken as written.
Result<FaultSettings> load_faults(const SettingsFile& file) {
  FaultSettings faults;
  if (const auto fail = file.get("fault_fail")) {
    auto parsed = parse_name_count("fault_fail", *fail, 1000000);
    if (!parsed) return Error{parsed.error()};
    faults.fail_name = parsed->first;
    faults.fail_count = parsed->second;
  }
  if (const auto delay = file.get("fault_delay")) {
    auto parsed = parse_name_count("fault_delay", *delay, 60000);
    if (!parsed) return Error{parsed.error()};
    faults.delay_name = parsed->first;
    faults.delay_ms = parsed->second;
  }
  faults.wrong_bytes_name = file.get("fault_wrong_bytes").value_or("");
  faults.cut_name = file.get("fault_cut").value_or("");
  faults.error_name = file.get("fault_500").value_or("");
  return faults;
}

Result<ServerSettings> from_file(const SettingsFile& file, bool faults_enabled) {
  auto known = file.only({"access_key", "closed", "real_name", "version_name", "server_version", "package_size_mb",
                          "min_app_version", "package_url", "package_desc", "fault_fail", "fault_wrong_bytes",
                          "fault_delay", "fault_cut", "fault_500"});
  if (!known) return Error{known.error()};
  ServerSettings settings;
  auto text = [&](const char* key, std::string& field) {
    if (const auto value = file.get(key)) field = *value;
  };
  text("access_key", settings.access_key);
  text("version_name", settings.version_name);
  text("server_version", settings.server_version);
  text("package_size_mb", settings.package_size_mb);
  text("package_url", settings.package_url);
  text("package_desc", settings.package_desc);
  for (auto [key, flag] : {std::pair{"closed", &settings.closed}, std::pair{"real_name", &settings.real_name}}) {
    if (const auto value = file.get(key)) {
      auto parsed = parse_flag(key, *value);
      if (!parsed) return Error{parsed.error()};
      *flag = parsed.value();
    }
  }
  if (const auto value = file.get("min_app_version")) {
    const auto parsed = parse_integer(*value);
    if (!parsed || *parsed < 0 || *parsed > INT32_MAX) return Error{"setting min_app_version must be an integer >= 0"};
    settings.min_app_version = static_cast<std::int32_t>(*parsed);
  }

  if (settings.access_key.empty()) return Error{"setting access_key must not be empty"};
  for (auto [key, value] :
       {std::pair{"version_name", &settings.version_name}, std::pair{"server_version", &settings.server_version},
        std::pair{"package_size_mb", &settings.package_size_mb}}) {
    if (auto checked = check_field(key, *value, true); !checked) return Error{checked.error()};
  }
  // The launcher names the offered package "<version_name>_<major>.apk" and
  // reads the entry's size as a number; an entry it cannot read arrives empty.
  if (!plain_segment(settings.version_name)) {
    return Error{"setting version_name must be a plain name (letters, digits, '_', '-', '.')"};
  }
  const auto dot = settings.server_version.find('.');
  // Reads the text before the first dot: "1.0" gives 1 and "2.5.1" gives 2, while "1" has no dot
  // and ".5" has no major number, so both are refused.
  const auto major = dot == std::string::npos ? std::nullopt : parse_integer(settings.server_version.substr(0, dot));
  if (!major || *major < 0 || *major > INT32_MAX) {
    return Error{"setting server_version must read major.minor with a whole major number from 0 to 2147483647"};
  }
  // The launcher refuses the whole reply when the package name is one it keeps for its own
  // files (the SDK event queue, its preferences).
  const std::string package = settings.version_name + "_" + std::to_string(*major) + ".apk";
  if (!Coldfix::IsPlainFileName(package) || Coldfix::IsReservedFileName(package)) {
    return Error{"setting version_name gives the package the name " + package +
                 ", which the launcher keeps for itself"};
  }
  if (auto checked = check_package_size(settings.package_size_mb); !checked) return Error{checked.error()};
  // With 0 there is no offer, so the address and the description may stay empty, as they are by
  // default; any higher value makes both compulsory.
  if (settings.min_app_version > 0) {
    for (auto [key, value] :
         {std::pair{"package_url", &settings.package_url}, std::pair{"package_desc", &settings.package_desc}}) {
      if (auto checked = check_field(key, *value, false); !checked) return Error{checked.error()};
    }
    // The launcher takes a package only from an https address and refuses the whole reply
    // otherwise, so the offer would cost the player the server check instead.
    if (!https_address(settings.package_url)) {
      return Error{"setting package_url must be an https address (https://host/path), not \"" + settings.package_url +
                   "\""};
    }
  }

  auto faults = load_faults(file);
  if (!faults) return Error{faults.error()};
  // Fault settings without the flag fail the whole load; they are not dropped quietly.
  if (faults->any() && !faults_enabled) {
    return Error{"fault_* settings need --enable-faults (they are for tests only)"};
  }
  settings.faults = faults.value();
  return settings;
}

}  // namespace

// Looks at the names alone: "fault_fail = x:0" still counts as a fault and needs the flag, though
// its count is zero.
bool FaultSettings::any() const {
  return !fail_name.empty() || !wrong_bytes_name.empty() || !delay_name.empty() || !cut_name.empty() ||
         !error_name.empty();
}

namespace {

// Shared end of both public functions. An error from reading or parsing passes through unchanged;
// one from from_file gets the origin put before it, as from_file does not know where its values
// came from.
Result<ServerSettings> checked(const Result<SettingsFile>& file, const std::string& origin, bool faults_enabled) {
  if (!file) return Error{file.error()};
  auto settings = from_file(file.value(), faults_enabled);
  if (!settings) return Error{origin + ": " + settings.error()};
  return settings;
}

}  // namespace

Result<ServerSettings> parse_server_settings(std::string_view text, const std::string& origin, bool faults_enabled) {
  return checked(SettingsFile::parse(text, origin), origin, faults_enabled);
}

Result<ServerSettings> load_server_settings(const std::filesystem::path& path, bool faults_enabled) {
  return checked(read_settings_file(path), path.string(), faults_enabled);
}

}  // namespace tools
