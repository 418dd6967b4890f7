// libFuzzer entry for the launcher text table, read for one of the language columns or a
// language id outside the table (chosen by the input's length, so the text stays as it is).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "shell/updater/lan_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::int32_t kLanguages[] = {-1, 0, 1, 2, 3, 4, 1000};
  const Coldfix::LanTexts table(text, kLanguages[size % std::size(kLanguages)]);
  for (const auto& [id, line] : table.languages) (void)line.size();
  return 0;
}
