#pragma once
// The engine-side half of the store billing pair: starts the app's Java billing class,
// passes the game module's billing requests to it and forwards what it reports into the
// module unchanged. Requests, answers and messages are opaque here.
//
//   GooglePayUtil                 the component; created, it keeps its object across scene
//                                 loads and runs Init
//   Inst                          the live instance (a handle: null once it is gone)
//   Init                          new Java GooglePayUtil object, its Init(activity)
//   GooglePay_*                   one static Java call each, results handed back unchanged
//   OnTest / OnShowPay            static Java calls with the text
//   ShowPay                       the text as a toast
//   ReceiveMessage                the Java side's message entry: logged, then CallHotfixFun
//   CallHotfixFun                 Hotfix.SDKCalls.OnPayMsg(msg) through the module call-in
//
// Log line: "GooglePayUtil.ReceiveMessage=>" followed by the message (control bytes and
// invalid UTF-8 escaped, so no message can forge a log line).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Coldfix {

class GooglePayUtil : public engine::Component {
 public:
  static constexpr std::string_view Hotfix_SDKCalls = "Hotfix.SDKCalls";
  static constexpr std::string_view Hotfix_OnPayMsg = "OnPayMsg";
  static constexpr std::string_view UnityCallJavaClass = "com.quillmarch.strategy.GooglePayUtil";

  static inline engine::Handle<GooglePayUtil> Inst;

  void Init();

  static void GooglePay_SetGameReady(bool ready);
  static std::string GooglePay_QuerySkuDetails();
  static void GooglePay_QueryPurchases();
  static std::int32_t GooglePay_LaunchBillingFlow(const std::string& productId);

  void OnTest(std::string _p);
  void OnShowPay(std::string _p);
  static void ShowPay(const std::string& msg);

  void ReceiveMessage(std::string msg);
  static void CallHotfixFun(const std::string& msg);

  const engine::MethodTable* method_table() const override;

 protected:
  void on_create() override;
};

}  // namespace Coldfix
