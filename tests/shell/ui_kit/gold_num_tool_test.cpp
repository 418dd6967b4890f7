#include "shell/ui_kit/gold_num_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Coldfix {
namespace {

struct AmountCase {
  double amount;
  const char* text;
};

TEST(GoldNumTool, AmountsAtEveryBoundary) {
  const AmountCase cases[] = {
      {0, "0"},
      {0.4, "0"},
      {0.5, "1"},  // halves round away from zero
      {999.4, "999"},
      {999.5, "1000"},  // still below 1000: the plain branch
      {-0.5, "-1"},
      {-5000, "-5000"},  // negative amounts never take a unit
      {-1234567.89, "-1234568"},
      {1000, "1.00K"},
      {1500, "1.50K"},
      {1005, "1.01K"},       // 1.005 is kept as the 15-digit decimal 1.005, then rounded up
      {999999, "1000.00K"},  // the unit is chosen before rounding
      {1000000, "1.00M"},
      {2500000, "2.50M"},
      {1234567890, "1.23B"},
      {1e12, "1.00T"},
      {999999999999999, "1000.00T"},
      {1e15, "1.00AA"},
      {1e18, "1.00BB"},
      {1e87, "1.00YY"},
      {1e90, "1.00ZZ"},
      {999e90, "999.00ZZ"},
      {1e93, "1000.00ZZ"},  // 1000^31: past the last unit the mantissa grows
      {1e96, "1000000.00ZZ"},
  };
  for (const auto& c : cases) EXPECT_EQ(GoldNumTool::NumUnit(c.amount), c.text) << "amount " << c.amount;
}

TEST(GoldNumTool, LargestDoublesKeepFifteenDigitsAndTheLastUnit) {
  const double largest = std::numeric_limits<double>::max();  // 1.7976931348623157e308
  const std::string text = GoldNumTool::NumUnit(largest);
  // 1.79769313486232e218 with 15 significant digits, 219 integer digits in all.
  EXPECT_EQ(text.substr(0, 15), "179769313486232");
  EXPECT_EQ(text.find_first_not_of('0', 15), 219u);
  EXPECT_EQ(text.substr(219), ".00ZZ");

  const std::string lowest = GoldNumTool::NumUnit(-largest);
  EXPECT_EQ(lowest.substr(0, 16), "-179769313486232");
  EXPECT_EQ(lowest.size(), 310u) << "sign and 309 digits, no unit";
}

TEST(GoldNumTool, NonFiniteAmountsPrintAsTheModuleDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(GoldNumTool::NumUnit(-inf), "-Infinity");
  EXPECT_EQ(GoldNumTool::NumUnit(inf), "InfinityZZ");
  EXPECT_EQ(GoldNumTool::NumUnit(std::nan("")), "NaNZZ");
}

TEST(GoldNumTool, UnitsRunFromKToZZ) {
  EXPECT_EQ(GoldNumTool::UnitName(GoldNumTool::GoldUnit::K), "K");
  EXPECT_EQ(GoldNumTool::UnitName(GoldNumTool::GoldUnit::T), "T");
  EXPECT_EQ(GoldNumTool::UnitName(GoldNumTool::GoldUnit::AA), "AA");
  EXPECT_EQ(static_cast<int>(GoldNumTool::GoldUnit::ZZ), 29);
  EXPECT_EQ(GoldNumTool::UnitName(GoldNumTool::GoldUnit::ZZ), "ZZ");
}

}  // namespace
}  // namespace Coldfix
