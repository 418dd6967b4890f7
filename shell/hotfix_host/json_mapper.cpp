/*
 * Turns JSON text into interpreter objects and back by recursion over type names and values. Going
 * in, map_json parses the text and Mapper::value_of picks a branch by type name; array, list and
 * object each create their object, call value_of one level deeper for the parts and store the
 * results. Going out, object_fields_json and value_json call each other in the same manner.
 * Handles obtained for parts are released once stored or converted, while the outermost handle
 * passes to the caller. The redirections at the end connect both directions to module calls.
 */
#include "shell/hotfix_host/json_mapper.h"

#include <nlohmann/json.hpp>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {
namespace {

using nlohmann::json;
using Kind = ilvm::Value::Kind;

// Both directions recognise a list by this spelling, and list() cuts the element type out of the
// name by its length, so it must match the interpreter's type names exactly, including the opening
// bracket.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1<";

// Serves a single map_json call: the error starts empty and is not cleared between values, so
// another mapping needs a fresh Mapper.
struct Mapper {
  ilvm::Domain& domain;
  std::string error;

  // Keeps the first message, since callers further out may fail as a consequence of it, and
  // returns false so that a check can fail and return in one statement.
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // A JSON value as a value of `type`; objects come back held in `out.handle()`.
  bool value_of(const std::string& type, const json& j, ilvm::Value& out, int depth) {
    // The outermost value has depth 0, so depth 64 is still accepted and depth 65 is refused. This
    // bounds the native recursion.
    if (depth > kMaxJsonDepth) return fail("the JSON is nested deeper than " + std::to_string(kMaxJsonDepth));
    if (type == "System.String") {
      if (j.is_null()) return out = ilvm::Value::null(), true;
      if (!j.is_string()) return fail("a text was expected for " + type);
      out = ilvm::Value::of(j.get<std::string>());
      return true;
    }
    if (type == "System.Boolean") {
      if (!j.is_boolean()) return fail("true or false was expected");
      out = ilvm::Value::of(j.get<bool>());
      return true;
    }
    // A numeric type not listed here falls through to object(), which refuses a plain number.
    if (type == "System.Int32" || type == "System.Int64" || type == "System.UInt32" || type == "System.Single" ||
        type == "System.Double") {
      if (!j.is_number()) return fail("a number was expected for " + type);
      if (type == "System.Single") out = ilvm::Value::of(j.get<float>());
      if (type == "System.Double") out = ilvm::Value::of(j.get<double>());
      if (type == "System.Int32" || type == "System.Int64" || type == "System.UInt32") {
        // The library classes 5.0 as a floating-point number, so it is refused for the integer
        // types, while 5 is accepted for System.Single and System.Double as well.
        if (!j.is_number_integer()) return fail("a whole number was expected for " + type);
        if (type == "System.Int32") {
          // Read 64 bits wide first, so that 3000000000 can be compared with the limits instead of
          // being cut down to a wrong Int32.
          const auto v = j.get<std::int64_t>();
          if (v < INT32_MIN || v > INT32_MAX) return fail("the number " + j.dump() + " does not fit System.Int32");
          out = ilvm::Value::of(static_cast<std::int32_t>(v));
        } else if (type == "System.UInt32") {
          const auto v = j.get<std::int64_t>();
          if (v < 0 || v > UINT32_MAX) return fail("the number " + j.dump() + " does not fit System.UInt32");
          out = ilvm::Value::of(static_cast<std::uint32_t>(v));
        } else {
          out = ilvm::Value::of(j.get<std::int64_t>());
        }
      }
      return true;
    }
    // Tested before the null check below: these are structs and cannot be null, so a JSON null
    // reaches record() and is refused there.
    if (type == "Engine.Vector2" || type == "Engine.Vector3" || type == "Engine.Quaternion")
      return record(type, j, out);
    if (j.is_null()) {
      out = ilvm::Value::null();
      return true;
    }
    // The array suffix has to be tested before the list prefix, because an array of lists begins
    // with the list prefix too. Only the last pair of brackets is removed, so System.Int32[][]
    // becomes an array of System.Int32[].
    if (type.ends_with("[]")) return array(type.substr(0, type.size() - 2), j, out, depth);
    if (type.starts_with(kListPrefix)) return list(type, j, out, depth);
    return object(type, j, out, depth);
  }

