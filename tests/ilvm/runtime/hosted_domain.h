// A domain with the test host surface bound the way a host does it, then the
// hosted module loaded: host methods, a host component with fields the host
// keeps, and the three-component vector bound to its C++ twin.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ilvm/runtime/domain.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {

// The handlers in bind_vector3 cast an interpreter address straight to this type, so the order and
// type of the members must match the x, y, z fields registered there.
struct Vec3 {
  float x, y, z;
};

class HostedDomain : public ::testing::Test {
 protected:
  // Host.Behaviour is registered before bind_drager names it as a base, and Host.Vector3 before a
  // field uses it as its type. The module is loaded after all of them.
  void SetUp() override {
    domain_ = Domain::create();
    Domain& d = *domain_;
    ASSERT_TRUE(d.register_host_type("Host.Log"));
    // For a static method argument 0 is the first declared parameter; for an instance method it is
    // the receiver, and the parameters start at 1.
    ASSERT_TRUE(d.register_host_method("Host.Log", "Write", {"System.String"}, "System.Void", true,
                                       [this](CallContext& c) { log_.push_back(c.arg(0).text); }));
    ASSERT_TRUE(d.register_host_method("Host.Log", "Twice", {"System.Int32"}, "System.Int32", true, [](CallContext& c) {
      c.set_result(Value::of(static_cast<int32_t>(c.arg(0).integer * 2)));
    }));
    ASSERT_TRUE(d.register_host_type("Host.Behaviour"));
    ASSERT_TRUE(d.register_host_method(
        "Host.Behaviour", "Update", {}, "System.Void", false, [](CallContext&) {}, true));
    // Answers -1 whatever the argument, which makes a call that lands in this handler
    // recognisable.
    ASSERT_TRUE(d.register_host_method(
        "Host.Behaviour", "Score", {"System.Int32"}, "System.Int32", false,
        [](CallContext& c) { c.set_result(Value::of(-1)); }, true));
    ASSERT_TRUE(d.register_host_type("Host.GameObject"));
    // The name is built from the receiver's tag: tag 7 gives "object 7".
    ASSERT_TRUE(d.register_host_method("Host.GameObject", "get_Name", {}, "System.String", false, [](CallContext& c) {
      c.set_result(Value::of("object " + std::to_string(c.host_tag(0))));
    }));
    ASSERT_TRUE(d.register_host_delegate("Host.OnEvent", {"System.Int32"}, "System.Void"));
    // Described by its field list alone, with no C++ type behind it, unlike Host.Vector3.
    ASSERT_TRUE(d.register_host_struct("Host.Vec2", {{"x", "System.Single"}, {"y", "System.Single"}}));
    bind_vector3();
    bind_drager();
    LoadStatus r = d.load(fixture_bytes("hosted.dll"), fixture_bytes("hosted.dll.mdb"));
    ASSERT_TRUE(r) << r.error().to_string();
  }

  void bind_vector3() {
    Domain& d = *domain_;
    const std::string v3 = "Host.Vector3";
    ASSERT_TRUE(
        d.register_value_type<Vec3>(v3, {{"x", "System.Single"}, {"y", "System.Single"}, {"z", "System.Single"}}));
    // The constructor returns nothing: it writes the three floats, arguments 1 to 3, through the
    // address of the value being built.
    ASSERT_TRUE(d.register_host_method(v3, ".ctor", {"System.Single", "System.Single", "System.Single"}, "System.Void",
                                       false, [](CallContext& c) {
                                         auto* self = static_cast<Vec3*>(c.address(0));
                                         *self = {c.arg_as<float>(1), c.arg_as<float>(2), c.arg_as<float>(3)};
                                       }));
    // Both operands are read as copies, so neither changes: (1, 2, 3) + (4, 5, 6) gives (5, 7, 9).
    ASSERT_TRUE(d.register_host_method(v3, "op_Addition", {v3, v3}, v3, true, [](CallContext& c) {
      const auto a = c.arg_as<Vec3>(0), b = c.arg_as<Vec3>(1);
      c.set_result_struct(Vec3{a.x + b.x, a.y + b.y, a.z + b.z});
    }));
    ASSERT_TRUE(d.register_host_method(v3, "get_magnitude", {}, "System.Single", false, [](CallContext& c) {
      Vec3 v;
      ASSERT_TRUE(c.arg(0).as_struct(v));
      c.set_result(Value::of(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)));
    }));
    // Changes the receiver in place through its address. The braces build a whole new Vec3 before
    // the assignment, so each product uses the old component.
    ASSERT_TRUE(d.register_host_method(v3, "Scale", {"System.Single"}, "System.Void", false, [](CallContext& c) {
      auto* self = static_cast<Vec3*>(c.address(0));
      const float k = c.arg_as<float>(1);
      *self = {self->x * k, self->y * k, self->z * k};
    }));
    ASSERT_TRUE(d.register_host_method(v3, "get_zero", {}, v3, true, [](CallContext& c) {
      // The type name is spelled out because the lambda does not capture v3; the two must stay
      // equal.
      c.set_result(Value::of_struct("Host.Vector3", Vec3{0, 0, 0}));
    }));
  }

  // The host keeps a component's cell id and position by its tag; the label
  // is stored in the interpreter's object.
  void bind_drager() {
    Domain& d = *domain_;
    ASSERT_TRUE(d.register_host_type("Host.Drager", "Host.Behaviour"));
    // The getter comes first, then the setter, whose new value is argument 1 after the receiver.
    // Reading through operator[] inserts a zero for a tag not seen before, so an unset cellId
    // reads as 0.
    ASSERT_TRUE(d.register_host_field_accessors(
        "Host.Drager", "cellId", "System.Int32", false,
        [this](CallContext& c) { c.set_result(Value::of(cell_ids_[c.host_tag(0)])); },
        [this](CallContext& c) { cell_ids_[c.host_tag(0)] = static_cast<int32_t>(c.arg(1).integer); }));
    ASSERT_TRUE(d.register_host_field_accessors(
        "Host.Drager", "position", "Host.Vector3", false,
        [this](CallContext& c) { c.set_result_struct(positions_[c.host_tag(0)]); },
        [this](CallContext& c) { positions_[c.host_tag(0)] = c.arg_as<Vec3>(1); }));
    // A static field has no receiver, so the setter finds the new value at argument 0 and one
    // counter serves the whole fixture.
    ASSERT_TRUE(d.register_host_field_accessors(
        "Host.Drager", "instances", "System.Int32", true,
        [this](CallContext& c) { c.set_result(Value::of(instances_)); },
        [this](CallContext& c) { instances_ = static_cast<int32_t>(c.arg(0).integer); }));
    ASSERT_TRUE(d.register_host_field("Host.Drager", "label", "System.String"));
  }

  // Registered handlers capture this fixture's address, so the domain must not be used after the
  // fixture is gone.
  std::unique_ptr<Domain> domain_;
  std::vector<std::string> log_;
  std::map<uint64_t, int32_t> cell_ids_;
  std::map<uint64_t, Vec3> positions_;
  int32_t instances_ = 0;
};

}  // namespace ilvm
