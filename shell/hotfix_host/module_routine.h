#pragma once
// The routine adaptor: a module iterator run as one of the engine's routines. Each step
// calls its MoveNext; the current item decides the wait (null or NextFrame: the next
// frame, Seconds, SecondsRealtime, EndOfFrame). A module exception ends the routine
// with an error line and its stack text; a routine stopped early (its component
// destroyed, StopAllRoutines) disposes of the iterator, which runs its finally blocks.
//
//   register_routine_adaptor   Behaviour.StartRoutine(IEnumerator) on the host's domain
//   run_module_routine         the routine itself (for hosts that start one directly)

#include <cstdint>
#include <memory>

#include "engine/core/routine.h"

namespace Coldfix {

class IlvmHost;

void register_routine_adaptor(const std::shared_ptr<IlvmHost>& host);
// Takes over the held iterator handle.
engine::Routine run_module_routine(std::shared_ptr<IlvmHost> host, std::uint32_t iterator);

}  // namespace Coldfix
