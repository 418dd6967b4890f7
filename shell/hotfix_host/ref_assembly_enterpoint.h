#pragma once
// The reflection host: runs the game module "hotfix.dll" from the persistent folder under
// the platform's managed run time (mono) instead of the interpreter. Nothing in the shell
// adds it; a scene that wants it carries it on its object.
//
//   RefAssemblyEnterpoint   before its first frame: reads hotfix.dll, loads it from its
//                           bytes, creates Hotfix.UnityEnterPoint and calls its one-argument
//                           Run(host object)
//   CallRefMethod_P1        a fresh instance of a module class, then its method with one text
//
// A failed read logs "DLL 出错:<error> URL=<address>" as an error and writes the same text to
// the on-screen log (for now the engine's log). The host API's reference assembly comes from
// the device setting "hostapi_assembly" (default: the build's).

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

typedef struct _MonoAssembly MonoAssembly;

namespace Coldfix {

class RefAssemblyEnterpoint : public engine::Component {
 public:
  static constexpr std::string_view kHostApiSetting = "hostapi_assembly";

  static void CallRefMethod_P1(const std::string& c, const std::string& method, const std::string& p1);
  bool load_finished() const { return load_finished_; }
  static MonoAssembly* loaded_assembly() { return assembly; }  // for tools and benchmarks

 protected:
  void on_first_frame() override;

 private:
  engine::Routine LoadHotFixAssembly();
  void enter(MonoAssembly* loaded);

  static inline MonoAssembly* assembly = nullptr;  // the loaded module; never cleared
  bool load_finished_ = false;
};

}  // namespace Coldfix
