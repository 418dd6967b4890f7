#pragma once
// A testers' component that brings the SDK hub up on its own object before its first frame.
// Its frame routine and its two full-screen video entries are empty: the hub's ShowAd is what
// testers drive. Without an entry-point selector no ready callback is set, so the hub logs its
// error line.
//
//   SDKTester   adds SDKInstance to its object before its first frame

#include "engine/core/component.h"

namespace Coldfix {

class SDKTester : public engine::Component {
 public:
  void LoadExpressFullScreenVideoAd();
  void ShowExpressFullScreenVideoAd();

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
  void on_frame() override;
};

}  // namespace Coldfix
