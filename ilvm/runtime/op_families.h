// The families of operations that differ only in operand type, as tables
// generated from the operation list, so the translator picks an operation by
// family and member name and never by its position in the enum.
//
//   IntOp, FloatOp, CompareOp, BranchOp   members of the arithmetic, comparison and branch families
//   Width, StoreWidth                     members of the load and store width families
//   kIntOps, kFloatOps, kCompareOps, ...  the operations, indexed [operand type][member]
//   kLoadOps, kStoreOps                   the operations, indexed [access][width]
#pragma once

#include <cstddef>
#include <cstdint>

#include "ilvm/runtime/ops.h"

namespace ilvm {

#define ILVM_OP_MEMBER(name, meaning) name,
#define ILVM_OP_ENTRY(name, meaning) Op::name,

// Instantiated with an empty type, the families name their members: add_, div_un_, ...
enum class IntOp : uint8_t { ILVM_INT_BINOPS(ILVM_OP_MEMBER, ) count_ };
enum class FloatOp : uint8_t { ILVM_FLOAT_BINOPS(ILVM_OP_MEMBER, ) count_ };
enum class CompareOp : uint8_t { ILVM_COMPARES(ILVM_OP_MEMBER, ) count_ };
enum class BranchOp : uint8_t { ILVM_BRANCHES(ILVM_OP_MEMBER, ) count_ };
enum class Width : uint8_t { ILVM_WIDTHS(ILVM_OP_MEMBER, of, "") count_ };
enum class StoreWidth : uint8_t { ILVM_STORE_WIDTHS(ILVM_OP_MEMBER, of, "") count_ };

template <typename Member>
constexpr size_t member_count = static_cast<size_t>(Member::count_);

inline constexpr Op kIntOps[][member_count<IntOp>] = {{ILVM_INT_BINOPS(ILVM_OP_ENTRY, i4)},
                                                      {ILVM_INT_BINOPS(ILVM_OP_ENTRY, i8)}};
inline constexpr Op kFloatOps[][member_count<FloatOp>] = {{ILVM_FLOAT_BINOPS(ILVM_OP_ENTRY, r4)},
                                                          {ILVM_FLOAT_BINOPS(ILVM_OP_ENTRY, r8)}};

// Comparisons and branches come in the four stack classes, in this order.
enum class CompareType : uint8_t { i4, i8, r4, r8 };
inline constexpr Op kCompareOps[][member_count<CompareOp>] = {{ILVM_COMPARES(ILVM_OP_ENTRY, i4)},
                                                              {ILVM_COMPARES(ILVM_OP_ENTRY, i8)},
                                                              {ILVM_COMPARES(ILVM_OP_ENTRY, r4)},
                                                              {ILVM_COMPARES(ILVM_OP_ENTRY, r8)}};
inline constexpr Op kBranchOps[][member_count<BranchOp>] = {{ILVM_BRANCHES(ILVM_OP_ENTRY, i4)},
                                                            {ILVM_BRANCHES(ILVM_OP_ENTRY, i8)},
                                                            {ILVM_BRANCHES(ILVM_OP_ENTRY, r4)},
                                                            {ILVM_BRANCHES(ILVM_OP_ENTRY, r8)}};

inline constexpr Op kBranchImmOps[member_count<BranchOp>] = {ILVM_BRANCHES_IMM(ILVM_OP_ENTRY)};
static_assert(sizeof(kBranchImmOps) / sizeof(Op) == member_count<BranchOp>);

enum class LoadAccess : uint8_t { field, value_field, static_field, indirect, element };
inline constexpr Op kLoadOps[][member_count<Width>] = {{ILVM_WIDTHS(ILVM_OP_ENTRY, ldfld, "")},
                                                       {ILVM_WIDTHS(ILVM_OP_ENTRY, ldvf, "")},
                                                       {ILVM_WIDTHS(ILVM_OP_ENTRY, ldsfld, "")},
                                                       {ILVM_WIDTHS(ILVM_OP_ENTRY, ldind, "")},
                                                       {ILVM_WIDTHS(ILVM_OP_ENTRY, ldelem, "")}};
enum class StoreAccess : uint8_t { field, static_field, indirect, element };
inline constexpr Op kStoreOps[][member_count<StoreWidth>] = {{ILVM_STORE_WIDTHS(ILVM_OP_ENTRY, stfld, "")},
                                                             {ILVM_STORE_WIDTHS(ILVM_OP_ENTRY, stsfld, "")},
                                                             {ILVM_STORE_WIDTHS(ILVM_OP_ENTRY, stind, "")},
                                                             {ILVM_STORE_WIDTHS(ILVM_OP_ENTRY, stelem, "")}};

#undef ILVM_OP_MEMBER
#undef ILVM_OP_ENTRY

template <typename Row, typename Member>
constexpr Op op_of(const Row& table, Member member) {
  return table[static_cast<size_t>(member)];
}

// The store of a loaded width: stores do not tell signed from unsigned.
constexpr StoreWidth store_width(Width w) {
  switch (w) {
    case Width::of_i1:
    case Width::of_u1:
      return StoreWidth::of_i1;
    case Width::of_i2:
    case Width::of_u2:
      return StoreWidth::of_i2;
    case Width::of_i4:
      return StoreWidth::of_i4;
    case Width::of_i8:
      return StoreWidth::of_i8;
    case Width::of_r4:
      return StoreWidth::of_r4;
    case Width::of_r8:
      return StoreWidth::of_r8;
    default:
      return StoreWidth::of_vt;
  }
}

}  // namespace ilvm