  bool record(const std::string& type, const json& j, ilvm::Value& out) {
    if (!j.is_object())
      return fail("an object with x, y" + std::string(type == "Engine.Vector2" ? "" : ", z") + " was expected");
    // A component that is absent or not a number takes the fallback without an error: {"x": 2}
    // gives the Vector3 (2, 0, 0). For a quaternion w falls back to 1, so an empty object gives
    // the identity rotation.
    auto part = [&](const char* name, float fallback) {
      auto it = j.find(name);
      return it != j.end() && it->is_number() ? it->get<float>() : fallback;
    };
    if (type == "Engine.Vector2") {
      out = ilvm::Value::of_struct(type, engine::Vector2{part("x", 0), part("y", 0)});
    } else if (type == "Engine.Vector3") {
      out = ilvm::Value::of_struct(type, engine::Vector3{part("x", 0), part("y", 0), part("z", 0)});
    } else {
      out = ilvm::Value::of_struct(type, engine::Quaternion{part("x", 0), part("y", 0), part("z", 0), part("w", 1)});
    }
    return true;
  }

  bool array(const std::string& element, const json& j, ilvm::Value& out, int depth) {
    if (!j.is_array()) return fail("an array was expected for " + element + "[]");
    // The interpreter's array lengths and indexes are Int32, so this check keeps the casts below
    // from wrapping.
    if (j.size() > INT32_MAX) return fail("the array is too long");
    const std::uint32_t handle = domain.new_array(element, static_cast<std::int32_t>(j.size()));
    if (handle == 0) return fail("no array of " + element + " can be made");
    // Set before any element is read, so that when the outermost array fails halfway map_json
    // finds the handle in its result and releases it.
    out = ilvm::Value::object(handle);
    for (std::size_t i = 0; i < j.size(); ++i) {
      ilvm::Value item;
      if (!value_of(element, j[i], item, depth + 1)) return false;
      // The outcome is kept in a variable so that the item's own hold is released whether or not
      // the store worked.
      const bool stored = domain.set_element(handle, static_cast<std::int32_t>(i), item);
      if (item.handle() != 0) domain.release(item.handle());
      if (!stored) return fail("element " + std::to_string(i) + " does not fit " + element);
    }
    return true;
  }

  bool list(const std::string& type, const json& j, ilvm::Value& out, int depth) {
    if (!j.is_array()) return fail("an array was expected for " + type);
    // Drops the prefix and exactly one closing bracket: List`1<System.Int32> yields System.Int32,
    // and a list of lists yields the complete inner list type with its own bracket intact.
    const std::string element = type.substr(kListPrefix.size(), type.size() - kListPrefix.size() - 1);
    std::uint32_t handle = 0;
    if (!domain.create_object(type, handle).ok() || handle == 0) return fail("no " + type + " can be made");
    out = ilvm::Value::object(handle);
    // Elements go in through the list's own Add method rather than its internal fields, so its
    // count and storage stay consistent.
    ilvm::Adaptor adder(domain, handle);
    for (const json& item_json : j) {
      ilvm::Value item;
      if (!value_of(element, item_json, item, depth + 1)) return false;
      const ilvm::CallResult added = adder.call("Add", {item});
      if (item.handle() != 0) domain.release(item.handle());
      if (!added.ok()) return fail("an element does not fit " + type + ": " + added.message);
    }
    return true;
  }

