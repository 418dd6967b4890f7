// Adaptors: a host's way to call an object's methods again and again without
// looking them up each time (component lifecycles, iterator steps).
#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {

Adaptor::Method Adaptor::find(std::string_view method, size_t param_count) {
  // The key is the name and the number of parameters, not their types, so overloads of equal count
  // share one entry.
  for (const auto& [key, m] : found_) {
    if (key.second == param_count && key.first == method) return Method{m};
  }
  MethodInfo* target = nullptr;
  if (Object* o = domain_.vm().held(handle_)) {
    // The search starts at the object's runtime type and moves to its bases, so an override is met
    // before the method it overrides. Among overloads of equal count in one type, the first listed
    // wins.
    for (const TypeInfo* t = o->type; t != nullptr && target == nullptr; t = t->base) {
      for (MethodInfo* m : t->methods) {
        if (!m->is_static && m->name == method && m->params.size() == param_count && !m->is_abstract &&
            m->generic_arity == 0) {
          target = m;
          break;
        }
      }
    }
  }
  // A miss is stored as null, so asking again for an absent method does not repeat the walk.
  found_.emplace_back(std::make_pair(std::string(method), param_count), target);
  return Method{target};
}

CallResult Adaptor::call(Method method, const std::vector<Value>& args) {
  // The object is fetched through its handle on each call, as the handle may have been released
  // since the lookup.
  Object* o = domain_.vm().held(handle_);
  if (o == nullptr) return {CallResult::Status::kNotFound, {}, {}, "the object is no longer held", {}};
  // The caller may pass a Method that was found for another count, so it is compared with args
  // again.
  if (!method || method.info->params.size() != args.size()) return {CallResult::Status::kNotFound, {}, {}, {}, {}};
  return domain_.call(method.info, args, o);
}

CallResult Adaptor::call(std::string_view method, const std::vector<Value>& args) {
  return call(find(method, args.size()), args);
}

namespace {

// The implementation a receiver of `type` runs for an interface's method.
MethodInfo* implementation(TypeSystem& ts, TypeInfo* type, std::string_view interface_name, std::string_view method) {
  TypeInfo* itf = ts.find_bound(interface_name);
  // A type that lacks the interface yields null here, which call_member later turns into
  // kNotFound.
  if (itf == nullptr || !ts.is_assignable(type, itf)) return nullptr;
  for (MethodInfo* m : itf->methods) {
    if (m->name == method && m->params.empty()) return ts.resolve_interface(type, m);
  }
  return nullptr;
}

}  // namespace

IteratorAdaptor::IteratorAdaptor(Domain& domain, uint32_t handle) : domain_(domain), handle_(handle) {
  Object* o = domain_.vm().held(handle);
  if (o == nullptr) return;
  TypeSystem& ts = domain_.vm().types();
  ts.finish_layout(o->type);
  current_ = implementation(ts, o->type, "System.Collections.IEnumerator", "get_Current");
  reset_ = implementation(ts, o->type, "System.Collections.IEnumerator", "Reset");
  dispose_ = implementation(ts, o->type, "System.IDisposable", "Dispose");
  // MoveNext belongs to the same interface as get_Current, so without the latter there is no point
  // in looking.
  if (current_ != nullptr) move_next_ = implementation(ts, o->type, "System.Collections.IEnumerator", "MoveNext");
}

CallResult IteratorAdaptor::call_member(MethodInfo* member) {
  Object* o = domain_.vm().held(handle_);
  if (o == nullptr || member == nullptr)
    return {CallResult::Status::kNotFound, {}, {}, "the object is not an IEnumerator", {}};
  return domain_.call(member, {}, o);
}

CallResult IteratorAdaptor::move_next() { return call_member(move_next_); }
CallResult IteratorAdaptor::current() { return call_member(current_); }
CallResult IteratorAdaptor::reset() { return call_member(reset_); }

// A held object without Dispose gets a default result, while a released handle goes on to
// call_member and is reported as kNotFound.
CallResult IteratorAdaptor::dispose() {
  // Not every iterator is disposable: then there is nothing to do.
  if (dispose_ == nullptr && domain_.vm().held(handle_) != nullptr) return {};
  return call_member(dispose_);
}

}  // namespace ilvm
