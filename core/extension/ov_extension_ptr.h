#pragma once

// Raw native pointers that travel through bound methods and overridable
// virtual methods: `OVExtensionPtr<T>` (writable target) and
// `OVExtensionConstPtr<T>` (read-only target).
//
// A native extension receives and returns the pointer itself. Scripts see it
// as an integer holding the address, described as INT with the hint
// PROPERTY_HINT_INT_IS_POINTER and the target's registered name as hint text
// ("void" for a target without a name, "const " in front of a read-only one).
//
// An integer that comes from a script is never turned back into a pointer:
// script code cannot name native memory, so such a value reads as null, and a
// non-zero one is reported.

#include "core/object/binder_common.h"

template <typename T>
struct OVExtensionPtr {
	T *data = nullptr;

	_FORCE_INLINE_ OVExtensionPtr() {}
	_FORCE_INLINE_ OVExtensionPtr(T *p_data) :
			data(p_data) {}
	_FORCE_INLINE_ operator T *() const { return data; }
	_FORCE_INLINE_ T *operator->() const { return data; }
};

template <typename T>
struct OVExtensionConstPtr {
	const T *data = nullptr;

	_FORCE_INLINE_ OVExtensionConstPtr() {}
	_FORCE_INLINE_ OVExtensionConstPtr(const T *p_data) :
			data(p_data) {}
	_FORCE_INLINE_ operator const T *() const { return data; }
	_FORCE_INLINE_ const T *operator->() const { return data; }
};

// The registered name of a pointer target; "void" when it has none.
template <typename T>
struct OVExtensionPtrTypeName {
	static constexpr const char *name = "void";
};

#define OVEXTENSION_PTR_TYPE_NAME(m_type, m_name)            \
	template <>                                              \
	struct OVExtensionPtrTypeName<m_type> {                  \
		static constexpr const char *name = m_name;          \
	};

OVEXTENSION_PTR_TYPE_NAME(bool, "bool")
OVEXTENSION_PTR_TYPE_NAME(int8_t, "int8_t")
OVEXTENSION_PTR_TYPE_NAME(uint8_t, "uint8_t")
OVEXTENSION_PTR_TYPE_NAME(int16_t, "int16_t")
OVEXTENSION_PTR_TYPE_NAME(uint16_t, "uint16_t")
OVEXTENSION_PTR_TYPE_NAME(int32_t, "int32_t")
OVEXTENSION_PTR_TYPE_NAME(uint32_t, "uint32_t")
OVEXTENSION_PTR_TYPE_NAME(int64_t, "int64_t")
OVEXTENSION_PTR_TYPE_NAME(uint64_t, "uint64_t")
OVEXTENSION_PTR_TYPE_NAME(float, "float")
OVEXTENSION_PTR_TYPE_NAME(double, "double")

// The description of a pointer whose target is named p_name (read-only when p_const).
PropertyInfo _bind_extension_ptr_type_info(const char *p_name, bool p_const);
// A script's integer given where a native pointer is expected: always null;
// a non-zero value is reported.
void *_bind_extension_ptr_from_script(const Variant &p_variant);

template <typename T>
struct GetTypeInfo<OVExtensionPtr<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_extension_ptr_type_info(OVExtensionPtrTypeName<std::remove_cv_t<T>>::name, std::is_const_v<T>); }
};

template <typename T>
struct GetTypeInfo<OVExtensionConstPtr<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_extension_ptr_type_info(OVExtensionPtrTypeName<std::remove_cv_t<T>>::name, true); }
};

template <typename T>
struct VariantCaster<OVExtensionPtr<T>> {
	static _FORCE_INLINE_ OVExtensionPtr<T> cast(const Variant &p_variant) { return OVExtensionPtr<T>((T *)_bind_extension_ptr_from_script(p_variant)); }
	static _FORCE_INLINE_ Variant to_variant(const OVExtensionPtr<T> &p_value) { return Variant((uint64_t)(uintptr_t)p_value.data); }
};

template <typename T>
struct VariantCaster<OVExtensionConstPtr<T>> {
	static _FORCE_INLINE_ OVExtensionConstPtr<T> cast(const Variant &p_variant) { return OVExtensionConstPtr<T>((const T *)_bind_extension_ptr_from_script(p_variant)); }
	static _FORCE_INLINE_ Variant to_variant(const OVExtensionConstPtr<T> &p_value) { return Variant((uint64_t)(uintptr_t)p_value.data); }
};

// Validated calls come from scripts too: the integer is refused the same way.
template <typename T>
struct VariantValidatedAccess<OVExtensionPtr<T>> {
	static _FORCE_INLINE_ OVExtensionPtr<T> get(const Variant *p_variant) { return VariantCaster<OVExtensionPtr<T>>::cast(*p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, const OVExtensionPtr<T> &p_value) { *VariantInternal::get_int(r_variant) = (int64_t)(uintptr_t)p_value.data; }
};

template <typename T>
struct VariantValidatedAccess<OVExtensionConstPtr<T>> {
	static _FORCE_INLINE_ OVExtensionConstPtr<T> get(const Variant *p_variant) { return VariantCaster<OVExtensionConstPtr<T>>::cast(*p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, const OVExtensionConstPtr<T> &p_value) { *VariantInternal::get_int(r_variant) = (int64_t)(uintptr_t)p_value.data; }
};

// Native callers pass the pointer itself.
template <typename T>
struct PtrToArg<OVExtensionPtr<T>> {
	static _FORCE_INLINE_ OVExtensionPtr<T> convert(const void *p_ptr) { return OVExtensionPtr<T>(*reinterpret_cast<T *const *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const OVExtensionPtr<T> &p_value, void *r_ptr) { *reinterpret_cast<T **>(r_ptr) = p_value.data; }
};

template <typename T>
struct PtrToArg<OVExtensionConstPtr<T>> {
	static _FORCE_INLINE_ OVExtensionConstPtr<T> convert(const void *p_ptr) { return OVExtensionConstPtr<T>(*reinterpret_cast<const T *const *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const OVExtensionConstPtr<T> &p_value, void *r_ptr) { *reinterpret_cast<const T **>(r_ptr) = p_value.data; }
};
