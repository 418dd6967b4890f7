/*
 * Builds a managed object from JSON by looking up each public instance field of the class, by
 * name, in the JSON object. object makes the instance and hands every value it finds to store,
 * which converts by mono type code and goes on to record, object or itself for vectors, nested
 * classes and arrays. A failure travels back as false or null while the Mapper keeps the message,
 * so the caller gets a mapped object or null with an error.
 */
#include "shell/hotfix_host/mono_json.h"

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "shell/hotfix_host/json_mapper.h"
#include "shell/hotfix_host/mono_runtime.h"

namespace Coldfix {
namespace {

using nlohmann::json;

// The low three bits of the attributes are one access level and not separate flags, so they are
// masked and compared whole. Level 4 shares a bit with 6 and would pass a plain bit test.
constexpr std::uint32_t kFieldPublic = 0x0006;
constexpr std::uint32_t kFieldAccessMask = 0x0007;
constexpr std::uint32_t kFieldStatic = 0x0010;

struct Mapper {
  MonoRuntime& runtime;
  std::string error;

  // Keeps the first message, which comes from the innermost failure, and returns false so a caller
  // can report and leave in one statement.
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // Writes the JSON value into `dest`, storage of `type` (a field or an array element).
  bool store(MonoType* type, const json& j, void* dest, MonoObject** reference, int depth) {
    // Bounds the recursion. Fields of the root are at depth 0, the elements of an array field at
    // 1, and the fields of an object in that array at 2.
    if (depth > kMaxJsonDepth) return fail("the JSON is nested deeper than " + std::to_string(kMaxJsonDepth));
    switch (mono_type_get_type(type)) {
      case MONO_TYPE_STRING:
        if (!j.is_null() && !j.is_string()) return fail("a text was expected for System.String");
        *reference = j.is_null() ? nullptr : runtime.text(j.get<std::string>());
        return true;
      case MONO_TYPE_BOOLEAN:
        if (!j.is_boolean()) return fail("true or false was expected");
        *static_cast<MonoBoolean*>(dest) = j.get<bool>();
        return true;
      case MONO_TYPE_I4: {
        if (!j.is_number_integer()) return fail("a number was expected for System.Int32");
        const auto v = j.get<std::int64_t>();
        // The number is read as 64 bits so that the range test can see it: 2147483648 is refused
        // here and does not wrap to a negative value.
        if (v < INT32_MIN || v > INT32_MAX) return fail("the number " + j.dump() + " does not fit System.Int32");
        *static_cast<std::int32_t*>(dest) = static_cast<std::int32_t>(v);
        return true;
      }
      case MONO_TYPE_I8:
        if (!j.is_number_integer()) return fail("a whole number was expected for System.Int64");
        *static_cast<std::int64_t*>(dest) = j.get<std::int64_t>();
        return true;
      case MONO_TYPE_R4:
        if (!j.is_number()) return fail("a number was expected for System.Single");
        *static_cast<float*>(dest) = j.get<float>();
        return true;
      case MONO_TYPE_R8:
        if (!j.is_number()) return fail("a number was expected for System.Double");
        *static_cast<double*>(dest) = j.get<double>();
        return true;
      case MONO_TYPE_VALUETYPE:
        return record(mono_type_get_class(type), j, dest);
      case MONO_TYPE_SZARRAY: {
        if (j.is_null()) return *reference = nullptr, true;
        if (!j.is_array()) return fail("an array was expected");
        MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
        MonoArray* array = mono_array_new(runtime.domain(), element, j.size());
        *reference = reinterpret_cast<MonoObject*>(array);
        const int size = mono_class_array_element_size(element);
        for (std::size_t i = 0; i < j.size(); ++i) {
          MonoObject* item = nullptr;
          char* slot = mono_array_addr_with_size(array, size, i);
          if (!store(mono_class_get_type(element), j[i], slot, &item, depth + 1)) return false;
          // Value elements were written straight into the slot; a reference has to go through
          // mono_array_setref so that the collector learns of the store.
          if (!mono_class_is_valuetype(element)) mono_array_setref(array, i, item);
        }
        return true;
      }
      case MONO_TYPE_CLASS:
        if (j.is_null()) return *reference = nullptr, true;
        *reference = object(mono_type_get_class(type), j, depth + 1);
        return *reference != nullptr;
      default:
        return fail(std::string("fields of type ") + mono_type_get_name(type) + " are not mapped");
    }
  }

