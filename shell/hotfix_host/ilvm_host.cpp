/*
 * Binds the host API's table to one interpreter domain and converts values between the two. A new
 * host first declares the table's types; redirections then claim single members, and
 * register_members fills in the rest, so redirections have to come before it to supply a member's
 * first body. Each call from the module wraps its context in a short-lived IlvmCall, which reads
 * arguments, writes the result and releases the handles it took. Engine objects get one cached
 * handle each, found by engine id and swept once the object is gone.
 */
#include "shell/hotfix_host/ilvm_host.h"

#include <algorithm>

#include "engine/core/log.h"
#include "ilvm/text/number_format.h"
#include "shell/hotfix_host/module_behaviour.h"

namespace Coldfix {
namespace {

// Gives the type names between top-level commas, with spaces removed: "System.Int32,
// Dictionary`2<System.String, System.Object>" becomes "System.Int32" and
// "Dictionary`2<System.String,System.Object>". Empty text gives an empty list, which is how a
// member without parameters is registered.
std::vector<std::string> split_params(std::string_view params) {
  std::vector<std::string> out;
  // Commas inside generic arguments ("Dictionary`2<System.String, System.Object>") do not split.
  int depth = 0;
  std::string current;
  for (char c : params) {
    // The metadata's text puts a space after the commas between generic arguments; the
    // interpreter names those types without it.
    if (c == ' ') continue;
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last name has no comma after it, so it is added here.
  if (!current.empty()) out.push_back(current);
  return out;
}

// The params text goes in exactly as given, so two keys match only when their spelling agrees,
// spaces included. Fields use empty params and end in "()".
std::string member_key(std::string_view type, std::string_view name, std::string_view params) {
  return std::string(type) + "." + std::string(name) + "(" + std::string(params) + ")";
}

// Turns a layout such as "x:System.Single,y:System.Single" into name and type pairs, in the
// layout's order. Only the first colon of a part separates the two.
std::vector<std::pair<std::string, std::string>> layout_fields(std::string_view layout) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& part : split_params(layout)) {
    const auto colon = part.find(':');
    fields.emplace_back(part.substr(0, colon), part.substr(colon + 1));
  }
  return fields;
}

// One call from the interpreter into a table member.
class IlvmCall final : public HostCall {
 public:
  IlvmCall(IlvmHost& host, ilvm::CallContext& context) : host_(host), context_(context) {}
  // Runs when the host body has returned, after the result was written to the context, so
  // releasing the handles here does not lose the result.
  ~IlvmCall() override {
    for (std::uint32_t h : holds_) host_.domain().release(h);
  }
  IlvmCall(const IlvmCall&) = delete;
  IlvmCall& operator=(const IlvmCall&) = delete;

  bool boolean(std::size_t i) const override { return context_.arg(i).integer != 0; }
  std::int32_t int32(std::size_t i) const override { return static_cast<std::int32_t>(context_.arg(i).integer); }
  float single(std::size_t i) const override { return static_cast<float>(context_.arg(i).real); }
  // Any argument that is not a string, null included, reads as empty text; display_text is the one
  // that converts other kinds.
  std::string text(std::size_t i) const override {
    ilvm::Value v = context_.arg(i);
    return v.kind == ilvm::Value::Kind::kString ? v.text : std::string();
  }
  std::string display_text(std::size_t i) const override { return host_.text_form(context_, i); }
  std::vector<std::pair<std::string, std::string>> text_pairs(std::size_t i) const override {
    return host_.text_pairs(context_, i);
  }
  engine::Object* engine_object(std::size_t i) const override { return IlvmHost::object_of(context_.host_tag(i)); }
  engine::Vector2 vector2(std::size_t i) const override { return context_.arg_as<engine::Vector2>(i); }
  engine::Vector3 vector3(std::size_t i) const override { return context_.arg_as<engine::Vector3>(i); }
  engine::Quaternion quaternion(std::size_t i) const override { return context_.arg_as<engine::Quaternion>(i); }
  std::uint64_t host_tag(std::size_t i) const override { return context_.host_tag(i); }

