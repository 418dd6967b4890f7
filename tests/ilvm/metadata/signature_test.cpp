// Signature blobs from hand-made bytes: every element type, the signature
// kinds, and malformed blobs.
#include <gtest/gtest.h>

#include <vector>

#include "ilvm/metadata/signature.h"

namespace ilvm {
namespace {

using E = ElementType;
using Blob = std::vector<uint8_t>;

// Each blob is the field marker 0x06 followed by a type that takes a single byte and no further
// data.
TEST(SignatureTest, FieldTypes) {
  struct Case {
    Blob blob;
    E kind;
  };
  const Case cases[] = {
      {{0x06, 0x02}, E::kBoolean},    {{0x06, 0x03}, E::kChar}, {{0x06, 0x04}, E::kI1}, {{0x06, 0x05}, E::kU1},
      {{0x06, 0x06}, E::kI2},         {{0x06, 0x07}, E::kU2},   {{0x06, 0x08}, E::kI4}, {{0x06, 0x09}, E::kU4},
      {{0x06, 0x0A}, E::kI8},         {{0x06, 0x0B}, E::kU8},   {{0x06, 0x0C}, E::kR4}, {{0x06, 0x0D}, E::kR8},
      {{0x06, 0x0E}, E::kString},     {{0x06, 0x18}, E::kI},    {{0x06, 0x19}, E::kU},  {{0x06, 0x1C}, E::kObject},
      {{0x06, 0x16}, E::kTypedByRef},
  };
  for (const auto& c : cases) {
    auto sig = decode_field_sig(c.blob);
    ASSERT_TRUE(sig) << sig.error().to_string();
    EXPECT_EQ(sig->type.kind, c.kind);
  }
}

// Type tokens are packed: the low two bits name the table (0 TypeDef, 1 TypeRef, 2 TypeSpec) and
// the rest is the row. So 0x05 is 1 << 2 | 1, TypeRef 1, and 0x08 is 2 << 2 | 0, TypeDef 2.
TEST(SignatureTest, CompositeTypes) {
  // class TypeRef 1, valuetype TypeDef 2
  auto cls = decode_type_spec(Blob{0x12, 0x05});
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->type, Token(TableId::kTypeRef, 1));
  auto vt = decode_type_spec(Blob{0x11, 0x08});
  ASSERT_TRUE(vt);
  EXPECT_EQ(vt->type, Token(TableId::kTypeDef, 2));

  // GENERICINST valuetype TypeSpec 1 <!0, !!1>
  auto inst = decode_type_spec(Blob{0x15, 0x11, 0x06, 0x02, 0x13, 0x00, 0x1E, 0x01});
  ASSERT_TRUE(inst) << inst.error().to_string();
  // Comes from the 0x11 after the generic marker 0x15; a class would have 0x12 there. The token
  // 0x06 is 1 << 2 | 2, then 0x02 announces two arguments.
  EXPECT_TRUE(inst->is_value_type);
  EXPECT_EQ(inst->type, Token(TableId::kTypeSpec, 1));
  ASSERT_EQ(inst->args.size(), 2u);
  EXPECT_EQ(inst->args[0].kind, E::kVar);
  EXPECT_EQ(inst->args[1].kind, E::kMVar);
  EXPECT_EQ(inst->args[1].generic_index, 1u);

  // int32[0...2, 5...] : rank 2, one size (3), two lower bounds (0, 5)
  auto array = decode_type_spec(Blob{0x14, 0x08, 0x02, 0x01, 0x03, 0x02, 0x00, 0x0A});
  ASSERT_TRUE(array) << array.error().to_string();
  EXPECT_EQ(array->rank, 2u);
  // Sizes and lower bounds each have their own count and may cover fewer dimensions than the rank.
  // Here the second dimension has a lower bound but no size. The first ends at 0 + 3 - 1 = 2.
  EXPECT_EQ(array->sizes, (std::vector<uint32_t>{3}));
  // Bounds are signed compressed integers, unlike the sizes: the byte 0x0A means 5, while the size
  // byte 0x03 means 3.
  EXPECT_EQ(array->lower_bounds, (std::vector<int32_t>{0, 5}));
  EXPECT_EQ(array->element().kind, E::kI4);

