#pragma once
// Large amounts as short display texts: 999, 1.50K, 2.50M, ... up to the unit ZZ.
//
//   GoldNumTool::GoldUnit  the thirty units, K (1000^1) to ZZ (1000^30); a unit's text is its name
//   GoldNumTool::NumUnit   an amount -> "0"-formatted below 1000, else "0.00" and a unit
//
// The numbers are formatted exactly as the game module's own ToString("0") and
// ToString("0.00") print them (15 significant digits, halves away from zero), so a text
// built here and one built in the module agree to the digit.

#include <cstdint>
#include <string>
#include <string_view>

namespace Coldfix {

class GoldNumTool {
 public:
  enum class GoldUnit : int32_t {
    K,
    M,
    B,
    T,
    AA,
    BB,
    CC,
    DD,
    EE,
    FF,
    GG,
    HH,
    II,
    JJ,
    KK,
    LL,
    MM,
    NN,
    OO,
    PP,
    QQ,
    RR,
    SS,
    TT,
    UU,
    VV,
    WW,
    XX,
    YY,
    ZZ,
  };
  static constexpr int32_t kLastUnit = static_cast<int32_t>(GoldUnit::ZZ);

  static std::string_view UnitName(GoldUnit unit);
  static std::string NumUnit(double num);
};

}  // namespace Coldfix
