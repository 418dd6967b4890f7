#pragma once
// The first code of the running game, and the guard of development scenes.
//
//   EnterpointSelecter  added by the update flow's hand-off to "MainGameObject": caps the
//                       frame rate at 30, adds the SDK hub, and when the hub reports ready
//                       adds the interpreter host and removes itself, all in one frame
//   DevelopEnterpoint   reports that a development scene runs in this configuration and
//                       removes itself
//   RegisterHotfixHostTypes  both, the hub and the interpreter host, in the type registry

#include <cstdint>

#include "engine/core/component.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace Coldfix {

class EnterpointSelecter : public engine::Component {
 public:
  static constexpr int kFrameRate = 30;

  // The hub's ready handler; the state is not looked at.
  void OnSDKInited(int32_t state);

 protected:
  void on_first_frame() override;
};

class DevelopEnterpoint : public engine::Component {
 protected:
  void on_first_frame() override;
};

void RegisterHotfixHostTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
