// libFuzzer entry for the update manifest: whatever it accepts must be safe to download
// under: every entry complete, every file name plain, no name twice.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "shell/updater/update_manifest.h"
#include "tests/shell/updater/fuzz/plain_name_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = Coldfix::ParseUpdateManifest(text);
  const auto* items = std::get_if<Coldfix::FileItemMap>(&parsed);
  if (items == nullptr) return 0;
  std::set<std::string> names;
  for (const Coldfix::UpdateFileItem& item : *items) {
    fuzz_check(!item.name.empty() && !item.value.empty() && !item.ext.empty());
    const std::string file = item.ToFileName();
    fuzz_check(is_plain_file_name(file));
    fuzz_check(names.insert(file).second);
  }
  return 0;
}
