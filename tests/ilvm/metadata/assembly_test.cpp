// Loading assemblies that mcs compiled from fixtures/features.cs and hello.cs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ilvm/metadata/flags.h"
#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/metadata/signature_text.h"
#include "tests/ilvm/metadata/fixture.h"

namespace ilvm {
namespace {

using E = ElementType;

// A load failure is recorded here without ending the calling test, and null is returned, so each
// caller checks for null before using the image. The error text is built only when the expectation
// fails.
std::unique_ptr<ModuleImage> load_fixture(const std::string& name) {
  auto image = ModuleImage::load(test::fixture_bytes(name));
  EXPECT_TRUE(image) << name << ": " << image.error().to_string();
  return image ? std::move(*image) : nullptr;
}

// Linear scan by full name: namespace, a dot, the type name, and '/' before each nested name, as
// in "Fixtures.Circle/Inner/Deeper". Metadata rows are numbered from 1, so 0 is free to mean not
// found. Callers that pass the result straight on rely on the fixture having the type.
uint32_t find_type(const ModuleImage& m, const std::string& full_name) {
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kTypeDef); ++rid) {
    if (m.type_def_full_name(rid) == full_name) return rid;
  }
  return 0;
}

// Searches only the methods the type itself declares and returns the first match, so an overloaded
// name gives the overload with the lowest place in the run. Returns 0 when no method has that
// name.
uint32_t find_method(const ModuleImage& m, uint32_t type, std::string_view name) {
  for (uint32_t rid : m.methods_of(type)) {
    if (m.row<MethodDefRow>(rid)->name == name) return rid;
  }
  return 0;
}

// The field counterpart of find_method, with the same rule that 0 means not found.
uint32_t find_field(const ModuleImage& m, uint32_t type, std::string_view name) {
  for (uint32_t rid : m.fields_of(type)) {
    if (m.row<FieldRow>(rid)->name == name) return rid;
  }
  return 0;
}

// Each TEST_P below runs once per file name given to INSTANTIATE_TEST_SUITE_P, so every
// expectation has to hold for both the 32-bit and the 64-bit fixture unless it looks at
// GetParam().
class FeaturesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image_ = load_fixture(GetParam());
    // A fatal failure in SetUp makes gtest skip the test body, which is what lets m() dereference
    // image_ without a check.
    ASSERT_NE(image_, nullptr);
  }
  const ModuleImage& m() const { return *image_; }
  std::unique_ptr<ModuleImage> image_;
};

TEST_P(FeaturesTest, HeadersAndModule) {
  // The parameter decides the expected format: features64.dll must be PE32+ and features.dll must
  // not be.
  EXPECT_EQ(m().pe().is_pe32_plus(), std::string(GetParam()) == "features64.dll");
  EXPECT_EQ(m().runtime_version(), "v4.0.30319");
  EXPECT_TRUE(m().entry_point().is_null());  // a library
  // The module name keeps the file extension, while the assembly name checked below has none:
  // "features64.dll" against "features64".
  EXPECT_EQ(m().row<ModuleRow>(1)->name, GetParam());
  const auto assembly = m().row<AssemblyRow>(1);
  ASSERT_TRUE(assembly);
  EXPECT_EQ(assembly->name, "features" + std::string(std::string(GetParam()) == "features64.dll" ? "64" : ""));
  EXPECT_EQ(assembly->major_version, 1);
  EXPECT_EQ(assembly->revision_number, 4);
  bool has_mscorlib = false;
  // Reference rows have no promised order, so the whole table is scanned instead of expecting
  // mscorlib in row 1.
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kAssemblyRef); ++rid)
    has_mscorlib |= m().row<AssemblyRefRow>(rid)->name == "mscorlib";
  EXPECT_TRUE(has_mscorlib);
}

