// The internal instruction form: one list of operations generates the enum,
// the name table and the interpreter's dispatch table.
//
//   ILVM_OPS      X(name, meaning) for every operation
//   Op            enum of the operations
//   Instr         one instruction: operation, three slot operands, an immediate
//   op_name       display name of an operation
//
// The families (ILVM_INT_BINOPS, ILVM_WIDTHS, ...) also generate the tables
// the translator selects operations from (op_families.h).
//
// Operands a, b, c are slot indices relative to the frame base unless the
// meaning says otherwise; x is the immediate (constant, pointer, target). A
// branch's c counts instructions from the branch itself ("goto c").
#pragma once

#include <cstdint>

namespace ilvm {

// Instr holds plain pointers to methods and types, so declarations are enough here and including
// the instruction form does not pull in their layouts.
struct MethodInfo;
struct TypeInfo;
struct FieldInfo;

// T is pasted into the names: i4 yields add_i4, an empty T yields add_, which is how IntOp gets
// its members. Because both come from this list, positions agree: IntOp::div_ is 3 and
// kIntOps[1][3] is Op::div_i8. Slots carry no sign, so the operation decides it: the bits
// 0xFFFFFFFF divided by 2 give 0 with div_i4 but 2147483647 with div_un_i4. Division overflows for
// the lowest value over -1. Plain add, sub and mul need no unsigned twin, since the wrapped bits
// are the same. neg and not leave c unused.
#define ILVM_INT_BINOPS(X, T)                                  \
  X(add_##T, "a := b + c")                                     \
  X(sub_##T, "a := b - c")                                     \
  X(mul_##T, "a := b * c")                                     \
  X(div_##T, "a := b / c, raises on zero and overflow")        \
  X(div_un_##T, "a := b / c unsigned")                         \
  X(rem_##T, "a := b % c")                                     \
  X(rem_un_##T, "a := b % c unsigned")                         \
  X(and_##T, "a := b & c")                                     \
  X(or_##T, "a := b | c")                                      \
  X(xor_##T, "a := b ^ c")                                     \
  X(shl_##T, "a := b << c (c an int32)")                       \
  X(shr_##T, "a := b >> c arithmetic")                         \
  X(shr_un_##T, "a := b >> c logical")                         \
  X(neg_##T, "a := -b")                                        \
  X(not_##T, "a := ~b")                                        \
  X(add_ovf_##T, "a := b + c, raises on overflow")             \
  X(add_ovf_un_##T, "a := b + c unsigned, raises on overflow") \
  X(sub_ovf_##T, "a := b - c, raises on overflow")             \
  X(sub_ovf_un_##T, "a := b - c unsigned, raises on overflow") \
  X(mul_ovf_##T, "a := b * c, raises on overflow")             \
  X(mul_ovf_un_##T, "a := b * c unsigned, raises on overflow")

// Shorter than the integer family, so positions differ: rem_ is 4 in FloatOp but 5 in IntOp, and a
// member of one must not index the other's table. There are no checked or unsigned forms; under
// IEEE arithmetic a division by zero yields an infinity or NaN where div_i4 raises. fmod keeps the
// sign of the dividend, so -5.5 rem 2 is -1.5.
#define ILVM_FLOAT_BINOPS(X, T) \
  X(add_##T, "a := b + c")      \
  X(sub_##T, "a := b - c")      \
  X(mul_##T, "a := b * c")      \
  X(div_##T, "a := b / c")      \
  X(rem_##T, "a := fmod(b, c)") \
  X(neg_##T, "a := -b")

// The _un suffix has two readings, chosen by T. For i4 and i8 it compares the bits as unsigned: -1
// cgt_un 1 holds, as 4294967295 > 1. For r4 and r8 it also holds when an operand is NaN, where the
// plain form fails. There is no "less or equal" here; negating cgt_un_r8 gives an ordered b <= c,
// while negating cgt_r8 would accept NaN.
#define ILVM_COMPARES(X, T)                         \
  X(ceq_##T, "a := b == c")                         \
  X(cgt_##T, "a := b > c")                          \
  X(cgt_un_##T, "a := b > c unsigned or unordered") \
  X(clt_##T, "a := b < c")                          \
  X(clt_un_##T, "a := b < c unsigned or unordered")

// Both compared values sit in a and b, leaving c for the target. Inverting a float branch must
// switch between the plain and _un forms: the opposite of blt_r4 is bge_un_r4, because with a NaN
// neither blt_r4 nor bge_r4 jumps. Keep this order in step with ILVM_BRANCHES_IMM: kBranchImmOps
// is indexed by BranchOp, and its static_assert compares just the number of entries, so two
// swapped lines would compile and select the wrong condition.
#define ILVM_BRANCHES(X, T)                               \
  X(beq_##T, "goto c if a == b")                          \
  X(bne_un_##T, "goto c if a != b or unordered")          \
  X(blt_##T, "goto c if a < b")                           \
  X(ble_##T, "goto c if a <= b")                          \
  X(bgt_##T, "goto c if a > b")                           \
  X(bge_##T, "goto c if a >= b")                          \
  X(blt_un_##T, "goto c if a < b unsigned or unordered")  \
  X(ble_un_##T, "goto c if a <= b unsigned or unordered") \
  X(bgt_un_##T, "goto c if a > b unsigned or unordered")  \
  X(bge_un_##T, "goto c if a >= b unsigned or unordered")

// Floating arithmetic on two fields of values in slots (struct arguments
// and locals), the offsets packed in x: low 32 bits for b, high for c; and on
// one such field and a slot.
#define ILVM_FIELD_PAIR_OPS(X, T)                            \
  X(add_##T##_vf2, "a := field x.lo of b + field x.hi of c") \
  X(sub_##T##_vf2, "a := field x.lo of b - field x.hi of c") \
  X(mul_##T##_vf2, "a := field x.lo of b * field x.hi of c") \
  X(add_##T##_vf1, "a := field x of b + c")                  \
  X(sub_##T##_vf1, "a := field x of b - c")                  \
  X(mul_##T##_vf1, "a := field x of b * c")

// The int32 branches against a constant, in the order of ILVM_BRANCHES.
#define ILVM_BRANCHES_IMM(X)                    \
  X(beq_i4_imm, "goto c if a == x")             \
  X(bne_un_i4_imm, "goto c if a != x")          \
  X(blt_i4_imm, "goto c if a < x")              \
  X(ble_i4_imm, "goto c if a <= x")             \
  X(bgt_i4_imm, "goto c if a > x")              \
  X(bge_i4_imm, "goto c if a >= x")             \
  X(blt_un_i4_imm, "goto c if a < x unsigned")  \
  X(ble_un_i4_imm, "goto c if a <= x unsigned") \
  X(bgt_un_i4_imm, "goto c if a > x unsigned")  \
  X(bge_un_i4_imm, "goto c if a >= x unsigned")

// Loads and stores of one scalar width: the widths a field, array element or
// pointer target can have.
#define ILVM_WIDTHS(X, P, S)                       \
  X(P##_i1, S " (sign-extended byte)")             \
  X(P##_u1, S " (zero-extended byte)")             \
  X(P##_i2, S " (sign-extended int16)")            \
  X(P##_u2, S " (zero-extended uint16)")           \
  X(P##_i4, S " (int32)")                          \
  X(P##_i8, S " (int64, native int or reference)") \
  X(P##_r4, S " (float32)")                        \
  X(P##_r8, S " (float64)")                        \
  X(P##_vt, S " (x bytes)")

// P is the prefix of the name and S the start of its meaning; S must be a string literal, since it
// is joined to the next one by adjacency. Loads have nine widths and stores seven, because a
// narrow store drops the upper bits and the sign with them: 200 and -56 both write the byte 0xC8,
// and the later load decides which of the two comes back. store_width therefore maps of_i1 and
// of_u1 to the same store. A width added here needs a case there, or it falls to of_vt.
#define ILVM_STORE_WIDTHS(X, P, S)                 \
  X(P##_i1, S " (byte)")                           \
  X(P##_i2, S " (int16)")                          \
  X(P##_i4, S " (int32)")                          \
  X(P##_i8, S " (int64, native int or reference)") \
  X(P##_r4, S " (float32)")                        \
  X(P##_r8, S " (float64)")                        \
  X(P##_vt, S " (x bytes)")

#define ILVM_OPS(X)                                                                                          \
  X(nop, "nothing")                                                                                          \
  X(ldc_i4, "a := int32 x")                                                                                  \
  X(ldc_i8, "a := int64 x")                                                                                  \
  X(ldc_r4, "a := float32 x")                                                                                \
  X(ldc_r8, "a := float64 x")                                                                                \
  X(mov, "a := b (one slot)")                                                                                \
  X(mov_r4, "a := b (float32, its 4 bytes)")                                                                 \
  X(movn, "slots a .. a+n := b .. b+n")                                                                      \
  X(lda, "a := address of slot b")                                                                           \
  X(ldstr, "a := interned string x")                                                                         \
  X(add_i4_imm, "a := b + x")                                                                                \
  X(mul_i4_imm, "a := b * x")                                                                                \
  X(and_i4_imm, "a := b & x")                                                                                \
  X(or_i4_imm, "a := b | x")                                                                                 \
  X(xor_i4_imm, "a := b ^ x")                                                                                \
  X(shl_i4_imm, "a := b << x")                                                                               \
  X(shr_i4_imm, "a := b >> x arithmetic")                                                                    \
  X(shr_un_i4_imm, "a := b >> x logical")                                                                    \
  X(add_i4_fld, "a := b + int32 field at offset x of object or pointer c")                                   \
  X(add_fld_i4_imm, "int32 field at offset c of object or pointer a += x")                                   \
  X(add_i8_i4, "a := b + (int64)c, c an int32")                                                              \
  ILVM_FIELD_PAIR_OPS(X, r4)                                                                                 \
  X(mul_add_r4, "a := b + c * slot x (float32, the product rounded)")                                        \
  X(mul_sub_r4, "a := b - c * slot x (float32, the product rounded)")                                        \
  X(mul_add_r8, "a := b + c * slot x (float64, the product rounded)")                                        \
  X(mul_sub_r8, "a := b - c * slot x (float64, the product rounded)")                                        \
  ILVM_FIELD_PAIR_OPS(X, r8)                                                                                 \
  ILVM_INT_BINOPS(X, i4)                                                                                     \
  ILVM_INT_BINOPS(X, i8)                                                                                     \
  ILVM_FLOAT_BINOPS(X, r4)                                                                                   \
  ILVM_FLOAT_BINOPS(X, r8)                                                                                   \
  ILVM_COMPARES(X, i4)                                                                                       \
  ILVM_COMPARES(X, i8)                                                                                       \
  ILVM_COMPARES(X, r4)                                                                                       \
  ILVM_COMPARES(X, r8)                                                                                       \
  X(conv_i1_i4, "a := (int8)b")                                                                              \
  X(conv_u1_i4, "a := (uint8)b")                                                                             \
  X(conv_i2_i4, "a := (int16)b")                                                                             \
  X(conv_u2_i4, "a := (uint16)b")                                                                            \
  X(conv_i8_i4, "a := (int64)b sign-extended")                                                               \
  X(conv_u8_i4, "a := (uint64)(uint32)b")                                                                    \
  X(conv_r4_i4, "a := (float32)b")                                                                           \
  X(conv_r8_i4, "a := (float64)b")                                                                           \
  X(conv_r_un_i4, "a := (float64)(uint32)b")                                                                 \
  X(conv_i4_i8, "a := (int32)b")                                                                             \
  X(index_i8, "a := b as an element index: -1 when outside int32")                                           \
  X(conv_r4_i8, "a := (float32)b")                                                                           \
  X(conv_r8_i8, "a := (float64)b")                                                                           \
  X(conv_r_un_i8, "a := (float64)(uint64)b")                                                                 \
  X(conv_i4_r4, "a := (int32)b")                                                                             \
  X(conv_u4_r4, "a := (uint32)b")                                                                            \
  X(conv_i8_r4, "a := (int64)b")                                                                             \
  X(conv_u8_r4, "a := (uint64)b")                                                                            \
  X(conv_r8_r4, "a := (float64)b")                                                                           \
  X(conv_i4_r8, "a := (int32)b")                                                                             \
  X(conv_u4_r8, "a := (uint32)b")                                                                            \
  X(conv_i8_r8, "a := (int64)b")                                                                             \
  X(conv_u8_r8, "a := (uint64)b")                                                                            \
  X(conv_r4_r8, "a := (float32)b")                                                                           \
  X(conv_r8_r8, "a := b rounded to float64")                                                                 \
  X(conv_ovf_i4_i8, "a := (int32)b, raises unless it fits")                                                  \
  X(conv_ovf_range_i4, "a := b, raises unless n-bit type x holds it")                                        \
  X(br, "goto c")                                                                                            \
  X(brtrue_i4, "goto c if a != 0")                                                                           \
  X(brfalse_i4, "goto c if a == 0")                                                                          \
  X(brtrue_i8, "goto c if a != 0 (int64 or reference)")                                                      \
  X(brfalse_i8, "goto c if a == 0 (int64 or reference)")                                                     \
  ILVM_BRANCHES(X, i4)                                                                                       \
  ILVM_BRANCHES(X, i8)                                                                                       \
  ILVM_BRANCHES(X, r4)                                                                                       \
  ILVM_BRANCHES(X, r8)                                                                                       \
  ILVM_BRANCHES_IMM(X)                                                                                       \
  X(blt_i4_len, "goto c if a < the length of array b")                                                       \
  X(switch_i4, "goto instruction targets[x + a] if a < b")                                                   \
  X(check_null, "raise NullReferenceException if a is null")                                                 \
  X(call, "call method x with its arguments at a")                                                           \
  X(call_native, "call bound member x with its arguments at a")                                              \
  X(call_checked, "call method x with its arguments at a, raising first if the receiver a is null")          \
  X(call_native_checked, "call bound member x at a, raising first if the receiver a is null")                \
  X(invoke_delegate, "call Invoke x of the delegate at a: a single one's method in place")                   \
  X(callvirt, "call the override of x in the class of the object at a")                                      \
  X(callintf, "call the implementation of interface or generic virtual method (site x) for the object at a") \
  X(newobj, "a := new object of x's class constructed with the b argument slots at a")                       \
  X(newobj_vt, "a .. a+n := new value constructed by x with the b argument slots at a")                      \
  X(pack_vt, "a .. a+n := a value whose fields at 0, x, 2x, ... hold the low x bytes of the c slots at b")   \
  X(newdelegate, "a := new delegate of type x for target a and method a+1")                                  \
  X(init_type, "run type x's static constructor once")                                                       \
  X(ret, "result := n slots at a; return")                                                                   \
  X(ret_void, "return")                                                                                      \
  X(ret_r4, "result := float32 in a (its 4 bytes); return")                                                  \
  X(ret_i4_imm, "result := int32 x; return")                                                                 \
  X(ret_add_i4, "result := b + c; return")                                                                   \
  X(ret_add_i4_imm, "result := b + x; return")                                                               \
  ILVM_WIDTHS(X, ldfld, "a := field at offset c of object or pointer b")                                     \
  ILVM_WIDTHS(X, ldvf, "a := field at offset c of the value in slots b")                                     \
  ILVM_STORE_WIDTHS(X, stfld, "field at offset c of object or pointer a := b")                               \
  X(ldflda, "a := address of offset c in object or pointer b")                                               \
  ILVM_WIDTHS(X, ldsfld, "a := static at address x")                                                         \
  ILVM_STORE_WIDTHS(X, stsfld, "static at address x := a")                                                   \
  X(ldsflda, "a := address x")                                                                               \
  ILVM_WIDTHS(X, ldind, "a := value at pointer b")                                                           \
  ILVM_STORE_WIDTHS(X, stind, "value at pointer a := b")                                                     \
  X(initobj, "x bytes at pointer a := 0")                                                                    \
  X(zero, "slots a .. a+n := 0")                                                                             \
  X(newarr, "a := new array of type x with b elements")                                                      \
  X(ldlen, "a := length of array b")                                                                         \
  ILVM_WIDTHS(X, ldelem, "a := element c of array b")                                                        \
  ILVM_STORE_WIDTHS(X, stelem, "element b of array a := c")                                                  \
  X(stelem_ref, "element b of array a := reference c, type-checked")                                         \
  X(ldelema, "a := address of element c of array b (type x checked when set)")                               \
  X(box, "a := boxed copy of the value of type x in b")                                                      \
  X(unbox, "a := address of the value in box b of type x")                                                   \
  X(unbox_any, "a := copy of the value of type x boxed in b")                                                \
  X(box_nullable, "a := boxed value of Nullable x in b, or null without one")                                \
  X(unbox_nullable, "a := Nullable x holding the value boxed in b (null: none)")                             \
  X(castclass, "a := b, raises unless b is null or of type x")                                               \
  X(isinst, "a := b if b is of type x, else null")                                                           \
  X(ldftn, "a := method x")                                                                                  \
  X(ldvirtftn, "a := override of method x for the object in b")                                              \
  X(ldtoken, "a := handle x")                                                                                \
  X(throw_, "raise the exception object in a")                                                               \
  X(rethrow, "raise again the exception kept in slot a by its handler")                                      \
  X(call_finally, "run the finally block at c, remembering the return in slot a")                            \
  X(endfinally, "return from a finally block to the point in slot a")                                        \
  X(endfilter, "enter the handler of filter clause in slot b if a, else search on")

// Two bytes wide so that it shares the first four bytes of an instruction with the slot count.
// count_ must stay last: it then equals the number of operations and is not one itself, and
// op_name answers "?" for it. Being scoped, the enum keeps short names such as call, box and zero
// out of the namespace.
enum class Op : uint16_t {
// The meaning is dropped, and the comma after the name lets count_ follow the expanded list
// directly.
#define ILVM_OP_ENUM(name, meaning) name,
  // Families nested in the list expand through the same macro: ILVM_FLOAT_BINOPS(X, r4) becomes
  // add_r4, sub_r4 and so on up to neg_r4, numbered in sequence at the place where the family
  // stands.
  ILVM_OPS(ILVM_OP_ENUM)
#undef ILVM_OP_ENUM
      count_
};

// Declared for the pointer in the immediate; callintf carries a site where the other calls carry a
// method or bound member.
struct CallSite;

// One instruction. 24 bytes; the operands' meaning depends on the operation.
struct Instr {
  // nop is the first entry of the list, so a default-built instruction is all zeros and does
  // nothing.
  Op op = Op::nop;  // operation
  // Counts 8-byte slots, not bytes: a 12-byte value takes 2. Sixteen bits limit one move to 65535
  // slots. Operations such as pack_vt use it beside a byte size in x, so the two units must not be
  // mixed up.
  uint16_t n = 0;   // slot count (moves, value results)
  // Usually the destination, but an input for branches, stores and returns. Calls find their
  // arguments from this slot on, and newobj also leaves its result here, over the first argument.
  int32_t a = 0;    // first operand
  // Not always a slot: for newobj and newobj_vt it is the number of argument slots. Code that
  // renumbers slots has to look at the operation first.
  int32_t b = 0;    // second operand
  // Signed, so loops can jump back: a branch at index 10 with c = -4 goes to instruction 6.
  // Inserting or removing instructions between a branch and its target changes this distance. For
  // field access it is a byte offset instead, counted from the start of the object: 16 is the
  // first byte after the header.
  int32_t c = 0;    // third operand or branch offset (instructions from this one)
  // The operation alone tells which member is in use; nothing in the instruction records it, so
  // writer and reader must agree. The {0} initializes the first member, i8, which spans the full 8
  // bytes.
  union {
    // Also has room for the two offsets of the _vf2 operations: offset 4 for b and 8 for c pack as
    // (8 << 32) | 4 = 34359738372. The shift has to be done in 64 bits.
    int64_t i8;
    double r8;
    // Covers four of the eight bytes, so a float32 constant must be read back through this member.
    // On a little-endian machine 1.0f over a zeroed immediate would read as about 5.3e-315 through
    // r8.
    float r4;
    // The pointers in this union are not owned: copying an instruction copies the address and
    // destroying it frees nothing, so the target must outlive the code that refers to it.
    void* p;
    // For callvirt and ldvirtftn this is the method named by the call, and the object's class
    // decides which override is used; for call it is the method that runs.
    MethodInfo* m;
    TypeInfo* t;
    CallSite* site;
  } x{0};  // immediate
};
// The parts are 2 + 2 + 3 * 4 + 8 bytes: the immediate starts at offset 16, already aligned, so
// there is no padding. A new field would enlarge the instruction and stop the build here.
static_assert(sizeof(Instr) == 24);

// Display name of an operation, e.g. "add_i4".
const char* op_name(Op op);

}  // namespace ilvm
