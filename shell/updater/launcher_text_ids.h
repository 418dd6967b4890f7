#pragma once
// Text ids of the launcher text table that the update flow shows.

#include <cstdint>

namespace Coldfix::text_id {

inline constexpr int32_t kNoNetwork = 20000;           // status: no network, looked at again
inline constexpr int32_t kChecking = 20001;            // status: server check being sent
inline constexpr int32_t kNoNetworkStop = 20002;       // status: no network for a request; stops
inline constexpr int32_t kCheckFailed = 20003;         // status: server check failed, {0} result name
inline constexpr int32_t kServerClosed = 20004;        // status: server closed
inline constexpr int32_t kCheckPassed = 20005;         // status: server check passed (one second)
inline constexpr int32_t kPackageReady = 20006;        // box: package already downloaded
inline constexpr int32_t kPackageDownloading = 20007;  // progress description: package download
inline constexpr int32_t kPackageDownloaded = 20008;   // box: package downloaded
inline constexpr int32_t kPackageFailed = 20009;       // status: package download failed, {0}
inline constexpr int32_t kBoxTitle = 20012;            // box title
inline constexpr int32_t kBoxSecondButton = 20013;     // second button label
inline constexpr int32_t kBoxFirstButton = 20014;      // first button label
inline constexpr int32_t kRewardText = 20015;          // the SDK hub's reward text
inline constexpr int32_t kManifestFailed = 20016;      // status: manifest request failed
inline constexpr int32_t kDownloadFailed = 20017;      // status: file download failed

}  // namespace Coldfix::text_id