TEST_P(FeaturesTest, TablesTheCompilerEmits) {
  // A table that is empty in the fixture would let the row loops in the other tests pass without
  // checking anything. This list guards against that when the fixture source changes.
  for (TableId t : {TableId::kModule,          TableId::kTypeRef,       TableId::kTypeDef,
                    TableId::kField,           TableId::kMethodDef,     TableId::kParam,
                    TableId::kInterfaceImpl,   TableId::kMemberRef,     TableId::kConstant,
                    TableId::kCustomAttribute, TableId::kFieldMarshal,  TableId::kClassLayout,
                    TableId::kFieldLayout,     TableId::kStandAloneSig, TableId::kEventMap,
                    TableId::kEvent,           TableId::kPropertyMap,   TableId::kProperty,
                    TableId::kMethodSemantics, TableId::kMethodImpl,    TableId::kModuleRef,
                    TableId::kTypeSpec,        TableId::kImplMap,       TableId::kFieldRva,
                    TableId::kAssembly,        TableId::kAssemblyRef,   TableId::kNestedClass,
                    TableId::kGenericParam,    TableId::kMethodSpec,    TableId::kGenericParamConstraint}) {
    EXPECT_GT(m().row_count(t), 0u) << table_name(t);
  }
}

TEST_P(FeaturesTest, TypesMembersAndOwners) {
  const uint32_t circle = find_type(m(), "Fixtures.Circle");
  const uint32_t deeper = find_type(m(), "Fixtures.Circle/Inner/Deeper");
  ASSERT_NE(circle, 0u);
  ASSERT_NE(deeper, 0u);
  // The same nested type printed with '+', the separator reflection uses, in place of the default
  // '/'.
  EXPECT_EQ(m().type_def_full_name(deeper, '+'), "Fixtures.Circle+Inner+Deeper");
  // Each call climbs one level: Deeper to Inner, then Inner to Circle. A top-level type has no
  // encloser and gives 0.
  EXPECT_EQ(m().enclosing_type(m().enclosing_type(deeper)), circle);
  EXPECT_EQ(m().enclosing_type(circle), 0u);

  const auto row = m().row<TypeDefRow>(circle);
  ASSERT_TRUE(row);
  // The base class lives in another assembly, so the token must point into TypeRef. The table is
  // asserted first because the rid means nothing without knowing which table it indexes.
  ASSERT_EQ(row->extends.table(), TableId::kTypeRef);
  EXPECT_EQ(m().type_ref_full_name(row->extends.rid()), "System.Object");
  bool saw_nested_ref = false;  // foreach over List<T> uses its nested enumerator
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kTypeRef); ++rid)
    saw_nested_ref |= m().type_ref_full_name(rid) == "System.Collections.Generic.List`1/Enumerator";
  EXPECT_TRUE(saw_nested_ref);

  // Every member run maps back to its owner.
  for (uint32_t type = 1; type <= m().row_count(TableId::kTypeDef); ++type) {
    // A type row stores only where its member run starts, so the way back has to be searched. A
    // type without members shares its start with the next type, and the search must not pick that
    // empty owner.
    for (uint32_t method : m().methods_of(type)) EXPECT_EQ(m().declaring_type_of_method(method), type);
    for (uint32_t field : m().fields_of(type)) EXPECT_EQ(m().declaring_type_of_field(field), type);
  }

  const uint32_t grow = find_method(m(), circle, "Grow");
  ASSERT_NE(grow, 0u);
  std::vector<std::string> params;
  for (uint32_t p : m().params_of(grow)) params.emplace_back(m().row<ParamRow>(p)->name);
  // The comparison includes order: parameter rows must come back in the order they are declared.
  EXPECT_EQ(params, (std::vector<std::string>{"by", "steps", "notes"}));

  std::vector<std::string> properties, events;
  for (uint32_t p : m().properties_of(circle)) properties.emplace_back(m().row<PropertyRow>(p)->name);
  for (uint32_t e : m().events_of(circle)) events.emplace_back(m().row<EventRow>(e)->name);
  // "Item" is the name C# gives an indexer by default, so Circle has one ordinary property and one
  // indexer.
  EXPECT_EQ(properties, (std::vector<std::string>{"Area", "Item"}));
  EXPECT_EQ(events, (std::vector<std::string>{"Changed"}));

  // The interface list, through a keyed lookup on a sorted table.
  EXPECT_EQ(m().rows_with(TableId::kInterfaceImpl, 0, circle).size(), 2u);
  // An explicit implementation is recorded in MethodImpl.
  EXPECT_EQ(m().rows_with(TableId::kMethodImpl, 0, circle).size(), 1u);
}

