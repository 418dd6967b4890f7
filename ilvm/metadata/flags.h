// Attribute flags of the metadata rows (ECMA-335 II.23.1), the ones a loader
// and an interpreter look at.
//
//   TypeDef.flags  kType*      Field.flags   kField*      MethodDef.flags  kMethod*
//   MethodDef.impl_flags kMethodImpl*       Param.flags   kParam*
//   MethodSemantics kSemantics*             GenericParam  kGenericParam*
#pragma once

#include <cstdint>

namespace ilvm {

// TypeAttributes
inline constexpr uint32_t kTypeVisibilityMask = 0x00000007;
// The visibility values are numbers, not separate bits: 3 contains the bits of both 1 and 2. Mask
// first, then compare for equality; zero cannot be tested with & at all.
inline constexpr uint32_t kTypeNotPublic = 0x00000000;
inline constexpr uint32_t kTypePublic = 0x00000001;
inline constexpr uint32_t kTypeNestedPublic = 0x00000002;
inline constexpr uint32_t kTypeNestedPrivate = 0x00000003;
inline constexpr uint32_t kTypeLayoutMask = 0x00000018;
// Compare after kTypeLayoutMask; a result of 0 means the runtime chooses the layout itself.
inline constexpr uint32_t kTypeSequentialLayout = 0x00000008;
inline constexpr uint32_t kTypeExplicitLayout = 0x00000010;
inline constexpr uint32_t kTypeInterface = 0x00000020;
inline constexpr uint32_t kTypeAbstract = 0x00000080;
// C# static classes carry both abstract and sealed, 0x80 | 0x100 = 0x180, so abstract alone does
// not imply that a type can be derived from.
inline constexpr uint32_t kTypeSealed = 0x00000100;
inline constexpr uint32_t kTypeSpecialName = 0x00000400;
// Lets the type initializer run early, at or before the first static field access. Without it the
// initializer is tied to the precise first use.
inline constexpr uint32_t kTypeBeforeFieldInit = 0x00100000;

// FieldAttributes
inline constexpr uint16_t kFieldAccessMask = 0x0007;
inline constexpr uint16_t kFieldStatic = 0x0010;
inline constexpr uint16_t kFieldInitOnly = 0x0020;
// A literal has no storage at run time; its value comes from the Constant table.
inline constexpr uint16_t kFieldLiteral = 0x0040;
// The field's initial bytes lie in the image, as for array initializer data.
inline constexpr uint16_t kFieldHasFieldRva = 0x0100;
inline constexpr uint16_t kFieldSpecialName = 0x0200;
inline constexpr uint16_t kFieldHasDefault = 0x8000;

// MethodAttributes
inline constexpr uint16_t kMethodAccessMask = 0x0007;
// Access is a number under kMethodAccessMask: public is 6, which shares no bit with private, yet
// assembly access is 3 and does.
inline constexpr uint16_t kMethodPrivate = 0x0001;
inline constexpr uint16_t kMethodPublic = 0x0006;
inline constexpr uint16_t kMethodStatic = 0x0010;
inline constexpr uint16_t kMethodFinal = 0x0020;
inline constexpr uint16_t kMethodVirtual = 0x0040;
inline constexpr uint16_t kMethodHideBySig = 0x0080;
// Decides whether a virtual method takes a fresh vtable slot or, when clear, may override an
// inherited one.
inline constexpr uint16_t kMethodNewSlot = 0x0100;  // in kMethodVtableLayoutMask
inline constexpr uint16_t kMethodVtableLayoutMask = 0x0100;
inline constexpr uint16_t kMethodAbstract = 0x0400;
inline constexpr uint16_t kMethodSpecialName = 0x0800;
inline constexpr uint16_t kMethodPinvokeImpl = 0x2000;
inline constexpr uint16_t kMethodRtSpecialName = 0x1000;

// MethodImplAttributes
inline constexpr uint16_t kMethodImplCodeTypeMask = 0x0003;
inline constexpr uint16_t kMethodImplIl = 0x0000;
// This value fills the whole code type mask, so test it by equality after masking.
inline constexpr uint16_t kMethodImplRuntime = 0x0003;  // delegate Invoke, BeginInvoke, ...
inline constexpr uint16_t kMethodImplInternalCall = 0x1000;
inline constexpr uint16_t kMethodImplSynchronized = 0x0020;

// ParamAttributes
inline constexpr uint16_t kParamIn = 0x0001;
inline constexpr uint16_t kParamOut = 0x0002;
inline constexpr uint16_t kParamOptional = 0x0010;
inline constexpr uint16_t kParamHasDefault = 0x1000;

// MethodSemanticsAttributes
inline constexpr uint16_t kSemanticsSetter = 0x0001;
inline constexpr uint16_t kSemanticsGetter = 0x0002;
inline constexpr uint16_t kSemanticsOther = 0x0004;
inline constexpr uint16_t kSemanticsAddOn = 0x0008;
inline constexpr uint16_t kSemanticsRemoveOn = 0x0010;
inline constexpr uint16_t kSemanticsFire = 0x0020;

// GenericParamAttributes
inline constexpr uint16_t kGenericParamVarianceMask = 0x0003;
// Variance is a two-bit field in which 0 means invariant.
inline constexpr uint16_t kGenericParamCovariant = 0x0001;
inline constexpr uint16_t kGenericParamContravariant = 0x0002;
inline constexpr uint16_t kGenericParamReferenceTypeConstraint = 0x0004;         // class
inline constexpr uint16_t kGenericParamNotNullableValueTypeConstraint = 0x0008;  // struct
// The C# struct constraint also sets this bit, giving 0x08 | 0x10 = 0x18.
inline constexpr uint16_t kGenericParamDefaultConstructorConstraint = 0x0010;    // new()

}  // namespace ilvm
