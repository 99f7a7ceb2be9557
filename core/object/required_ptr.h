#pragma once

// Object pointers that the receiving side expects not to be null:
// RequiredParam<T> as an argument, RequiredResult<T> as a result. They carry
// one plain pointer and test nothing on the way; their descriptions mark the
// object as required, which a binding's signature shows but its
// compatibility hash does not.

#include "core/object/ovvirtual.h"

inline constexpr int METADATA_OBJECT_IS_REQUIRED = 13;

template <BindObjectPointee T>
class RequiredParam {
	T *value = nullptr;

public:
	RequiredParam() = default;
	RequiredParam(T *p_value) :
			value(p_value) {}
	T *ptr() const { return value; }
};

template <BindObjectPointee T>
class RequiredResult {
	T *value = nullptr;

public:
	RequiredResult() = default;
	RequiredResult(T *p_value) :
			value(p_value) {}
	T *ptr() const { return value; }
};

template <typename T>
struct GetTypeInfo<RequiredParam<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METADATA_OBJECT_IS_REQUIRED;
	static PropertyInfo get_class_info() { return GetTypeInfo<T *>::get_class_info(); }
};

template <typename T>
struct GetTypeInfo<RequiredResult<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METADATA_OBJECT_IS_REQUIRED;
	static PropertyInfo get_class_info() { return GetTypeInfo<T *>::get_class_info(); }
};

template <typename T>
struct VariantCaster<RequiredParam<T>> {
	static _FORCE_INLINE_ RequiredParam<T> cast(const Variant &p_variant) { return RequiredParam<T>(VariantCaster<T *>::cast(p_variant)); }
	static _FORCE_INLINE_ Variant to_variant(const RequiredParam<T> &p_value) { return VariantCaster<T *>::to_variant(p_value.ptr()); }
};

template <typename T>
struct VariantCaster<RequiredResult<T>> {
	static _FORCE_INLINE_ RequiredResult<T> cast(const Variant &p_variant) { return RequiredResult<T>(VariantCaster<T *>::cast(p_variant)); }
	static _FORCE_INLINE_ Variant to_variant(const RequiredResult<T> &p_value) { return VariantCaster<T *>::to_variant(p_value.ptr()); }
};

// On the native road both travel as the object pointer.
template <typename T>
struct OVVirtualNativeArg<RequiredParam<T>> {
	const Object *value;
	_FORCE_INLINE_ OVVirtualNativeArg(const RequiredParam<T> &p_value) :
			value(static_cast<const Object *>(p_value.ptr())) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <typename T>
struct OVVirtualNativeResult<RequiredResult<T>> {
	typedef T *Slot;
	static _FORCE_INLINE_ RequiredResult<T> take(Slot &p_slot) { return RequiredResult<T>(p_slot); }
};
