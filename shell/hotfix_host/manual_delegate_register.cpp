/*
 * Tells the interpreter's domain which delegate signatures host code may receive and which host
 * delegate types a module callback can be converted to. Register makes a short-lived Registrations
 * helper over the domain and issues the entries one by one. Shapes are lists of parameter type
 * names, with a result name for functions, while converters are keyed by the delegate type's name.
 * All converters share keep_generic_form, which wraps a delegate handle in a callable that invokes
 * it through the domain.
 */
#include "shell/hotfix_host/manual_delegate_register.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ilvm/runtime/domain.h"
#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {
namespace {

// Type names as the interpreter spells a delegate's type: nested types joined by ".".
constexpr std::string_view kObject = "System.Object";
// These names are passed on as plain text, so they must be the full runtime names and not the C#
// keywords: System.Single, not float.
constexpr std::string_view kInt = "System.Int32";
constexpr std::string_view kUInt = "System.UInt32";
constexpr std::string_view kLong = "System.Int64";
constexpr std::string_view kFloat = "System.Single";
constexpr std::string_view kBool = "System.Boolean";
constexpr std::string_view kText = "System.String";
// Module objects are typed by their module classes; a comparison of any two of them is
// one over the root type, and one of module components over the components' base.
constexpr std::string_view kModuleObject = kObject;
constexpr std::string_view kComponentAdaptor = "Engine.Behaviour";
constexpr std::string_view kOperation = "Engine.OperationHandle";
constexpr std::string_view kTrackEntry = "Engine.TrackEntry";
constexpr std::string_view kAtlas = "Engine.SpriteAtlas";
constexpr std::string_view kDrager = "Coldfix.ImageDrager";
// A generic type is written with its parameter count after a backtick and its arguments in angle
// brackets.
constexpr std::string_view kUIntList = "System.Collections.Generic.List`1<System.UInt32>";
// The nested arguments are separated by a comma and a space, and the name ends in two closing
// brackets, one for the list and one for the pair.
constexpr std::string_view kCellEntry =
    "System.Collections.Generic.KeyValuePair`2<System.Int32, System.Collections.Generic.List`1<System.UInt32>>";

// The module callback in its generic form, unchanged: the arguments go through in order
// and the result comes back as the module method returned it.
ilvm::HostCallback keep_generic_form(ilvm::Domain& domain, std::uint32_t handle) {
  // The callable captures the domain by reference and the handle by number, so both must remain
  // valid for as long as it can be called. It takes no hold on the delegate itself.
  return [&domain, handle](const std::vector<ilvm::Value>& args) { return domain.invoke_delegate(handle, args); };
}

// Shortens the entries below by converting the name lists. It keeps only a reference to the domain
// and must not outlive it.
class Registrations {
 public:
  explicit Registrations(ilvm::Domain& domain) : domain_(domain) {}

  // The target name alone distinguishes one converter from another; the function behind them is
  // the same.
  void converter(std::string_view target) { domain_.register_delegate_converter(target, keep_generic_form); }
  void action(std::initializer_list<std::string_view> params) { domain_.register_action_shape(names(params)); }
  // The parameters come first and the result last, as in the type arguments of System.Func.
  void function(std::initializer_list<std::string_view> params, std::string_view result) {
    domain_.register_function_shape(names(params), result);
  }

 private:
  static std::vector<std::string> names(std::initializer_list<std::string_view> params) {
    // Two iterators select the vector's range constructor, which copies each view into a string of
    // its own. An empty list gives an empty vector, meaning no parameters.
    return {params.begin(), params.end()};
  }
  ilvm::Domain& domain_;
};

}  // namespace

void ManualDelegateRegister::Register(const std::shared_ptr<IlvmHost>& appdomain) {
  // The domain is reached through the caller's shared pointer, which keeps the host alive during
  // the registrations.
  Registrations r(appdomain->domain());
  r.converter("Engine.UI.TextCallback");                                       // 1
  r.converter("Engine.UI.IntCallback");                                        // 2
  r.converter("Engine.UI.ObjectCallback");                                     // 3
  r.converter("Engine.UI.Callback");                                           // 4
  r.converter("Engine.TweenAction");                                           // 5
  r.converter("Engine.UI.BoolCallback");                                       // 6
  // The view is copied into a string because the pieces are joined with +. The name becomes
  // System.Comparison`1<System.Object>, and the temporary lasts until the call returns.
  r.converter("System.Comparison`1<" + std::string(kModuleObject) + ">");      // 7
  // An event handler over UInt32 takes the sender and the value, which is the action shape of
  // System.Object and System.UInt32 registered as number 23.
  r.converter("System.EventHandler`1<" + std::string(kUInt) + ">");            // 8
  // Kept apart from number 7, because a comparison over Engine.Behaviour is a different delegate
  // type by name.
  r.converter("System.Comparison`1<" + std::string(kComponentAdaptor) + ">");  // 9
  r.converter("Engine.OperationDone");                                         // 10
  r.converter("Engine.TweenIntGetter");                                        // 11
  r.converter("Engine.TweenIntSetter");                                        // 12
  // This shape and the next take the same pair but return different types, so each needs its own
  // entry.
  r.function({kCellEntry}, kUIntList);                                         // 13
  r.function({kCellEntry}, kInt);                                              // 14
  r.action({kAtlas});                                                          // 15
  // The second parameter is itself a delegate, an action over an atlas, and its full generic name
  // is built in place.
  r.action({kText, "System.Action`1<" + std::string(kAtlas) + ">"});           // 16
  r.action({kBool});                                                           // 17
  r.action({kInt});                                                            // 18
  r.action({kLong});                                                           // 19
  r.action({kText});                                                           // 20
  r.action({kText, kInt});                                                     // 21
  r.action({kObject});                                                         // 22
  r.action({kObject, kUInt});                                                  // 23
  // The signature of a comparison over the root type: two values in, an Int32 out. It accompanies
  // converter 7, as the next line accompanies converter 9.
  r.function({kModuleObject, kModuleObject}, kInt);                            // 24
  r.function({kComponentAdaptor, kComponentAdaptor}, kInt);                    // 25
  r.action({kOperation});                                                      // 26
  // The empty list describes a function without parameters that returns an Int32.
  r.function({}, kInt);                                                        // 27
  r.action({kTrackEntry});                                                     // 28
  r.converter("Engine.TrackEntryCallback");                                    // 29
  r.function({}, kFloat);                                                      // 30
  r.converter("Engine.TweenFloatSetter");                                      // 31
  r.action({kFloat});                                                          // 32
  r.converter("Engine.TweenFloatGetter");                                      // 33
  // The delegate type is nested in its class, so the class name and the delegate name are joined
  // by a dot, where .NET reflection would write a plus sign.
  r.converter("Coldfix.PointerRegionChecker._OnRegionCall");                   // 34
  r.converter("Coldfix.PointerChecker._OnPointerEnterCall");                   // 35
  r.converter("Coldfix.PointerChecker._OnPointerExitCall");                    // 36
  r.action({kDrager});                                                         // 37
  r.converter("Coldfix.ImageDrager._OnSelfCall");                              // 38
  // One and two draggers are separate shapes, since the number of parameters is part of the
  // signature.
  r.action({kDrager, kDrager});                                                // 39
  r.converter("Coldfix.ImageDrager._OnSelfTargetCall");                        // 40
}

}  // namespace Coldfix