TEST_P(FeaturesTest, ConstantsAndFieldData) {
  const uint32_t circle = find_type(m(), "Fixtures.Circle");
  // Looks up a literal's value from its field name. Column 1 of Constant is the parent, stored as
  // a coded index that can name a field, parameter or property, so the field's token is encoded
  // before the search. Field has tag 0 in two tag bits, so field row 5 would have the key 5 * 4 +
  // 0 = 20.
  const auto constant = [&](std::string_view field) {
    const uint32_t rid = find_field(m(), circle, field);
    const uint32_t key = *encode_coded_index(CodedIndex::kHasConstant, Token(TableId::kField, rid));
    const RowRange r = m().rows_with(TableId::kConstant, 1, key);
    // One row is expected per literal. The lookup returns a range of row numbers, and its first
    // one is read below.
    EXPECT_EQ(r.size(), 1u) << field;
    const auto row = m().row<ConstantRow>(r.first);
    auto value = decode_constant(row->type, row->value);
    EXPECT_TRUE(value) << value.error().to_string();
    // An undecodable value has already been recorded as a failure; the empty value only lets the
    // remaining checks run.
    return value ? *value : ConstantValue{};
  };
  EXPECT_EQ(constant("Sides").integer, 0);
  // The accented letter shows that the text is kept as UTF-16 and not cut down to single bytes.
  EXPECT_EQ(constant("Label").text, u"circle\u00e9");
  // Exact comparison is right here: the double is stored bit for bit in the metadata and no
  // arithmetic touches it.
  EXPECT_EQ(constant("Tau").real, 6.283185307179586);
  // The value does not fit in 32 bits and is negative, so it catches both a truncated read and a
  // lost sign.
  EXPECT_EQ(constant("Big").integer, -1234567890123LL);

  // The array initialiser's data: the static constructor's ldtoken names the field.
  const uint32_t cctor = find_method(m(), circle, ".cctor");
  auto body = m().method_body(cctor);
  ASSERT_TRUE(body) << body.error().to_string();
  Token data_field;
  // Instructions vary in length, so the walk advances by each decoded size. A failed decode ends
  // the test, so the loop cannot stall on a bad byte. If several ldtoken instructions occur, the
  // last one wins.
  for (uint32_t offset = 0; offset < body->code.size();) {
    auto in = decode_instruction(body->code, offset);
    ASSERT_TRUE(in) << in.error().to_string();
    if (in->opcode == OpCode::ldtoken) data_field = in->token;
    offset += in->size;
  }
  ASSERT_EQ(data_field.table(), TableId::kField);
  // The metadata gives only the start of a field's data, so the caller supplies the length. Here
  // 40 bytes hold ten 32-bit integers: element 0 at byte 0 and element 9 at byte 9 * 4 = 36, the
  // two ends checked below.
  auto data = m().field_data(data_field.rid(), 40);
  ASSERT_TRUE(data) << data.error().to_string();
  EXPECT_EQ(read_u32_le(data->data()), 2u);
  EXPECT_EQ(read_u32_le(data->data() + 36), 29u);
}