  void return_bool(bool value) override { context_.set_result(ilvm::Value::of(value)); }
  void return_int32(std::int32_t value) override { context_.set_result(ilvm::Value::of(value)); }
  void return_single(float value) override { context_.set_result(ilvm::Value::of(value)); }
  void return_text(std::string_view value) override { context_.set_result(ilvm::Value::of(std::string(value))); }
  // The handle is not put in holds_: it belongs to the host's object map or to the module
  // component, and releasing it here would take it from its owner.
  void return_object(engine::Object* object) override { context_.set_result_object(host_.handle_for(object)); }
  void return_vector2(engine::Vector2 value) override { context_.set_result_struct(value); }
  void return_vector3(engine::Vector3 value) override { context_.set_result_struct(value); }
  void return_quaternion(engine::Quaternion value) override { context_.set_result_struct(value); }
  void return_texts(const std::vector<std::string>& values) override {
    // The new array's handle is held while the elements are filled in, and released with the call.
    const std::uint32_t array =
        hold(host_.domain().new_array("System.String", static_cast<std::int32_t>(values.size())));
    for (std::size_t i = 0; i < values.size(); ++i)
      host_.domain().set_element(array, static_cast<std::int32_t>(i), ilvm::Value::of(values[i]));
    context_.set_result_object(array);
  }
  void return_host_value(std::string_view type, std::uint64_t tag) override {
    context_.set_result_object(hold(host_.domain().new_host_object(type, tag)));
  }
  void set_receiver_tag(std::uint64_t tag) override {
    // Argument 0 is the object under construction. The tag is set through a handle, so one is
    // taken for the length of the call.
    const std::uint32_t self = hold(context_.hold_arg(0));
    host_.domain().set_host_tag(self, tag);
  }
  void raise(std::string_view type, std::string_view message) override { context_.raise(type, message); }

 private:
  std::uint32_t hold(std::uint32_t handle) {
    // Zero stands for no object, so there is nothing to release later.
    if (handle != 0) holds_.push_back(handle);
    return handle;
  }

  IlvmHost& host_;
  ilvm::CallContext& context_;
  std::vector<std::uint32_t> holds_;  // results stay reachable through the frame once written
};

// Stands in for a table member without a C++ body: registration still succeeds, and the module
// gets an exception only when it calls the member. The message is built now and captured by value,
// so the closure keeps no reference to the table entry.
ilvm::HostMethod unbuilt_body(const HostMemberBinding& member) {
  return [message = unbuilt_member_message(member)](ilvm::CallContext& c) {
    c.raise("System.NotImplementedException", message);
  };
}

}  // namespace

// The constructor is private, which rules out std::make_shared. Types are declared before the host
// is handed out, so callers can register members or load a module right away.
std::shared_ptr<IlvmHost> IlvmHost::create() {
  std::shared_ptr<IlvmHost> host(new IlvmHost());
  host->declare_types();
  return host;
}

IlvmHost::IlvmHost() : domain_(ilvm::Domain::create()) {
  domain_->set_output([](std::string_view text) { engine::log_info(text); });
}

IlvmHost::~IlvmHost() {
  // The domain is a member and outlives this body, so the cached handles can still be released.
  for (const auto& [tag, handle] : objects_) domain_->release(handle);
}

void IlvmHost::declare_types() {
  for (const HostTypeBinding& type : binding_types()) {
    bool ok = false;
    switch (type.kind) {
      case HostTypeKind::class_:
        ok = domain_->register_host_type(type.full_name, type.base);
        break;
      case HostTypeKind::value_type:
        // These three have C++ counterparts that IlvmCall reads and returns as whole structs, so
        // they are registered with their C++ type. Other value types are known by their field
        // layout alone.
        if (type.full_name == "Engine.Vector2") {
          ok = domain_->register_value_type<engine::Vector2>(type.full_name, layout_fields(type.layout));
        } else if (type.full_name == "Engine.Vector3") {
          ok = domain_->register_value_type<engine::Vector3>(type.full_name, layout_fields(type.layout));
        } else if (type.full_name == "Engine.Quaternion") {
          ok = domain_->register_value_type<engine::Quaternion>(type.full_name, layout_fields(type.layout));
        } else {
          ok = domain_->register_host_struct(type.full_name, layout_fields(type.layout));
        }
        break;
      case HostTypeKind::delegate: {
        const std::string_view layout = type.layout;
        const auto open = layout.find('(');
        // A delegate's layout is its result type followed by its parameters in parentheses. For
        // "System.Void(System.Int32)" open is 11 and the length 25, so the parameters are the 12
        // characters from 12 on, and the result is the first 11.
        ok = domain_->register_host_delegate(
            type.full_name, split_params(layout.substr(open + 1, layout.size() - open - 2)), layout.substr(0, open));
        break;
      }
    }
    // A refused type does not stop the others; it is only listed, with the prefix "type " telling
    // it from a member.
    if (!ok) unbound_.push_back("type " + std::string(type.full_name));
  }
}

