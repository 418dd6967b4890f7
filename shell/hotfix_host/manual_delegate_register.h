#pragma once
// The delegate registrations: the shapes in which the interpreter hands module callbacks
// to host code, and one converter per host callback type. A converter keeps the module
// callback's generic form and forwards each call to it with the same arguments in the
// same order, handing back the module method's result unchanged; it checks, catches and
// logs nothing. Host code turns the result into the engine's own callback type with
// module_callback (module_callback.h).
//
//   Register   the 40 registrations, in their fixed order, on the domain's delegate
//              manager; a later converter for the same type replaces an earlier one

#include <memory>

namespace Coldfix {

class IlvmHost;

class ManualDelegateRegister {
 public:
  static void Register(const std::shared_ptr<IlvmHost>& appdomain);
};

}  // namespace Coldfix
