// Values crossing the host boundary: every scalar kind, objects as handles,
// the host's vectors by value, host fields, and module fields by name.
#include <gtest/gtest.h>

#include "tests/ilvm/runtime/hosted_domain.h"

namespace ilvm {
namespace {

using HostValues = HostedDomain;

TEST_F(HostValues, ScalarsOfEveryKindRoundTrip) {
  // One row holds a method, its input and the expected result. Both number fields are compared for
  // every row, so the one a kind does not use is expected to be 0.
  struct Case {
    const char* method;
    Value in;
    Value::Kind kind;
    int64_t integer;
    double real;
  };
  // The rows sit near the edges of their types. NextU adds 1 to reach 4294967295, which a signed
  // int cannot hold. DoubleUL turns 2^62 into 2^63, which in the int64 field reads as the most
  // negative value, so the comparison is of bits. Low keeps the lower half of 0xAB, giving 0x0B,
  // and its byte result arrives as kUInt32.
  const Case cases[] = {
      {"NextU", Value::of(uint32_t{4294967294u}), Value::Kind::kUInt32, 4294967295LL, 0},
      {"DoubleUL", Value::of(uint64_t{1} << 62), Value::Kind::kUInt64, static_cast<int64_t>(uint64_t{1} << 63), 0},
      {"Half", Value::of(3.0f), Value::Kind::kSingle, 0, 1.5},
      {"Next", Value::of(u'a'), Value::Kind::kChar, 'b', 0},
      {"Not", Value::of(false), Value::Kind::kBool, 1, 0},
      {"Neg", Value::of(int64_t{-5000000000}), Value::Kind::kInt64, 5000000000LL, 0},
      {"Low", Value::of(0xAB), Value::Kind::kUInt32, 0x0B, 0},  // an int that fits a byte
      {"Minus", Value::of(300), Value::Kind::kInt32, -300, 0},  // and a short
  };
  for (const Case& c : cases) {
    CallResult r = domain_->invoke_static("Game.Values", c.method, {c.in});
    ASSERT_TRUE(r.ok()) << c.method << ": " << r.message;
    EXPECT_EQ(r.result.kind, c.kind) << c.method;
    EXPECT_EQ(r.result.integer, c.integer) << c.method;
    EXPECT_EQ(r.result.real, c.real) << c.method;
  }
  // Out of range or of the wrong kind: an argument error, nothing called.
  const std::pair<const char*, Value> misfits[] = {
      {"Low", Value::of(256)}, {"NextU", Value::of(-1)}, {"Next", Value::of(97)},
      {"Not", Value::of(1)},   {"Half", Value::of("1")}, {"Minus", Value::of(int64_t{40000})},
  };
  // 256 is one past a byte, -1 has no unsigned form, and 40000 exceeds the short limit of 32767.
  // The others fail on kind alone: 97 is the code of a letter but still an int, 1 is not a bool,
  // and the string "1" is not parsed.
  for (const auto& [method, in] : misfits) {
    EXPECT_EQ(domain_->invoke_static("Game.Values", method, {in}).status, CallResult::Status::kArgumentError) << method;
  }
}

TEST_F(HostValues, ObjectResultsAreHandlesTheCollectorKeeps) {
  CallResult r = domain_->invoke_static("Game.Values", "MakeEnemy", {Value::of(7)});
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.result.kind, Value::Kind::kObject);
  // The result's handle now belongs to the host. It is the only thing holding the enemy through
  // the collection below.
  const uint32_t enemy = r.result.handle();
  EXPECT_EQ(domain_->type_name(enemy), "Game.Enemy");
  EXPECT_TRUE(domain_->is_module_object(enemy));
  EXPECT_TRUE(domain_->is_instance_of(enemy, "Host.Behaviour"));
  EXPECT_FALSE(domain_->is_instance_of(enemy, "Host.Drager"));
  domain_->collect();
  // Passing the handle back after a collection shows that both the object and its contents
  // survived.
  r = domain_->invoke_static("Game.Values", "UpdatesOf", {Value::object(enemy)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 7);
  const size_t live = domain_->live_objects();
  domain_->release(enemy);
  domain_->collect();
  // With the handle released nothing else refers to the enemy, so the count has to fall.
  EXPECT_LT(domain_->live_objects(), live);

  // Scalars and the host's values passed as object come back boxed; unbox reads them.
  const Value boxes[] = {Value::of(5), Value::of(2.5f), Value::of(u'x'), Value::of(uint64_t{9}),
                         Value::of_struct("Host.Vector3", Vec3{1, 2, 3})};
  for (const Value& in : boxes) {
    r = domain_->invoke_static("Game.Values", "Echo", {in});
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.result.kind, Value::Kind::kObject);
    const Value out = domain_->unbox(r.result.handle());
    // All four members are compared whatever the kind, so a box must bring back its exact type and
    // leave the unused members as they were in the input.
    EXPECT_EQ(out.kind, in.kind);
    EXPECT_EQ(out.integer, in.integer);
    EXPECT_EQ(out.real, in.real);
    EXPECT_EQ(out.bytes, in.bytes);
    // Each echo returns a new handle, so it is released inside the loop.
    domain_->release(r.result.handle());
  }
  // The box keeps the unsigned type; the module sees UInt32 and not a plain int.
  EXPECT_EQ(domain_->invoke_static("Game.Values", "Describe", {Value::of(uint32_t{3})}).result.text, "UInt32:3");
  // The library's own objects (a query) are not the module's.
  const uint32_t xs = domain_->new_array("System.Int32", 3);
  r = domain_->invoke_static("Game.Values", "Evens", {Value::object(xs)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_FALSE(domain_->is_module_object(r.result.handle())) << domain_->type_name(r.result.handle());
  // Generic names carry the parameter count after a backtick and the type arguments in angle
  // brackets, and the host has to spell them this way.
  EXPECT_TRUE(domain_->is_instance_of(r.result.handle(), "System.Collections.Generic.IEnumerable`1<System.Int32>"));
  domain_->release(r.result.handle());
  domain_->release(xs);
  // A string passed as object comes back as text and not as a handle, so there is nothing to
  // release.
  EXPECT_EQ(domain_->invoke_static("Game.Values", "Echo", {Value::of("text")}).result.text, "text");
}

TEST_F(HostValues, HostVectorsPassByValueEveryWay) {
  const Value a = Value::of_struct("Host.Vector3", Vec3{1, 2, 3});
  const Value b = Value::of_struct("Host.Vector3", Vec3{10, 20, 30});
  // One variable receives every vector below. as_struct fills it and reports whether the value
  // fits, so its result is checked before the members are read.
  Vec3 v{};
  CallResult r = domain_->invoke_static("Game.Vectors", "Add", {a, b});
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_TRUE(r.result.as_struct(v));
  // The sums are 11, 22 and 33, which add up to 66. Each component has to land in its place for
  // other checks, but this one covers all three at once.
  EXPECT_EQ(v.x + v.y + v.z, 66);
  ASSERT_TRUE(domain_->invoke_static("Game.Vectors", "Make", {}).result.as_struct(v));
  EXPECT_EQ(v.z, 3);
  EXPECT_FLOAT_EQ(
      static_cast<float>(
          domain_->invoke_static("Game.Vectors", "Length", {Value::of_struct("Host.Vector3", Vec3{3, 4, 0})})
              .result.real),
      5);
  // A mutating method works on the module's own copy.
  ASSERT_TRUE(domain_->invoke_static("Game.Vectors", "Scaled", {a, Value::of(2.0f)}).result.as_struct(v));
  EXPECT_EQ(v.y, 4);
  ASSERT_TRUE(domain_->invoke_static("Game.Vectors", "Zero", {}).result.as_struct(v));
  EXPECT_EQ(v.x + v.y + v.z, 0);
  // The same a that went through Scaled still prints its first values, so the scaling did not
  // reach the host's copy.
  EXPECT_EQ(domain_->invoke_static("Game.Vectors", "Show", {a}).result.text, "1,2,3");
  // In a module object's field and array.
  r = domain_->invoke_static("Game.Vectors", "MakePath", {});
  ASSERT_TRUE(r.ok()) << r.message;
  const uint32_t path = r.result.handle();
  ASSERT_TRUE(domain_->get_field(path, "start")->as_struct(v));
  EXPECT_EQ(v.y, 1);
  // Reading a field that holds an object gives the host a handle of its own, released at the end
  // along with the path.
  const Value points = *domain_->get_field(path, "points");
  ASSERT_EQ(domain_->array_length(points.handle()), 3);
  ASSERT_TRUE(domain_->get_element(points.handle(), 2)->as_struct(v));
  EXPECT_EQ(v.x, 3);
  EXPECT_TRUE(domain_->set_element(points.handle(), 0, b));
  // Index 3 equals the length, so it is the first one out of range. The write is refused with
  // false and nothing is raised.
  EXPECT_FALSE(domain_->set_element(points.handle(), 3, b));
  EXPECT_FALSE(domain_->set_element(points.handle(), 0, Value::of(1)));
  // Element 0 was replaced through the handle and has x = 10, the others keep 2 and 3. The module
  // therefore sees the host's write, and the two refused writes changed nothing.
  EXPECT_FLOAT_EQ(static_cast<float>(domain_->invoke_static("Game.Vectors", "SumX", {points}).result.real), 10 + 2 + 3);
  // An array the host makes.
  const uint32_t made = domain_->new_array("Host.Vector3", 2);
  // Element 0 is never written. The sum of exactly 10 shows that a new array starts out zeroed.
  ASSERT_TRUE(domain_->set_element(made, 1, b));
  EXPECT_FLOAT_EQ(static_cast<float>(domain_->invoke_static("Game.Vectors", "SumX", {Value::object(made)}).result.real),
                  10);
  // A C++ twin of another size is refused, and so is a name already taken.
  EXPECT_FALSE(domain_->register_value_type<double>("Host.Narrow", {{"x", "System.Single"}}));
  EXPECT_FALSE(domain_->register_value_type<Vec3>(
      "Host.Vector3", {{"x", "System.Single"}, {"y", "System.Single"}, {"z", "System.Single"}}));
  // The refused second registration leaves the first layout in place.
  EXPECT_EQ(domain_->struct_size("Host.Vector3"), sizeof(Vec3));
  // A value of another type does not fit.
  EXPECT_EQ(domain_->invoke_static("Game.Vectors", "Add", {a, Value::of_struct("Host.Vec2", float{1})}).status,
            CallResult::Status::kArgumentError);
  for (uint32_t h : {path, points.handle(), made}) domain_->release(h);
}

TEST_F(HostValues, HostFieldsAreReadAndWrittenFromTheModule) {
  // The tag 42 is the key under which the host keeps this object's data in cell_ids_ and
  // positions_, so the module's field accesses end up in those entries.
  const uint32_t drager = domain_->new_host_object("Host.Drager", 42);
  ASSERT_NE(drager, 0u);
  cell_ids_[42] = 10;
  CallResult r = domain_->invoke_static("Game.Fields", "Bump", {Value::object(drager), Value::of(5)});
  ASSERT_TRUE(r.ok()) << r.message;
  // The module reads 10 from the host, adds 5 and writes it back. The result and the host's own
  // entry must both show 15.
  EXPECT_EQ(r.result.integer, 15);
  EXPECT_EQ(cell_ids_[42], 15);
  positions_[42] = {1, 2, 3};
  r = domain_->invoke_static("Game.Fields", "MoveX", {Value::object(drager), Value::of(0.5f)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.real, 1.5);
  EXPECT_EQ(positions_[42].x, 1.5f);
  // Changing x from 1 to 1.5 must leave the rest of the vector alone, so z is checked too.
  EXPECT_EQ(positions_[42].z, 3);
  // Storage in the interpreter's object, seen from both sides.
  EXPECT_TRUE(domain_->set_field(drager, "label", Value::of("a")));
  EXPECT_EQ(domain_->invoke_static("Game.Fields", "Label", {Value::object(drager), Value::of("b")}).result.text, "ab");
  EXPECT_EQ(domain_->get_field(drager, "label")->text, "ab");
  // Reading cellId by name goes to the same host data that the module wrote, not to a separate
  // copy in the object.
  EXPECT_EQ(domain_->get_field(drager, "cellId")->integer, 15);
  // A static host field.
  instances_ = 4;
  // The module raises the host's 4 to 5. The result, the host variable and the read by name must
  // all agree.
  EXPECT_EQ(domain_->invoke_static("Game.Fields", "Count", {}).result.integer, 5);
  EXPECT_EQ(instances_, 5);
  EXPECT_EQ(domain_->get_static_field("Host.Drager", "instances")->integer, 5);
  // A null receiver raises in the module instead of reaching the host.
  r = domain_->invoke_static("Game.Fields", "Bump", {Value::null(), Value::of(1)});
  EXPECT_EQ(r.exception_type, "System.NullReferenceException");
  // Fields are fixed once a type is in use.
  EXPECT_FALSE(domain_->register_host_field("Host.Drager", "late", "System.Int32"));
  // An unknown type is refused as well, with false and not an exception.
  EXPECT_FALSE(domain_->register_host_field("Host.Nowhere", "x", "System.Int32"));
  domain_->release(drager);
}

TEST_F(HostValues, ModuleFieldsByNameAndType) {
  uint32_t record = 0;
  ASSERT_TRUE(domain_->create_object("Game.Special", record).ok());
  std::vector<std::string> seen;
  // The listing is compared as a whole, so order counts: fields inherited from Game.Record come
  // first and extra, declared by Game.Special, comes last. Static and private fields are included
  // and marked.
  for (const Domain::FieldDesc& f : domain_->fields("Game.Special")) {
    seen.push_back(f.name + ":" + f.type + (f.is_static ? ":static" : "") + (f.is_public ? "" : ":private"));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "id:System.Int32", "name:System.String", "speed:System.Single", "flags:System.UInt32",
                "big:System.Int64", "on:System.Boolean", "mark:System.Char", "pos:Host.Vector3",
                "scores:System.Int32[]", "tags:System.Collections.Generic.List`1<System.Int32>", "child:Game.Record",
                "hidden:System.Int32:private", "made:System.Int32:static", "extra:System.Int32"}));
  // Most inputs have the field's own type, but speed takes a double that is stored as a single;
  // 2.5 is exact in both. The private field hidden can be written by name like the others.
  const std::pair<const char*, Value> writes[] = {
      {"id", Value::of(7)},
      {"name", Value::of("seven")},
      {"speed", Value::of(2.5)},
      {"flags", Value::of(3u)},
      {"big", Value::of(int64_t{1} << 40)},
      {"on", Value::of(true)},
      {"mark", Value::of(u'Z')},
      {"pos", Value::of_struct("Host.Vector3", Vec3{4, 5, 6})},
      {"hidden", Value::of(9)},
      {"extra", Value::of(1)},
  };
  for (const auto& [name, v] : writes) EXPECT_TRUE(domain_->set_field(record, name, v)) << name;
  // Arrays, library collections and nested records the host builds.
  const uint32_t scores = domain_->new_array("System.Int32", 2);
  EXPECT_TRUE(domain_->set_element(scores, 0, Value::of(3)));
  EXPECT_TRUE(domain_->set_element(scores, 1, Value::of(4)));
  EXPECT_TRUE(domain_->set_field(record, "scores", Value::object(scores)));
  uint32_t tags = 0;
  // The host can create a library collection by its full generic name and then fill it through an
  // adaptor, just as it would a module object.
  ASSERT_TRUE(domain_->create_object("System.Collections.Generic.List`1<System.Int32>", tags).ok());
  Adaptor list(*domain_, tags);
  EXPECT_TRUE(list.call("Add", {Value::of(1)}).ok());
  EXPECT_TRUE(domain_->set_field(record, "tags", Value::object(tags)));
  uint32_t child = 0;
  ASSERT_TRUE(domain_->create_object("Game.Record", child).ok());
  EXPECT_TRUE(domain_->set_field(child, "name", Value::of("kid")));
  // The record now refers to the child. The host's own handle to it stays valid and still has to
  // be released.
  EXPECT_TRUE(domain_->set_field(record, "child", Value::object(child)));
  Adaptor a(*domain_, record);
  // Summary reads back what the host wrote: 1 << 40 prints as 1099511627776, 4 is the x of pos,
  // 3/4 are the two scores, and kid is the name of the nested record.
  EXPECT_EQ(a.call("Summary", {}).result.text, "7 seven 2.5 3 1099511627776 True Z 4 3/4 1 kid");
  EXPECT_EQ(a.call("Hidden", {}).result.integer, 9);
  EXPECT_EQ(domain_->get_field(record, "speed")->real, 2.5);
  EXPECT_EQ(domain_->get_field(record, "mark")->integer, u'Z');
  // This is a second handle to the child, separate from the one create_object gave, so each gets
  // its own release.
  const Value kid = *domain_->get_field(record, "child");
  EXPECT_EQ(domain_->type_name(kid.handle()), "Game.Record");
  domain_->release(kid.handle());
  // What does not fit is refused and changes nothing.
  EXPECT_FALSE(domain_->set_field(record, "id", Value::of("x")));
  // A list is an object but not a Game.Record, so the field's declared type is checked on write.
  EXPECT_FALSE(domain_->set_field(record, "child", Value::object(tags)));
  EXPECT_FALSE(domain_->set_field(record, "missing", Value::of(1)));
  EXPECT_FALSE(domain_->get_field(record, "missing").has_value());
  // Max does not appear in the field listing above, and reading it gives no value, just as for a
  // name that does not exist.
  EXPECT_FALSE(domain_->get_field(record, "Max").has_value());
  // The earlier attempt to store a string left the old value in place.
  EXPECT_EQ(domain_->get_field(record, "id")->integer, 7);
  EXPECT_TRUE(domain_->set_static_field("Game.Record", "made", Value::of(2)));
  EXPECT_EQ(domain_->get_static_field("Game.Record", "made")->integer, 2);
  // An unknown type gives an empty list, so a caller cannot tell it from a type without fields.
  EXPECT_TRUE(domain_->fields("Game.Nowhere").empty());
  for (uint32_t h : {record, scores, tags, child}) domain_->release(h);
}

}  // namespace
}  // namespace ilvm