  bool object(const std::string& type, const json& j, ilvm::Value& out, int depth) {
    if (!j.is_object()) return fail("an object was expected for " + type);
    std::uint32_t handle = 0;
    // Creating the object runs its constructor first, which is why fields missing from the JSON
    // keep the values the constructor gave them.
    const ilvm::CallResult made = domain.create_object(type, handle);
    if (!made.ok() || handle == 0) {
      // Tells a constructor that threw apart from a type that cannot be created, since the two
      // need different corrections in the module.
      return fail(made.status == ilvm::CallResult::Status::kException
                      ? type + "'s constructor raised " + made.exception_type
                      : "no " + type + " can be made");
    }
    out = ilvm::Value::object(handle);
    // The loop follows the type's fields, not the JSON members, so JSON members without a matching
    // public instance field are ignored.
    for (const ilvm::Domain::FieldDesc& field : domain.fields(type)) {
      if (field.is_static || !field.is_public) continue;
      auto it = j.find(field.name);
      if (it == j.end()) continue;
      ilvm::Value value;
      if (!value_of(field.type, *it, value, depth + 1)) {
        // Names the innermost field that did not fit.
        if (error.find(" (field ") == std::string::npos) error += " (field " + field.name + ")";
        return false;
      }
      const bool stored = domain.set_field(handle, field.name, value);
      if (value.handle() != 0) domain.release(value.handle());
      if (!stored) return fail("field " + field.name + " of " + type + " does not take that value");
    }
    return true;
  }
};

// Declared ahead because value_json and object_fields_json call each other.
json value_json(ilvm::Domain& domain, const ilvm::Value& v, int depth);

json object_fields_json(ilvm::Domain& domain, std::uint32_t handle, int depth) {
  // Writing does not fail on depth as reading does: anything below level 64 becomes null. This
  // also ends the walk when objects refer to each other in a circle.
  if (depth > kMaxJsonDepth) return nullptr;
  const std::string type = domain.type_name(handle);
  // A length of zero or more marks an array; an empty one must be caught here as well, or it would
  // be written as an object with fields.
  if (domain.array_length(handle) >= 0) {
    json items = json::array();
    for (std::int32_t i = 0; i < domain.array_length(handle); ++i) {
      auto item = domain.get_element(handle, i);
      // An element that cannot be read is written as null, so the later elements keep their
      // positions.
      items.push_back(item ? value_json(domain, *item, depth + 1) : json());
      if (item && item->handle() != 0) domain.release(item->handle());
    }
    return items;
  }
  if (type.starts_with(kListPrefix)) {
    json items = json::array();
    ilvm::Adaptor list(domain, handle);
    const ilvm::CallResult count = list.call("get_Count", {});
    // When get_Count fails the loop does not run and the list is written as an empty array.
    for (std::int64_t i = 0; count.ok() && i < count.result.integer; ++i) {
      const ilvm::CallResult item = list.call("get_Item", {ilvm::Value::of(static_cast<std::int32_t>(i))});
      items.push_back(item.ok() ? value_json(domain, item.result, depth + 1) : json());
      if (item.result.handle() != 0) domain.release(item.result.handle());
    }
    return items;
  }
  json fields = json::object();
  for (const ilvm::Domain::FieldDesc& field : domain.fields(type)) {
    if (field.is_static || !field.is_public) continue;
    auto value = domain.get_field(handle, field.name);
    // Unlike an array element, a field that cannot be read is left out, because its position
    // carries no meaning.
    if (!value) continue;
    fields[field.name] = value_json(domain, *value, depth + 1);
    if (value->handle() != 0) domain.release(value->handle());
  }
  return fields;
}

json value_json(ilvm::Domain& domain, const ilvm::Value& v, int depth) {
  switch (v.kind) {
    case Kind::kNull:
      return nullptr;
    case Kind::kBool:
      return v.integer != 0;
    case Kind::kInt32:
    case Kind::kInt64:
    case Kind::kUInt32:
    // A character is written as its numeric code, not as a one-letter text.
    case Kind::kChar:
      return v.integer;
    case Kind::kUInt64:
      // The value is carried in a signed integer, so the cast restores the upper half of the
      // range: a stored -1 is written as 18446744073709551615.
      return static_cast<std::uint64_t>(v.integer);
    case Kind::kDouble:
    case Kind::kSingle:
      return v.real;
    case Kind::kString:
      return v.text;
    case Kind::kObject:
      return object_fields_json(domain, v.handle(), depth);
    case Kind::kStruct: {
      engine::Quaternion q;
      engine::Vector3 v3;
      engine::Vector2 v2;
      // For a struct the text holds its type name. Each inner pair starts with a string, which
      // makes the library build an object instead of an array of arrays.
      if (v.text == "Engine.Quaternion" && v.as_struct(q)) return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
      if (v.text == "Engine.Vector3" && v.as_struct(v3)) return {{"x", v3.x}, {"y", v3.y}, {"z", v3.z}};
      if (v.text == "Engine.Vector2" && v.as_struct(v2)) return {{"x", v2.x}, {"y", v2.y}};
      return nullptr;
    }
  }
  return nullptr;
}

// ToObject<T>(text) and its relatives: T from the call, the text from argument `text_at`.
void to_object(IlvmHost& host, ilvm::CallContext& call, const std::string& text) {
  const std::vector<std::string> arguments = call.generic_arguments();
  if (arguments.size() != 1) {
    call.raise("System.ArgumentException", "ToObject expects one type argument");
    return;
  }
  const JsonMapped mapped = map_json(host.domain(), arguments.front(), text);
  if (!mapped.error.empty()) {
    call.raise("System.ArgumentException", "JSON onto " + arguments.front() + ": " + mapped.error);
    return;
  }
  // The result is set while the hold from map_json is still in place; releasing first could give
  // up the last hold on the new object. JSON null arrives as handle 0 and becomes a null result.
  call.set_result_object(mapped.handle);
  if (mapped.handle != 0) host.domain().release(mapped.handle);
}

}  // namespace