  bool record(MonoClass* klass, const json& j, void* dest) {
    const std::string name = mono_class_get_name(klass);
    if (!j.is_object()) return fail("an object with x, y, ... was expected for " + name);
    // A missing or non-numeric part takes the fallback: {"x":1} as a Vector3 gives (1,0,0), and an
    // empty object as a Quaternion gives w 1, no rotation.
    auto part = [&](const char* key, float fallback) {
      auto it = j.find(key);
      return it != j.end() && it->is_number() ? it->get<float>() : fallback;
    };
    if (name == "Vector2") {
      const engine::Vector2 v{part("x", 0), part("y", 0)};
      std::memcpy(dest, &v, sizeof v);
    } else if (name == "Vector3") {
      const engine::Vector3 v{part("x", 0), part("y", 0), part("z", 0)};
      std::memcpy(dest, &v, sizeof v);
    } else if (name == "Quaternion") {
      const engine::Quaternion q{part("x", 0), part("y", 0), part("z", 0), part("w", 1)};
      std::memcpy(dest, &q, sizeof q);
    } else {
      return fail("fields of type " + name + " are not mapped");
    }
    return true;
  }

  MonoObject* object(MonoClass* klass, const json& j, int depth) {
    const std::string name = mono_class_get_name(klass);
    if (!j.is_object()) {
      fail("an object was expected for " + name);
      return nullptr;
    }
    std::string made_error;
    // The constructor runs before any field is set, so a field the JSON does not name keeps the
    // value the constructor gave it.
    MonoObject* target = runtime.new_instance(klass, made_error);
    if (target == nullptr) {
      fail("no " + name + " can be made: " + made_error);
      return nullptr;
    }
    // The field iterator lists one class's own fields, so the parents are walked for the inherited
    // ones.
    for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k)) {
      void* iter = nullptr;
      while (MonoClassField* field = mono_class_get_fields(k, &iter)) {
        const std::uint32_t flags = mono_field_get_flags(field);
        if ((flags & kFieldStatic) != 0 || (flags & kFieldAccessMask) != kFieldPublic) continue;
        auto it = j.find(mono_field_get_name(field));
        if (it == j.end()) continue;
        alignas(16) unsigned char value[64] = {};
        MonoObject* reference = nullptr;
        MonoType* type = mono_field_get_type(field);
        if (!store(type, *it, value, &reference, depth)) {
          if (error.find(" (field ") == std::string::npos)
            error += std::string(" (field ") + mono_field_get_name(field) + ")";
          return nullptr;
        }
        // mono_field_set_value wants the address of the data for a value type but the object
        // pointer itself for a reference.
        const bool by_reference =
            !mono_type_is_byref(type) && !mono_class_is_valuetype(mono_class_from_mono_type(type));
        mono_field_set_value(target, field, by_reference ? static_cast<void*>(reference) : value);
      }
    }
    return target;
  }
};

}  // namespace

MonoObject* mono_map_json(MonoRuntime& runtime, MonoClass* klass, std::string_view text, std::string& error) {
  // Parsing with exceptions off turns malformed text into a discarded value, tested next.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the text is not JSON";
    return nullptr;
  }
  Mapper mapper{runtime, {}};
  MonoObject* out = mapper.object(klass, j, 0);
  error = mapper.error;
  return out;
}

}  // namespace Coldfix
