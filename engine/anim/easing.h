// easing.h — the standard easing curves (Robert Penner's set) as functions of progress.
//
//   Easing          linear and in / out / in-out of sine, quad, cubic, quart, quint, expo,
//                   circ, elastic, back and bounce
//   ease_value      eased progress for progress t in [0, 1]; 0 -> 0 and 1 -> 1 for every curve
//   ease_name       the curve's editor name ("InOutQuad"); ease_from_name the reverse
//
// Back overshoots by the classic 1.70158; elastic uses a period of 0.3 of the length.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Easing {
  linear,
  in_sine,
  out_sine,
  in_out_sine,
  in_quad,
  out_quad,
  in_out_quad,
  in_cubic,
  out_cubic,
  in_out_cubic,
  in_quart,
  out_quart,
  in_out_quart,
  in_quint,
  out_quint,
  in_out_quint,
  in_expo,
  out_expo,
  in_out_expo,
  in_circ,
  out_circ,
  in_out_circ,
  in_elastic,
  out_elastic,
  in_out_elastic,
  in_back,
  out_back,
  in_out_back,
  in_bounce,
  out_bounce,
  in_out_bounce,
};

inline constexpr int kEasingCount = static_cast<int>(Easing::in_out_bounce) + 1;

// t outside [0, 1] is clamped; NaN counts as 0.
float ease_value(Easing ease, float t);

std::string_view ease_name(Easing ease);
std::optional<Easing> ease_from_name(std::string_view name);

}  // namespace engine
