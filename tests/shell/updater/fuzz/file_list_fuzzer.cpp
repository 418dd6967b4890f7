// libFuzzer entry for the install package's file list: every name it keeps is a plain name
// in lower case, as the extraction copies it into the persistent folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/updater/update_manifest.h"
#include "tests/shell/updater/fuzz/plain_name_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Coldfix::PackageFileList list = Coldfix::ParsePackageFileList(text);
  for (const std::string& name : list.fileNames) {
    fuzz_check(is_plain_file_name(name));
    for (const char c : name) fuzz_check(c < 'A' || c > 'Z');
  }
  return 0;
}
