#pragma once

// Accessor tables of the built-in value types: the named members of the math
// and colour types (x of a Vector2, end of a Rect2, h of a Color), each with a
// general, a validated and a raw-pointer setter and getter. The tables are
// filled once at start-up and only read afterwards, without locks.

#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// One registered member of a type: its six accessors and the type of its value.
struct VariantMemberAccessorInfo {
	Variant::MemberSetter setter = nullptr;
	Variant::MemberGetter getter = nullptr;
	Variant::MemberValidatedSetter validated_setter = nullptr;
	Variant::MemberValidatedGetter validated_getter = nullptr;
	Variant::MemberPtrSetter ptr_setter = nullptr;
	Variant::MemberPtrGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

// Per type, in registration order: the accessors and, at the same positions,
// the member names.
extern LocalVector<VariantMemberAccessorInfo> variant_member_accessors[Variant::VARIANT_MAX];
extern LocalVector<StringName> variant_member_names[Variant::VARIANT_MAX];

// VariantAccessError, the result of the generic Variant::set and Variant::get,
// is declared in variant.h beside the accesses that report it.

// Position of p_name in the member list of p_type, or -1. p_type must be a valid type.
int variant_find_member(Variant::Type p_type, const StringName &p_name);

// Fills the named member tables (once, at start-up).
void register_named_setters_getters();

// Fills every accessor table: named members first, then the indexed and keyed
// accessors. Emptying releases the member names and keeps the lists' capacity.
void register_variant_setters_getters();
void unregister_variant_setters_getters();
