#pragma once

// The indexed and keyed accessor tables: one record per value type, filled
// once at start-up and only read afterwards (readers take no lock).

#include "core/object/property_info.h"
#include "core/variant/variant.h"

// The source path that the accessor queries' reports name: the accessors are
// split over several files, but they report as the one set/get unit.
#ifndef VARIANT_SETGET_SOURCE
#define VARIANT_SETGET_SOURCE "core/variant/variant_setget.cpp"
#endif

struct VariantIndexedAccessorInfo {
	Variant::IndexedSetter setter = nullptr;
	Variant::IndexedGetter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	uint64_t (*get_indexed_size)(const Variant *base) = nullptr;
	Variant::Type index_type = Variant::NIL;
	uint32_t index_usage = PROPERTY_USAGE_DEFAULT;
	bool valid = false;
};

struct VariantKeyedAccessorInfo {
	Variant::ValidatedKeyedSetter setter = nullptr;
	Variant::ValidatedKeyedGetter getter = nullptr;
	Variant::ValidatedKeyedChecker checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

extern VariantIndexedAccessorInfo variant_indexed_accessors[Variant::VARIANT_MAX];
extern VariantKeyedAccessorInfo variant_keyed_accessors[Variant::VARIANT_MAX];

// Fill the records of the types with indexed access (in their fixed order) and
// of the two types with keyed access. Records are never cleared.
void register_indexed_setters_getters();
void register_keyed_setters_getters();
