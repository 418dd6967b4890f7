// libFuzzer entry for number text: the input's UTF-16 code units through every parser, and
// every finite value that parses prints back ("R") to text that parses to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ilvm/text/number_format.h"
#include "ilvm/text/number_parse.h"

namespace {

template <typename T>
void round_trip(const ilvm::text::TextResult<T>& parsed, ilvm::text::TextResult<T> (*parse)(std::u16string_view),
                std::u16string (*print)(T)) {
  if (!parsed.ok() || !std::isfinite(parsed.value())) return;
  const auto again = parse(print(parsed.value()));
  if (!again.ok() || again.value() != parsed.value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  for (const auto width : {ilvm::text::IntegerWidth::k8, ilvm::text::IntegerWidth::k16, ilvm::text::IntegerWidth::k32,
                           ilvm::text::IntegerWidth::k64}) {
    (void)ilvm::text::parse_signed(text, width);
    (void)ilvm::text::parse_unsigned(text, width);
  }
  round_trip<double>(ilvm::text::parse_double(text), ilvm::text::parse_double,
                     [](double v) { return ilvm::text::format_double(v, u"R").value(); });
  round_trip<float>(ilvm::text::parse_single(text), ilvm::text::parse_single,
                    [](float v) { return ilvm::text::format_single(v, u"R").value(); });
  (void)ilvm::text::parse_boolean(text);
  (void)ilvm::text::parse_char(text);
  return 0;
}
