#pragma once
// The update flow's constants and process-wide results that parts below the controller read:
// the debug overlay shows the branch and server version, the hot-fix host passes the server
// time to the game module. VersionUpdater inherits them, so every reader names them as
// VersionUpdater::serverVersion and so on, without depending on the controller itself.

#include <string>
#include <string_view>

namespace Coldfix {

struct VersionUpdaterStatics {
  static constexpr std::string_view PrefBranch = "_PrefBranch_";  // stored update branch
  static constexpr std::string_view defBranch = "release";        // branch when none is stored

  static constexpr std::string_view defServerVersion = "1.0.0";  // before any server check

  static inline std::string serverVersion{defServerVersion};  // value of the main version entry
  static inline std::string currBranch;                       // update branch in use
  static inline double serverTimeSpanSeconds = 0;             // server time, seconds since 1970 UTC
};

}  // namespace Coldfix
