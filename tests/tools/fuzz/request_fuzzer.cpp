// libFuzzer target (scripts/fuzz.sh): request heads, forms and ranges as
// a client on the network may send them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/server/http_reply.h"
#include "tools/server/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parse = tools::parse_request_head(bytes, 4096);
  if (parse.state == tools::HeadParse::State::kComplete) {
    // Checked before the substr below, which throws when its start lies past the end.
    if (parse.consumed > bytes.size() || parse.consumed > 4096) std::abort();
    if (parse.head.path.empty() || parse.head.path.front() != '/') std::abort();
    if (parse.head.path.find('\0') != std::string::npos) std::abort();
    (void)tools::decode_form(bytes.substr(parse.consumed));
    // Ties the file size to the input's length, so ranges meet files of many sizes.
    const std::uint64_t file_size = size * 3;
    const auto range = tools::choose_range(parse.head.range, file_size);
    // The count is compared with what remains after `from`, because adding the two could wrap
    // around; `from` is tested first to keep the subtraction from going below zero.
    if (range.kind == tools::RangeChoice::Kind::kPart &&
        (range.count == 0 || range.from >= file_size || range.count > file_size - range.from)) {
      std::abort();
    }
  }
  return 0;
}
