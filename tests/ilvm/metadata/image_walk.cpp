/*
 * Goes from each type to its members, and from each method to its parameters, locals and
 * instructions, then sweeps tables that are not reached that way, such as TypeRef, MemberRef and
 * Constant. Decoding errors are tolerated: the failed result is dropped and the walk moves on.
 * Rows numbered by the image's own counts and member runs are dereferenced directly, while tokens
 * found in bodies and instructions go through contains() first. The image is only read, and the
 * instruction count is the one result kept.
 */
#include "tests/ilvm/metadata/image_walk.h"

#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/metadata/signature_text.h"

namespace ilvm::test {

size_t walk_image(const ModuleImage& m) {
  size_t instructions = 0;
  for (uint32_t type = 1; type <= m.row_count(TableId::kTypeDef); ++type) {
    (void)m.type_def_full_name(type);
    (void)m.enclosing_type(type);
    for (uint32_t field : m.fields_of(type)) {
      (void)decode_field_sig(m.row<FieldRow>(field)->signature);
      (void)m.declaring_type_of_field(field);
    }
    for (uint32_t p : m.properties_of(type)) (void)decode_property_sig(m.row<PropertyRow>(p)->signature);
    for (uint32_t e : m.events_of(type)) (void)m.row<EventRow>(e);
    for (uint32_t method : m.methods_of(type)) {
      auto sig = decode_method_sig(m.row<MethodDefRow>(method)->signature);
      // Turning a signature into text also resolves the names of the types it mentions.
      if (sig) (void)params_text(m, *sig);
      (void)m.declaring_type_of_method(method);
      for (uint32_t p : m.params_of(method)) (void)m.row<ParamRow>(p);
      auto body = m.method_body(method);
      if (!body) continue;
      // Also filters out the null token of a body without locals.
      if (m.contains(body->local_signature))
        (void)decode_locals_sig(m.row<StandAloneSigRow>(body->local_signature.rid())->signature);
      for (uint32_t offset = 0; offset < body->code.size();) {
        auto in = decode_instruction(body->code, offset);
        // The size is unknown after a failure, so the rest of this body is skipped.
        if (!in) break;
        ++instructions;
        if (in->opcode == OpCode::ldstr && m.contains(in->token)) (void)m.user_strings().get(in->token.rid());
        if (in->opcode == OpCode::switch_) {
          for (uint32_t i = 0; i < in->switch_count; ++i) (void)switch_target(body->code, *in, i);
        }
        offset += in->size;
      }
    }
  }
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kTypeRef); ++rid) (void)m.type_ref_full_name(rid);
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kMemberRef); ++rid) {
    const Bytes sig = m.row<MemberRefRow>(rid)->signature;
    // Fields and methods share this column, so the blob itself decides which decoder applies.
    if (is_field_sig(sig)) {
      (void)decode_field_sig(sig);
    } else {
      (void)decode_method_sig(sig);
    }
  }
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kTypeSpec); ++rid) {
    auto spec = decode_type_spec(m.row<TypeSpecRow>(rid)->signature);
    if (spec) (void)type_text(m, *spec);
  }
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kMethodSpec); ++rid)
    (void)decode_method_spec(m.row<MethodSpecRow>(rid)->instantiation);
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kConstant); ++rid) {
    const auto c = m.row<ConstantRow>(rid);
    (void)decode_constant(c->type, c->value);
  }
  for (uint32_t rid = 1; rid <= m.row_count(TableId::kFieldRva); ++rid)
    (void)m.field_data(m.row<FieldRvaRow>(rid)->field, 16);
  return instructions;
}

}  // namespace ilvm::test