TEST_P(FeaturesTest, BodiesAndClauses) {
  const uint32_t code = find_type(m(), "Fixtures.Code");
  auto guarded = m().method_body(find_method(m(), code, "Guarded"));
  ASSERT_TRUE(guarded) << guarded.error().to_string();
  std::vector<ClauseKind> kinds;
  for (const ExceptionClause& c : guarded->clauses) kinds.push_back(c.kind);
  // The order matters as well as the kinds, because the runtime searches clauses in the order they
  // are stored.
  EXPECT_EQ(kinds, (std::vector<ClauseKind>{ClauseKind::kCatch, ClauseKind::kFinally, ClauseKind::kFilter}));
  // Only the catch clause is checked for a class token; finally and filter clauses name no
  // exception class.
  EXPECT_TRUE(m().contains(guarded->clauses[0].class_token));
  EXPECT_FALSE(guarded->local_signature.is_null());

  // A try block longer than 255 bytes needs the fat clause form.
  auto far = m().method_body(find_method(m(), code, "Far"));
  ASSERT_TRUE(far) << far.error().to_string();
  ASSERT_EQ(far->clauses.size(), 1u);
  EXPECT_GT(far->clauses[0].try_length, 255u);

  // Tiny body: the default max stack and no locals.
  auto tiny = m().method_body(find_method(m(), find_type(m(), "Fixtures.Vec3"), ".ctor"));
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->max_stack, 8);
  EXPECT_TRUE(tiny->local_signature.is_null());

  auto classify = m().method_body(find_method(m(), code, "Classify"));
  ASSERT_TRUE(classify);
  bool saw_switch = false;
  for (uint32_t offset = 0; offset < classify->code.size();) {
    auto in = decode_instruction(classify->code, offset);
    ASSERT_TRUE(in);
    if (in->opcode == OpCode::switch_) {
      saw_switch = true;
      // Fatal on purpose: the loop below asks for targets 0 to 3, which exist only if the count
      // really is 4.
      ASSERT_EQ(in->switch_count, 4u);
      // Targets are stored relative to the end of the switch instruction. switch_target turns them
      // into offsets from the start of the code, so each must lie below the code size.
      for (uint32_t i = 0; i < 4; ++i) EXPECT_LT(switch_target(classify->code, *in, i), classify->code.size());
    }
    offset += in->size;
  }
  EXPECT_TRUE(saw_switch);
}

// Every body decodes to its exact end, every token in it names a row, and
// every signature blob of every table decodes.
TEST_P(FeaturesTest, EverythingDecodes) {
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kMethodDef); ++rid) {
    const auto method = m().row<MethodDefRow>(rid);
    auto sig = decode_method_sig(method->signature);
    EXPECT_TRUE(sig) << method->name << ": " << sig.error().to_string();
    // A zero RVA means the method has no IL body in the file, as with abstract, runtime-provided
    // and platform-invoke methods. Its signature has been checked already.
    if (method->rva == 0) continue;
    auto body = m().method_body(rid);
    ASSERT_TRUE(body) << body.error().to_string();
    uint32_t offset = 0;
    while (offset < body->code.size()) {
      auto in = decode_instruction(body->code, offset);
      ASSERT_TRUE(in) << method->name << ": " << in.error().to_string();
      // This comparison depends on the declaration order of OperandKind: each kind from kMethod
      // upwards is taken to carry a metadata token. A kind without a token added after kMethod
      // would be checked wrongly here.
      if (opcode_info(in->opcode).operand >= OperandKind::kMethod) {
        EXPECT_TRUE(m().contains(in->token)) << method->name << " IL_" << offset;
      }
      // The operand of ldstr looks like a token, but its low 24 bits are an offset into the
      // user-string heap, not a row number, so it is looked up there.
      if (in->opcode == OpCode::ldstr) {
        EXPECT_TRUE(m().user_strings().get(in->token.rid()));
      }
      offset += in->size;
    }
    // The loop also ends when the last instruction overshoots the code. Equality is what rejects
    // that: a five-byte instruction starting three bytes before the end would leave the offset two
    // too high.
    EXPECT_EQ(offset, body->code.size()) << method->name;
    // A null token means the method declares no locals, so there is no signature to decode.
    if (!body->local_signature.is_null()) {
      auto locals = decode_locals_sig(m().row<StandAloneSigRow>(body->local_signature.rid())->signature);
      EXPECT_TRUE(locals) << method->name << ": " << locals.error().to_string();
    }
  }
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kField); ++rid)
    EXPECT_TRUE(decode_field_sig(m().row<FieldRow>(rid)->signature));
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kProperty); ++rid)
    EXPECT_TRUE(decode_property_sig(m().row<PropertyRow>(rid)->signature));
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kTypeSpec); ++rid)
    EXPECT_TRUE(decode_type_spec(m().row<TypeSpecRow>(rid)->signature));
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kMethodSpec); ++rid)
    EXPECT_TRUE(decode_method_spec(m().row<MethodSpecRow>(rid)->instantiation));
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kMemberRef); ++rid) {
    const Bytes sig = m().row<MemberRefRow>(rid)->signature;
    // MemberRef rows describe both fields and methods, and only the signature's leading byte tells
    // them apart. It has to be tested before a decoder is chosen.
    if (is_field_sig(sig)) {
      EXPECT_TRUE(decode_field_sig(sig));
    } else {
      EXPECT_TRUE(decode_method_sig(sig)) << m().row<MemberRefRow>(rid)->name;
    }
  }
}