JsonMapped map_json(ilvm::Domain& domain, std::string_view type_full_name, std::string_view text) {
  // With exceptions switched off, malformed text comes back as a discarded value instead of
  // throwing through the interpreter.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return {0, "the text is not JSON"};
  Mapper mapper{domain, {}};
  ilvm::Value out;
  const bool ok = mapper.value_of(std::string(type_full_name), j, out, 0);
  if (!ok) {
    // A failed mapping can leave a partly filled object behind, and its handle is not passed on to
    // the caller.
    if (out.handle() != 0) domain.release(out.handle());
    return {0, mapper.error};
  }
  // Only objects and null can be returned as a handle: mapping 5 onto System.Int32 succeeds in
  // value_of and is refused here.
  if (out.kind != Kind::kObject && out.kind != Kind::kNull)
    return {0, std::string(type_full_name) + " is not an object type"};
  return {out.handle(), {}};
}

std::string object_json(ilvm::Domain& domain, std::uint32_t handle) {
  return object_fields_json(domain, handle, 0).dump();
}

void register_json_redirections(const std::shared_ptr<IlvmHost>& owner) {
  IlvmHost& host = *owner;
  // The name host is itself a reference, so the capture refers to the IlvmHost and not to a local
  // variable. The host must outlive every call to these handlers.
  auto from_text = [&host](ilvm::CallContext& c) { to_object(host, c, c.arg(0).text); };
  host.redirect("Json.JsonMapper", "ToObject", "System.String", from_text);
  host.redirect("Json.JsonMapper", "ToObject", "System.IO.TextReader", [](ilvm::CallContext& c) {
    c.raise("System.NotSupportedException", "text readers are not part of this interpreter's library");
  });
  host.redirect("Json.JsonMapper", "ToObject", "Json.JsonReader", [&host](ilvm::CallContext& c) {
    const ilvm::Value reader = c.arg(0);
    // A null reader, or one whose field cannot be read, yields an empty text, which map_json then
    // reports as not being JSON.
    auto text = reader.handle() != 0 ? host.domain().get_field(reader.handle(), "_json") : std::nullopt;
    to_object(host, c, text ? text->text : std::string());
  });
  host.redirect("Coldfix.UJson", "_FromJson", "System.String", from_text);
  // A JSON reader keeps its text in a field of the interpreter's own.
  host.domain().register_host_field("Json.JsonReader", "_json", "System.String");
  host.redirect("Json.JsonReader", ".ctor", "System.String", [&host](ilvm::CallContext& c) {
    // The new reader is held only while its text is stored. ToObject reads the same field name
    // back, so the names have to agree.
    const std::uint32_t self = c.hold_arg(0);
    host.domain().set_field(self, "_json", c.arg(1));
    c.release(self);
  });
  // One handler serves both the property getter and the one-argument method, because in each the
  // object is argument 0. An argument without a handle gives the text null.
  auto to_json = [&host](ilvm::CallContext& c) {
    const ilvm::Value self = c.arg(0);
    c.set_result(ilvm::Value::of(self.handle() == 0 ? std::string("null") : object_json(host.domain(), self.handle())));
  };
  host.redirect("Coldfix.UJson", "get_ToJson", "", to_json);
  host.redirect("Json.JsonMapper", "ToJson", "System.Object", to_json);
}

}  // namespace Coldfix
