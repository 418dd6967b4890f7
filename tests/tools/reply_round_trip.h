// reply_round_trip.h — the property that ties shell-server's settings to the
// launcher: for settings the server accepts, its server check reply parses
// in the launcher's own parser with every field intact.
//
//   reply_loss   for a settings text: what the launcher lost or misread, or
//                nothing (also when the server refuses the settings)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools::test {

std::optional<std::string> reply_loss(std::string_view settings_text);

}  // namespace tools::test
