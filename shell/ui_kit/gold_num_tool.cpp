/*
 * Shortens an amount by dividing it by 1000 until it drops below 1000 or the units run out; the
 * loop counter doubles as the GoldUnit index, so the name table must keep the enum's order.
 */
#include "shell/ui_kit/gold_num_tool.h"

#include <array>

#include "ilvm/text/number_format.h"

namespace Coldfix {
namespace {

constexpr std::array<std::string_view, GoldNumTool::kLastUnit + 1> kUnitNames = {
    "K",  "M",  "B",  "T",  "AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK",
    "LL", "MM", "NN", "OO", "PP", "QQ", "RR", "SS", "TT", "UU", "VV", "WW", "XX", "YY", "ZZ",
};

// Both patterns are valid for every double, so formatting cannot fail; the texts are ASCII.
std::string Format(double value, std::u16string_view pattern) {
  const auto text = ilvm::text::format_double(value, pattern);
  if (!text) return {};
  return std::string(text.value().begin(), text.value().end());
}

}  // namespace

std::string_view GoldNumTool::UnitName(GoldUnit unit) { return kUnitNames[static_cast<std::size_t>(unit)]; }

std::string GoldNumTool::NumUnit(double num) {
  if (num < 1000) return Format(num, u"0");
  int32_t i = 0;
  while (true) {
    num /= 1000;
    if (num / 1000 < 1) break;
    // Thirty divisions reach ZZ, and a larger amount keeps that scale: 1e94 prints as 10000.00ZZ.
    // The cap also ends the loop for infinity and NaN, for which the test above never succeeds.
    if (++i > kLastUnit) {
      i = kLastUnit;
      break;
    }
  }
  return Format(num, u"0.00") + std::string(UnitName(static_cast<GoldUnit>(i)));
}

}  // namespace Coldfix