TEST_P(FeaturesTest, SignatureShapes) {
  const uint32_t code = find_type(m(), "Fixtures.Code");
  auto mix = decode_method_sig(m().row<MethodDefRow>(find_method(m(), code, "Mix"))->signature);
  ASSERT_TRUE(mix);
  std::vector<ElementType> kinds;
  for (const TypeSig& p : mix->params) kinds.push_back(p.kind);
  EXPECT_EQ(kinds,
            (std::vector<E>{E::kI8, E::kR4, E::kR8, E::kChar, E::kBoolean, E::kI1, E::kU2, E::kU4, E::kU8, E::kI}));
  // Mix is static, so its signature has no instance flag; Grow below is the instance case.
  EXPECT_FALSE(mix->has_this);

  auto grow =
      decode_method_sig(m().row<MethodDefRow>(find_method(m(), find_type(m(), "Fixtures.Circle"), "Grow"))->signature);
  ASSERT_TRUE(grow);
  EXPECT_TRUE(grow->has_this);
  ASSERT_EQ(grow->params.size(), 3u);
  // Composite types nest: the outer kind is the by-ref or array, and element() gives the type
  // inside. Thus a by-ref double is kByRef around kR8, and object[] is kSzArray around kObject.
  EXPECT_EQ(grow->params[0].kind, E::kByRef);
  EXPECT_EQ(grow->params[0].element().kind, E::kR8);
  EXPECT_EQ(grow->params[2].kind, E::kSzArray);
  EXPECT_EQ(grow->params[2].element().kind, E::kObject);

  auto sum = decode_method_sig(m().row<MethodDefRow>(find_method(m(), code, "Sum"))->signature);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->params[0].kind, E::kPtr);

  auto pick = decode_method_sig(m().row<MethodDefRow>(find_method(m(), code, "Pick"))->signature);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->generic_param_count, 1u);
  // MVar refers to a type parameter of the method itself, while Var, checked on Box below, refers
  // to one of the declaring type.
  EXPECT_EQ(pick->return_type.kind, E::kMVar);

  // The vararg call site carries its extra arguments after the sentinel.
  bool saw_vararg_call = false;
  for (uint32_t rid = 1; rid <= m().row_count(TableId::kMemberRef); ++rid) {
    const auto ref = m().row<MemberRefRow>(rid);
    if (ref->name != "VarArgs") continue;
    auto sig = decode_method_sig(ref->signature);
    ASSERT_TRUE(sig);
    EXPECT_TRUE(sig->is_vararg());
    // The sentinel is the index of the first extra argument. With three parameters and sentinel 1,
    // parameter 0 is the declared one and parameters 1 and 2 were supplied by this call.
    EXPECT_EQ(sig->sentinel, 1);
    ASSERT_EQ(sig->params.size(), 3u);
    EXPECT_EQ(sig->params[2].kind, E::kString);
    saw_vararg_call = true;
  }
  EXPECT_TRUE(saw_vararg_call);

  // Box<T>: a generic type with constraints; its field types use VAR and arrays.
  const uint32_t box = find_type(m(), "Fixtures.Box`1");
  // Column 2 is the owner, which can be a type or a method, so the key is a coded index with one
  // tag bit. A TypeDef has tag 0: type row 7 would be searched as 14.
  const RowRange params = m().rows_with(
      TableId::kGenericParam, 2, *encode_coded_index(CodedIndex::kTypeOrMethodDef, Token(TableId::kTypeDef, box)));
  ASSERT_EQ(params.size(), 1u);
  const auto t = m().row<GenericParamRow>(params.first);
  EXPECT_EQ(t->name, "T");
  // The flags are tested by mask because one field also holds the variance bits and the other
  // constraints.
  EXPECT_NE(t->flags & kGenericParamReferenceTypeConstraint, 0);
  EXPECT_NE(t->flags & kGenericParamDefaultConstructorConstraint, 0);
  auto grid = decode_field_sig(m().row<FieldRow>(find_field(m(), box, "Grid"))->signature);
  ASSERT_TRUE(grid);
  // A rectangular array is kArray with an explicit rank, distinct from the one-dimensional
  // kSzArray seen in Table's second argument.
  EXPECT_EQ(grid->type.kind, E::kArray);
  EXPECT_EQ(grid->type.rank, 2u);
  EXPECT_EQ(grid->type.element().kind, E::kVar);
  auto table = decode_field_sig(m().row<FieldRow>(find_field(m(), box, "Table"))->signature);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->type.kind, E::kGenericInst);
  ASSERT_EQ(table->type.args.size(), 2u);
  EXPECT_EQ(table->type.args[0].kind, E::kString);
  EXPECT_EQ(table->type.args[1].kind, E::kSzArray);
}

