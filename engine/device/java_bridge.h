// java_bridge.h — the app's Java side, as a recording stand-in.
//
//   JavaKind / JavaValue   the Java kinds of arguments and results (String, int, long, ...)
//   JavaObjectRef          a reference to a Java object made or read through the bridge
//   JavaCall               one recorded call: what, class, member, arguments with kinds
//   JavaBridge             create objects, call methods, read static fields, release;
//                          every call is recorded, results can be scripted, and the Java
//                          side's messages to a named scene object are queued and delivered
//   java_bridge()          the process-wide bridge
//
// There is no Java here: tests read calls() to see what the shell asked of the Java side
// and script what it answers. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class World;

// ---- Values -----------------------------------------------------------------------------

enum class JavaKind { kNull, kString, kInt, kLong, kBoolean, kFloat, kDouble, kObject };

// "null", "String", "int", "long", "boolean", "float", "double", "Object".
std::string_view to_string(JavaKind kind);

struct JavaObjectRef {
  std::uint32_t id = 0;    // 0: null
  std::string class_name;  // full dotted name of the object's class
  bool operator==(const JavaObjectRef&) const = default;
};

using JavaValue =
    std::variant<std::monostate, std::string, std::int32_t, std::int64_t, bool, float, double, JavaObjectRef>;

JavaKind kind_of(const JavaValue& value);

// The engine's Java player class and its static field holding the current activity.
inline constexpr std::string_view kJavaPlayerClass = "engine.player.PlayerActivity";
inline constexpr std::string_view kJavaCurrentActivity = "currentActivity";

// ---- Recorded calls ---------------------------------------------------------------------

struct JavaCall {
  enum class What { kNewObject, kCallMethod, kCallStatic, kGetStatic, kRelease };
  What what;                    // kind of call
  std::string class_name;       // class created, called or read (the object's class for methods)
  std::string member;           // method or field name; empty for kNewObject and kRelease
  std::vector<JavaValue> args;  // constructor or method arguments, in order
  std::uint32_t object_id = 0;  // the object made, called or released
};

// ---- The bridge -------------------------------------------------------------------------

class JavaBridge {
 public:
  // ---- The shell's side ----
  JavaObjectRef new_object(std::string_view class_name, std::vector<JavaValue> args = {});
  // Result: the scripted value for (class, method), else null.
  JavaValue call(const JavaObjectRef& object, std::string_view method, std::vector<JavaValue> args = {});
  JavaValue call_static(std::string_view class_name, std::string_view method, std::vector<JavaValue> args = {});
  // Result: the scripted value, else a new object reference of class "<class>.<field>".
  JavaValue get_static(std::string_view class_name, std::string_view field);
  void release(const JavaObjectRef& object);

  // ---- Scripting the Java side (tests) ----
  void script_result(std::string class_name, std::string member, JavaValue value);
  // Queues a message from Java to the scene object named `object_name`.
  void send_message(std::string object_name, std::string method, std::string text);
  // Calls each queued message's method on the first active object of that name, with the
  // text as argument; a message whose object is missing is logged and dropped. Returns how
  // many reached a receiver.
  int deliver_messages(World& world);

  // ---- Reading what happened ----
  const std::vector<JavaCall>& calls() const { return calls_; }
  // Forgets calls, scripted results and queued messages.
  void reset();

 private:
  struct Message {
    std::string object_name;
    std::string method;
    std::string text;
  };
  JavaValue scripted(std::string_view class_name, std::string_view member) const;

  std::vector<JavaCall> calls_;
  std::map<std::pair<std::string, std::string>, JavaValue> results_;  // by (class, member)
  std::vector<Message> messages_;
  std::uint32_t next_id_ = 1;
};

JavaBridge& java_bridge();

}  // namespace engine
