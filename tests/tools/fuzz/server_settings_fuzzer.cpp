// libFuzzer entry for shell-server's settings file, read with faults both refused and
// allowed. The reader takes a path, so each input goes through one scratch file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/server/server_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("server_settings_fuzz_" + std::to_string(::getpid()) + ".conf");
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const bool faults : {false, true}) (void)tools::load_server_settings(scratch, faults);
  return 0;
}
