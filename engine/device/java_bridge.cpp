/*
 * Stands in for a Java runtime: each call, static read, object creation and release is logged in
 * calls_, and results come from a table filled by script_result(). No Java code runs here. In the
 * other direction, send_message() only queues, and deliver_messages() later hands the queue to
 * scene objects found by name.
 */
#include "engine/device/java_bridge.h"

#include "engine/core/log.h"
#include "engine/core/platform_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

std::string_view to_string(JavaKind kind) {
  switch (kind) {
    case JavaKind::kNull:
      return "null";
    case JavaKind::kString:
      return "String";
    case JavaKind::kInt:
      return "int";
    case JavaKind::kLong:
      return "long";
    case JavaKind::kBoolean:
      return "boolean";
    case JavaKind::kFloat:
      return "float";
    case JavaKind::kDouble:
      return "double";
    case JavaKind::kObject:
      return "Object";
  }
  return "null";
}

JavaKind kind_of(const JavaValue& value) {
  // The variant's alternatives are in JavaKind order.
  return static_cast<JavaKind>(value.index());
}

// Ids come from the counter that get_static() shares, so the two never hand out the same one;
// static calls are logged with id 0.
JavaObjectRef JavaBridge::new_object(std::string_view class_name, std::vector<JavaValue> args) {
  JavaObjectRef made{next_id_++, std::string(class_name)};
  calls_.push_back({JavaCall::What::kNewObject, made.class_name, {}, std::move(args), made.id});
  return made;
}

JavaValue JavaBridge::call(const JavaObjectRef& object, std::string_view method, std::vector<JavaValue> args) {
  calls_.push_back({JavaCall::What::kCallMethod, object.class_name, std::string(method), std::move(args), object.id});
  // The lookup goes by class name and method, so all objects of a class share one scripted result,
  // whatever their id or arguments.
  return scripted(object.class_name, method);
}

JavaValue JavaBridge::call_static(std::string_view class_name, std::string_view method, std::vector<JavaValue> args) {
  calls_.push_back({JavaCall::What::kCallStatic, std::string(class_name), std::string(method), std::move(args), 0});
  return scripted(class_name, method);
}

JavaValue JavaBridge::get_static(std::string_view class_name, std::string_view field) {
  calls_.push_back({JavaCall::What::kGetStatic, std::string(class_name), std::string(field), {}, 0});
  JavaValue value = scripted(class_name, field);
  if (!std::holds_alternative<std::monostate>(value)) return value;
  // An unscripted or null field yields a new object whose class name is "Class.field"; script its
  // methods under that name.
  return JavaObjectRef{next_id_++, std::string(class_name) + "." + std::string(field)};
}

void JavaBridge::release(const JavaObjectRef& object) {
  calls_.push_back({JavaCall::What::kRelease, object.class_name, {}, {}, object.id});
}

void JavaBridge::script_result(std::string class_name, std::string member, JavaValue value) {
  results_[{std::move(class_name), std::move(member)}] = std::move(value);
}

void JavaBridge::send_message(std::string object_name, std::string method, std::string text) {
  messages_.push_back({std::move(object_name), std::move(method), std::move(text)});
}

int JavaBridge::deliver_messages(World& world) {
  std::vector<Message> queued;
  // Swapping first means a message sent by a handler during delivery waits for the next call and
  // does not disturb this loop.
  queued.swap(messages_);
  int delivered = 0;
  for (Message& message : queued) {
    SceneObject* target = world.find(message.object_name);
    if (target == nullptr) {
      log_error("Java message " + message.method + " dropped: no object named \"" + message.object_name + "\"");
      continue;
    }
    // Counts the message once, however large the positive result is.
    if (target->send_message(message.method, MessageValue(std::move(message.text))) > 0) ++delivered;
  }
  return delivered;
}

// next_id_ is kept, so objects made after a reset never share an id with earlier ones.
void JavaBridge::reset() {
  calls_.clear();
  results_.clear();
  messages_.clear();
}

JavaValue JavaBridge::scripted(std::string_view class_name, std::string_view member) const {
  const auto found = results_.find({std::string(class_name), std::string(member)});
  return found == results_.end() ? JavaValue{} : found->second;
}

JavaBridge& java_bridge() {
  static JavaBridge process_own;
  return platform_state(process_own);
}

}  // namespace engine
