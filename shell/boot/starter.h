#pragma once
// The first code of the shell: the boot component on the first scene's start-up object.
//
//   Starter   when created: the interface language; before its first frame: the
//             configuration, the launcher bundle copy and load, the update controller
//   LanguageIdFor   the automatic language choice for a system language

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/device/device_facts.h"

namespace Coldfix {

// 0 for Chinese (generic or Simplified), 2 for Korean, 1 for everything else.
int32_t LanguageIdFor(engine::SystemLanguage language);

class Starter : public engine::Component {
 public:
  static constexpr std::string_view PrefLanguageId = "_LanguageId_";  // stored language id
  static inline int32_t selectedLanId = 0;                            // the running language id

  // Read offset of a bundle; empty for names shorter than two characters.
  static std::optional<uint64_t> OffsetEncyptLength(std::string_view name);
  // The file name in the persistent data folder, lower-cased in ASCII only: letters outside
  // A-Z (accented, Cyrillic, full-width) keep their case, unlike a culture-aware lowering.
  static std::string GetFilePersistentDataPath(std::string_view file);

 protected:
  void on_create() override;
  void on_first_frame() override;

 private:
  void CopyLauncherBundle(const std::string& name, const std::string& dest);
  void LoadLauncher(const std::string& name);
};

}  // namespace Coldfix