TEST_P(FeaturesTest, SignatureText) {
  const uint32_t circle = find_type(m(), "Fixtures.Circle");
  const uint32_t box = find_type(m(), "Fixtures.Box`1");
  // Renders the return type and parameter list of a named method. A signature that fails to decode
  // gives an empty string, so the caller's comparison fails too instead of dereferencing an error.
  const auto method_text = [&](uint32_t type, std::string_view name) {
    auto sig = decode_method_sig(m().row<MethodDefRow>(find_method(m(), type, name))->signature);
    EXPECT_TRUE(sig);
    return sig ? type_text(m(), sig->return_type) + " " + params_text(m(), *sig) : std::string();
  };
  const auto field_text = [&](uint32_t type, std::string_view name) {
    auto sig = decode_field_sig(m().row<FieldRow>(find_field(m(), type, name))->signature);
    EXPECT_TRUE(sig);
    return sig ? type_text(m(), sig->type) : std::string();
  };
  EXPECT_EQ(method_text(circle, "Grow"), "System.Void (System.Double&, System.Int32&, System.Object[])");
  // In the text form "!0" is the first type parameter of the declaring type and "!!0" the first
  // one of the method, so both kinds appear in this signature.
  EXPECT_EQ(method_text(box, "Convert"), "!!0 (System.Func`2<!0, !!0>)");
  EXPECT_EQ(method_text(find_type(m(), "Fixtures.Code"), "Sum"), "System.Int32 (System.Int32*, System.Int32)");
  EXPECT_EQ(field_text(box, "Table"), "System.Collections.Generic.Dictionary`2<System.String, !0[]>");
  // The comma count is the rank less one: rank 2 prints as [,].
  EXPECT_EQ(field_text(box, "Grid"), "!0[,]");
  EXPECT_EQ(field_text(find_type(m(), "Fixtures.Circle/Inner/Deeper"), "Value"), "System.Int32");
}

// The values serve as file names, as expected module names and as the switch between PE32 and
// PE32+ expectations, so adding a file here means revisiting HeadersAndModule.
INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, FeaturesTest, ::testing::Values("features.dll", "features64.dll"));

TEST(ProgramTest, EntryPointAndUserStrings) {
  auto m = load_fixture("hello.exe");
  ASSERT_NE(m, nullptr);
  const Token entry = m->entry_point();
  ASSERT_EQ(entry.table(), TableId::kMethodDef);
  EXPECT_EQ(m->row<MethodDefRow>(entry.rid())->name, "Main");
  auto body = m->method_body(entry.rid());
  ASSERT_TRUE(body);
  // Unoptimised code may begin with nop, so these are stepped over to reach the first real
  // instruction. A failed decode also ends the loop and is caught by the assertion after it.
  auto first = decode_instruction(body->code, 0);
  while (first && first->opcode == OpCode::nop) first = decode_instruction(body->code, first->offset + first->size);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->opcode, OpCode::ldstr);
  // As in EverythingDecodes, the low part of the operand is a heap offset. The text comes back as
  // UTF-16 and is converted before it is compared.
  auto text = m->user_strings().get(first->token.rid());
  ASSERT_TRUE(text);
  EXPECT_EQ(utf16_to_utf8(*text), "Hello, loader");
}

}  // namespace
}  // namespace ilvm