  // modopt(TypeRef 3) int32* [] (pointer inside a vector, modifier in front)
  auto nested = decode_type_spec(Blob{0x1D, 0x20, 0x0D, 0x0F, 0x08});
  ASSERT_TRUE(nested) << nested.error().to_string();
  EXPECT_EQ(nested->kind, E::kSzArray);
  const TypeSig& ptr = nested->element();
  EXPECT_EQ(ptr.kind, E::kPtr);
  // A modifier belongs to the type that follows it. 0x20 stands after the array marker 0x1D and
  // before the pointer 0x0F, so it ends up on the pointer and not on the array. Its token 0x0D is
  // 3 << 2 | 1, TypeRef 3.
  ASSERT_EQ(ptr.modifiers.size(), 1u);
  EXPECT_FALSE(ptr.modifiers[0].required);
  EXPECT_EQ(ptr.modifiers[0].type, Token(TableId::kTypeRef, 3));

  // method pointer: int32 (*)(string)
  auto fn = decode_type_spec(Blob{0x1B, 0x00, 0x01, 0x08, 0x0E});
  ASSERT_TRUE(fn) << fn.error().to_string();
  // The signature behind a function pointer is nested in the type as a vector with one element.
  // After 0x1B come the calling convention, the parameter count, the return type and the
  // parameters.
  ASSERT_EQ(fn->method.size(), 1u);
  EXPECT_EQ(fn->method[0].params[0].kind, E::kString);
}

TEST(SignatureTest, MethodPropertyLocalsAndSpecs) {
  // instance generic<1> void (!!0&, int32)
  auto method = decode_method_sig(Blob{0x30, 0x01, 0x02, 0x01, 0x10, 0x1E, 0x00, 0x08});
  ASSERT_TRUE(method) << method.error().to_string();
  // The first byte 0x30 combines 0x20 (has this) and 0x10 (generic). The generic flag puts one
  // more count before the parameter count, so 0x01 is the number of type parameters and 0x02 the
  // number of parameters.
  EXPECT_TRUE(method->has_this);
  EXPECT_TRUE(method->is_generic());
  EXPECT_EQ(method->generic_param_count, 1u);
  EXPECT_EQ(method->return_type.kind, E::kVoid);
  ASSERT_EQ(method->params.size(), 2u);
  EXPECT_EQ(method->params[0].kind, E::kByRef);
  EXPECT_EQ(method->params[0].element().kind, E::kMVar);

  // vararg int32 (int32, ..., string)
  auto vararg = decode_method_sig(Blob{0x05, 0x02, 0x08, 0x08, 0x41, 0x0E});
  ASSERT_TRUE(vararg) << vararg.error().to_string();
  EXPECT_TRUE(vararg->is_vararg());
  // The marker 0x41 is not a parameter and is not part of the count of 2. The sentinel is the
  // index of the first parameter behind it, here the string at 1.
  EXPECT_EQ(vararg->sentinel, 1);

  // instance property float64 (int32)
  auto property = decode_property_sig(Blob{0x28, 0x01, 0x0D, 0x08});
  ASSERT_TRUE(property);
  // 0x28 is the property marker 0x08 with the has-this flag 0x20. The count comes before the type,
  // so 0x0D is the property's type and 0x08 its one index parameter.
  EXPECT_TRUE(property->has_this);
  EXPECT_EQ(property->type.kind, E::kR8);
  EXPECT_EQ(property->params.size(), 1u);

  // locals (int32, pinned int32&, typedref)
  auto locals = decode_locals_sig(Blob{0x07, 0x03, 0x08, 0x45, 0x10, 0x08, 0x16});
  ASSERT_TRUE(locals) << locals.error().to_string();
  ASSERT_EQ(locals->locals.size(), 3u);
  EXPECT_FALSE(locals->locals[0].pinned);
  // Pinning is written as the prefix 0x45 before the type. It is kept on the local, so the type
  // itself is still a plain by-reference type.
  EXPECT_TRUE(locals->locals[1].pinned);
  EXPECT_EQ(locals->locals[1].type.kind, E::kByRef);
  EXPECT_EQ(locals->locals[2].type.kind, E::kTypedByRef);

  // Type arguments of a generic method: marker 0x0A, a count of two, then string and class TypeRef
  // 1.
  auto spec = decode_method_spec(Blob{0x0A, 0x02, 0x0E, 0x12, 0x05});
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->size(), 2u);
  EXPECT_EQ((*spec)[1].kind, E::kClass);
}

