/*
 * Adds an SDKInstance to the tester's own object on the first frame, which starts the SDKs through
 * that component's creation.
 */
#include "shell/sdk/sdk_tester.h"

#include "engine/core/named_methods.h"
#include "engine/core/scene_object.h"
#include "shell/sdk/sdk_instance.h"

namespace Coldfix {

void SDKTester::on_first_frame() { object().add_component<SDKInstance>(); }

void SDKTester::on_frame() {}

void SDKTester::LoadExpressFullScreenVideoAd() {}

void SDKTester::ShowExpressFullScreenVideoAd() {}

// Keeps both empty entries callable by name; the table is built once and shared by all instances.
const engine::MethodTable* SDKTester::method_table() const {
  static const engine::MethodTable table =
      engine::MethodTable{}
          .add("LoadExpressFullScreenVideoAd", &SDKTester::LoadExpressFullScreenVideoAd)
          .add("ShowExpressFullScreenVideoAd", &SDKTester::ShowExpressFullScreenVideoAd);
  return &table;
}

}  // namespace Coldfix