// Registers one table member and records the outcome. For a field, body is the getter, and the
// setter is the caller's if given, else the table's, else one that raises.
bool IlvmHost::declare_member(const HostMemberBinding& member, ilvm::HostMethod body, ilvm::HostMethod setter) {
  bool ok = false;
  if (member.is_field()) {
    if (!setter && member.setter != nullptr) {
      // Capturing this ties the closure to the host's address; the host cannot be copied and owns
      // the domain that receives the closure.
      setter = [this, write = member.setter](ilvm::CallContext& c) {
        IlvmCall call(*this, c);
        write(call);
      };
    } else if (!setter) {
      setter = [message = std::string(member.type) + "." + std::string(member.name) +
                          " cannot be written by a game module"](ilvm::CallContext& c) {
        c.raise("System.NotSupportedException", message);
      };
    }
    ok = domain_->register_host_field_accessors(member.type, member.name, member.result, member.is_static(),
                                                std::move(body), std::move(setter));
  } else {
    ok = domain_->register_host_method(member.type, member.name, split_params(member.params), member.result,
                                       member.is_static(), std::move(body));
  }
  // Recorded even when the interpreter refused it, so register_members does not try again and list
  // it twice in unbound_.
  declared_.push_back(member_key(member.type, member.name, member.params));
  if (!ok) unbound_.push_back(member_key(member.type, member.name, member.params));
  return ok;
}

// A member still undeclared is registered with this body at once, and register_members later
// passes over it. One already declared goes to the interpreter as a redirection, whose answer is
// returned. A member the table does not have gives false.
bool IlvmHost::redirect(std::string_view type, std::string_view name, std::string_view params, ilvm::HostMethod body) {
  const HostMemberBinding* member = find_member(type, name, params);
  if (member == nullptr) return false;
  const std::string key = member_key(type, name, params);
  if (std::find(declared_.begin(), declared_.end(), key) == declared_.end())
    return declare_member(*member, std::move(body));
  return domain_->register_redirection(type, name, split_params(params), std::move(body));
}

bool IlvmHost::redirect_field(std::string_view type, std::string_view name, ilvm::HostMethod getter,
                              ilvm::HostMethod setter) {
  const HostMemberBinding* member = find_member(type, name, "");
  if (member == nullptr || !member->is_field()) return false;
  const std::string key = member_key(type, name, "");
  // Accessors are fixed by the first registration, so a field that is already declared is refused
  // here.
  if (std::find(declared_.begin(), declared_.end(), key) != declared_.end()) return false;
  return declare_member(*member, std::move(getter), std::move(setter));
}

void IlvmHost::register_members() {
  for (const HostMemberBinding& member : binding_members()) {
    // Skips what a redirection declared earlier, so the host's replacement body stays in place.
    if (std::find(declared_.begin(), declared_.end(), member_key(member.type, member.name, member.params)) !=
        declared_.end())
      continue;
    ilvm::HostMethod body = unbuilt_body(member);
    if (member.body != nullptr) {
      body = [this, run = member.body](ilvm::CallContext& c) {
        // A fresh IlvmCall for each call keeps held handles apart when calls nest, and its end
        // releases them.
        IlvmCall call(*this, c);
        run(call);
      };
    }
    declare_member(member, std::move(body));
  }
}

std::string IlvmHost::text_form(ilvm::CallContext& call, std::size_t index) {
  return value_text(call.arg(index), call.type_name(index));
}

std::string IlvmHost::value_text(const ilvm::Value& value, std::string_view type_name) {
  ilvm::Value v = value;
  // A boxed value is unwrapped first, so a boxed 3 gives "3". What is still no string, number or
  // bool falls through to the type name.
  if (v.kind == ilvm::Value::Kind::kObject) v = domain_->unbox(v.handle());
  switch (v.kind) {
    case ilvm::Value::Kind::kString:
      return v.text;
    case ilvm::Value::Kind::kBool:
      return v.integer != 0 ? "True" : "False";
    case ilvm::Value::Kind::kInt32:
    case ilvm::Value::Kind::kInt64:
    case ilvm::Value::Kind::kUInt32:
      return std::to_string(v.integer);
    case ilvm::Value::Kind::kUInt64:
      // The value travels in a signed field, so the cast restores large ones: -1 prints as
      // 18446744073709551615.
      return std::to_string(static_cast<std::uint64_t>(v.integer));
    case ilvm::Value::Kind::kDouble:
    case ilvm::Value::Kind::kSingle: {
      // As the module's own ToString prints it: invariant digits, so ASCII throughout.
      const auto text = v.kind == ilvm::Value::Kind::kDouble
                            ? ilvm::text::format_double(v.real, u"")
                            : ilvm::text::format_single(static_cast<float>(v.real), u"");
      std::string out;
      if (text.ok()) {
        for (char16_t unit : text.value()) out += static_cast<char>(unit);
      }
      return out;
    }
    default:
      return std::string(type_name);
  }
}