TEST(SignatureTest, MalformedBlobs) {
  // Well formed apart from its depth: 200 nested arrays that end in int32. Only a limit on nesting
  // can refuse it, and without one the input would decide how deep the decoder goes.
  Blob too_deep;
  for (int i = 0; i < 200; ++i) too_deep.push_back(0x1D);  // szarray of szarray of ...
  too_deep.push_back(0x08);
  // The field marker in front lets decode_field_sig get as far as the nested type instead of
  // failing on the first byte.
  Blob deep_field = {0x06};
  deep_field.insert(deep_field.end(), too_deep.begin(), too_deep.end());
  // Apart from the empty one, each blob starts with a valid field marker, so the fault lies in the
  // type behind it.
  const Blob cases[] = {
      {},                                                // empty
      {0x06},                                            // field without type
      {0x06, 0x50},                                      // unknown element type
      {0x06, 0x12},                                      // class without token
      {0x06, 0x12, 0x03},                                // class token with tag 3
      {0x06, 0x12, 0x00},                                // class token of row 0
      {0x06, 0x15, 0x12, 0x05, 0x00},                    // generic instance without arguments
      {0x06, 0x15, 0x08, 0x05, 0x01, 0x08},              // generic instance of int32
      {0x06, 0x14, 0x08, 0x00, 0x00, 0x00},              // array of rank 0
      {0x06, 0x14, 0x08, 0x01, 0x02, 0x01, 0x01, 0x00},  // more sizes than dimensions
      {0x06, 0x20},                                      // modifier without token
      {0x06, 0x1E, 0xDF, 0xFF, 0xFF, 0xFF},              // generic parameter !!0x1FFFFFFF
      deep_field,
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(decode_field_sig(cases[i])) << "field case " << i;

  // Void is accepted as a return type but not as a parameter. The count in the third case is
  // 0x1FFFFFFF with a single byte left behind it, so it cannot be taken at its word.
  const Blob methods[] = {
      {0x00},                                      // no parameter count
      {0x00, 0x01, 0x08},                          // one parameter announced, none there
      {0x00, 0xDF, 0xFF, 0xFF, 0xFF, 0x08},        // absurd parameter count
      {0x00, 0x01, 0x08, 0x01},                    // void parameter
      {0x06, 0x00, 0x08},                          // a field signature
      {0x10, 0x00, 0x00, 0x01},                    // generic with zero parameters
      {0x05, 0x02, 0x08, 0x41, 0x08, 0x41, 0x08},  // two sentinels
  };
  for (size_t i = 0; i < std::size(methods); ++i) EXPECT_FALSE(decode_method_sig(methods[i])) << "method case " << i;

  // In order: the field marker instead of 0x07, two locals announced with one present, no type
  // arguments, and the field marker instead of 0x08.
  EXPECT_FALSE(decode_locals_sig(Blob{0x06, 0x01, 0x08}));
  EXPECT_FALSE(decode_locals_sig(Blob{0x07, 0x02, 0x08}));
  EXPECT_FALSE(decode_method_spec(Blob{0x0A, 0x00}));
  EXPECT_FALSE(decode_property_sig(Blob{0x06, 0x00, 0x08}));
}

// The first argument is the element type of the constant, the blob its little-endian value. The
// type decides which member is filled: 0xFFFE as int16 is sign-extended to -2, while uint32 goes
// to unsigned_integer and keeps 0xFFFFFFFF positive.
TEST(ConstantTest, ValuesAndMismatchedSizes) {
  auto i2 = decode_constant(0x06, Blob{0xFE, 0xFF});
  ASSERT_TRUE(i2);
  EXPECT_EQ(i2->integer, -2);
  auto u4 = decode_constant(0x09, Blob{0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(u4);
  EXPECT_EQ(u4->unsigned_integer, 0xFFFFFFFFu);
  auto r4 = decode_constant(0x0C, Blob{0x00, 0x00, 0xC0, 0x3F});
  ASSERT_TRUE(r4);
  EXPECT_EQ(r4->real, 1.5);
  auto text = decode_constant(0x0E, Blob{'h', 0, 'i', 0});
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, u"hi");
  auto null = decode_constant(0x12, Blob{0, 0, 0, 0});
  ASSERT_TRUE(null);
  // A null reference is stored as type 0x12 with four zero bytes, and keeps the kind kClass. A
  // nonzero value there has no meaning and is refused below.
  EXPECT_EQ(null->type, E::kClass);

  EXPECT_FALSE(decode_constant(0x08, Blob{1, 2}));        // int32 of two bytes
  EXPECT_FALSE(decode_constant(0x0E, Blob{'h'}));         // odd UTF-16
  EXPECT_FALSE(decode_constant(0x12, Blob{1, 0, 0, 0}));  // non-null class
  EXPECT_FALSE(decode_constant(0x1C, Blob{}));            // object
}

}  // namespace
}  // namespace ilvm
