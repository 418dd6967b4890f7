#pragma once
// The shell's process-wide statics, all of them: the configuration asset, the language id,
// the account settings' cache, the update flow's results and references, the SDK hub's
// texts, the live overlay. A real process sets them once; runs of the shell inside one
// process (tests, benchmarks) start each run from the values a new process has.

namespace Coldfix {

void ResetProcessStatics();

}  // namespace Coldfix