// Walks the dictionary by calling the module's own methods. If one of those calls fails, the walk
// stops and the pairs gathered so far are returned.
std::vector<std::pair<std::string, std::string>> IlvmHost::text_pairs(ilvm::CallContext& call, std::size_t index) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const ilvm::Value argument = call.arg(index);
  if (argument.handle() == 0 ||
      !domain_->type_name(argument.handle()).starts_with("System.Collections.Generic.Dictionary`2<System.String"))
    return pairs;
  // Every handle a call hands back is held for us and let go here.
  std::vector<std::uint32_t> held;
  // Notes the result's handle for release and passes the result through, so calls can be wrapped
  // in place. Failed calls and results without a handle add nothing.
  const auto keep = [&held](const ilvm::CallResult& r) {
    if (r.ok() && r.result.handle() != 0) held.push_back(r.result.handle());
    return r;
  };
  const std::uint32_t dictionary_handle = domain_->hold(argument.handle());
  held.push_back(dictionary_handle);
  ilvm::Adaptor dictionary(*domain_, dictionary_handle);
  const ilvm::CallResult keys = keep(dictionary.call("get_Keys", {}));
  // If get_Keys failed, its result stands in for the enumerator's, so the single check below
  // covers both calls.
  const ilvm::CallResult enumerator = keys.ok()
                                          ? keep(ilvm::Adaptor(*domain_, keys.result.handle())
                                                     .call("System.Collections.Generic.IEnumerable.GetEnumerator", {}))
                                          : keys;
  if (enumerator.ok() && enumerator.result.handle() != 0) {
    ilvm::IteratorAdaptor each(*domain_, enumerator.result.handle());
    for (ilvm::CallResult moved = each.move_next(); moved.ok() && moved.result.integer != 0; moved = each.move_next()) {
      const ilvm::CallResult key = keep(each.current());
      if (!key.ok()) break;
      const std::string key_text = value_text(key.result, "System.String");
      const ilvm::CallResult value = keep(dictionary.call("get_Item", {key.result}));
      if (!value.ok()) break;
      // A value with a handle falls back to its run-time type name; one without, such as a null,
      // falls back to "null".
      pairs.emplace_back(key_text, value.result.handle() != 0
                                       ? value_text(value.result, domain_->type_name(value.result.handle()))
                                       : value_text(value.result, "null"));
    }
  }
  // Released only now because the enumerator, the keys and the dictionary are used until the loop
  // ends. The breaks above also lead here.
  for (std::uint32_t h : held) domain_->release(h);
  return pairs;
}

// Packs the id's index into the high 32 bits and its generation into the low 32: index 5,
// generation 2 gives 0x0000000500000002. object_of unpacks the same way, so the two must change
// together.
std::uint64_t IlvmHost::tag_of(const engine::Object& object) {
  return (static_cast<std::uint64_t>(object.id().index) << 32) | object.id().generation;
}

engine::Object* IlvmHost::object_of(std::uint64_t tag) {
  if (tag == 0) return nullptr;
  return engine::resolve({static_cast<std::uint32_t>(tag >> 32), static_cast<std::uint32_t>(tag)});
}

// Returns the same handle for the same live object, so the module sees one managed object for it.
// The handle stays with its owner and callers must not release it.
std::uint32_t IlvmHost::handle_for(engine::Object* object) {
  if (object == nullptr) return 0;
  // A module component is represented by the module's own object, not by a new host object, and
  // stays out of objects_.
  if (auto* adaptor = dynamic_cast<ModuleBehaviour*>(object)) return adaptor->module_handle();
  const std::uint64_t tag = tag_of(*object);
  if (auto found = objects_.find(tag); found != objects_.end()) return found->second;
  // Sweeping before the insertion keeps the new entry out of it.
  if (objects_.size() >= sweep_at_) sweep_objects();
  const std::uint32_t handle = domain_->new_host_object(managed_type_of(*object), tag);
  // A failed creation is not cached, so the next request tries again.
  if (handle != 0) objects_.emplace(tag, handle);
  return handle;
}

// Releases the handles of engine objects that no longer resolve; nothing else removes entries
// while the host lives.
void IlvmHost::sweep_objects() {
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (object_of(it->first) == nullptr) {
      domain_->release(it->second);
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  // The next sweep waits until the map has doubled, which keeps the cost per insertion low: 50
  // survivors set the limit to 100, while 10 leave it at the minimum of 64.
  sweep_at_ = std::max<std::size_t>(64, objects_.size() * 2);
}

void IlvmHost::log_exception(std::string_view where, const ilvm::CallResult& result) {
  std::string line(where);
  line += ": ";
  // Only a module exception adds a type and a stack to the line; other failures add just their
  // message.
  if (result.status == ilvm::CallResult::Status::kException) {
    line += result.exception_type + ": " + result.message + "\n" + result.stack_text;
  } else {
    line += result.message;
  }
  engine::log_error(line);
}

}  // namespace Coldfix
