#pragma once

// Per-type traits of the method binder, all keyed on the plain (decayed) C++
// type of an argument or result:
//
//   GetTypeInfo<T>            Variant type, numeric metadata and description
//                             (PropertyInfo) of the type;
//   VariantCaster<T>          Variant -> T for checked calls (the value type's
//                             own conversion, never refused), and T -> Variant;
//   VariantValidatedAccess<T> reads and writes the payload of a value that
//                             already holds T's Variant type (validated calls);
//   PtrToArg<T>               the pointer-call encoding: integers as int64,
//                             floats as double, bools as one byte, objects as
//                             an object-pointer slot, other values as themselves.
//
// Value types (String, Vector2, Array, packed arrays, ...) are covered by the
// generic templates through their Variant payload accessor; the
// specialisations below cover numbers, enumerations, bit fields, objects,
// counted references and typed arrays.
//
// Objects reached from values (checked and validated calls) are looked up in
// the object registry by id and cast to the parameter's class: a freed object,
// an object of another class or any non-object value (such as an integer
// holding an address) becomes null; a stored pointer is never trusted.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant_internal.h"

#include <concepts>
#include <type_traits>

VARIANT_ENUM_CAST(Variant::Type)
VARIANT_ENUM_CAST(Variant::Operator)

/* Shared out-of-line helpers (binder_common.cpp). */

// The description of a plain value type: no name, hint or class.
PropertyInfo _bind_value_type_info(Variant::Type p_type);
// An integer that names an object.
PropertyInfo _bind_object_id_type_info();
// The description of a value of any type (NIL with nil-is-variant).
PropertyInfo _bind_variant_type_info();
// An enumeration or bit field: INT, qualified by the enumeration's name, where
// "A::B::C" becomes "B.C" and "A::B" becomes "A.B".
PropertyInfo _bind_enum_type_info(const char *p_qualified_name, bool p_bitfield);
StringName _bind_enum_class_name(const char *p_qualified_name);
PropertyInfo _bind_object_type_info(const StringName &p_class, bool p_ref);
// ARRAY with the array-type hint naming the element type (a class name for objects).
PropertyInfo _bind_typed_array_type_info(Variant::Type p_element_type, const StringName &p_element_class);

// The live object that a value refers to, looked up by id; null for a freed
// object and for every value that is not an object.
_FORCE_INLINE_ Object *_bind_get_live_object(const Variant &p_variant) {
	return p_variant.get_validated_object();
}
_FORCE_INLINE_ Object *_bind_get_live_object_validated(const Variant *p_variant) {
	return ObjectDB::get_instance(VariantInternal::get_object_id(p_variant));
}

template <typename T>
concept BindObjectPointee = std::is_base_of_v<Object, std::remove_cv_t<T>>;

template <typename T>
concept BindInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <typename T>
concept BindFloat = std::is_same_v<T, float> || std::is_same_v<T, double>;

template <typename T>
concept BindEnum = std::is_enum_v<T>;

template <typename T>
constexpr int _bind_integer_metadata() {
	if constexpr (std::is_signed_v<T>) {
		return sizeof(T) == 1 ? METADATA_INT_IS_INT8 : sizeof(T) == 2 ? METADATA_INT_IS_INT16 : sizeof(T) == 4 ? METADATA_INT_IS_INT32 : METADATA_INT_IS_INT64;
	} else {
		return sizeof(T) == 1 ? METADATA_INT_IS_UINT8 : sizeof(T) == 2 ? METADATA_INT_IS_UINT16 : sizeof(T) == 4 ? METADATA_INT_IS_UINT32 : METADATA_INT_IS_UINT64;
	}
}

/*************************************************************************/
/*  GetTypeInfo                                                          */
/*************************************************************************/

template <typename T>
struct GetTypeInfo {
	// A type without a Variant payload accessor is not a bindable value type.
	static constexpr Variant::Type VARIANT_TYPE = VariantGetInternalPtr<T>::type;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_value_type_info(VARIANT_TYPE); }
};

template <>
struct GetTypeInfo<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return PropertyInfo(); }
};

template <>
struct GetTypeInfo<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_variant_type_info(); }
};

template <>
struct GetTypeInfo<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_value_type_info(VARIANT_TYPE); }
};

template <BindInteger T>
struct GetTypeInfo<T> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = _bind_integer_metadata<T>();
	static PropertyInfo get_class_info() { return _bind_value_type_info(VARIANT_TYPE); }
};

template <BindFloat T>
struct GetTypeInfo<T> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;
	static constexpr int METADATA = sizeof(T) == 4 ? METADATA_REAL_IS_FLOAT : METADATA_REAL_IS_DOUBLE;
	static PropertyInfo get_class_info() { return _bind_value_type_info(VARIANT_TYPE); }
};

template <>
struct GetTypeInfo<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METADATA_INT_IS_UINT64;
	static PropertyInfo get_class_info() { return _bind_object_id_type_info(); }
};

template <BindEnum T>
struct GetTypeInfo<T> {
	static_assert(requires { EnumTypeName<T>::qualified_name; }, "Declare the enumeration with VARIANT_ENUM_CAST to bind it.");
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_enum_type_info(EnumTypeName<T>::qualified_name, enum_is_flag_set<T>()); }
};

template <typename T>
struct GetTypeInfo<BitField<T>> {
	static_assert(requires { EnumTypeName<T>::qualified_name; }, "Declare the enumeration with VARIANT_BITFIELD_CAST to bind it.");
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_enum_type_info(EnumTypeName<T>::qualified_name, true); }
};

template <BindObjectPointee T>
struct GetTypeInfo<T *> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_object_type_info(std::remove_cv_t<T>::get_class_static(), false); }
};

template <typename T>
struct GetTypeInfo<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() { return _bind_object_type_info(T::get_class_static(), true); }
};

template <typename T>
struct GetTypeInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static constexpr int METADATA = METADATA_NONE;
	static PropertyInfo get_class_info() {
		return _bind_typed_array_type_info(TypedContainerElement<T>::type, TypedContainerElement<T>::class_name());
	}
};

/*************************************************************************/
/*  VariantCaster: checked calls                                         */
/*************************************************************************/

template <typename T>
struct VariantCaster {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return p_variant.operator T(); }
	static _FORCE_INLINE_ Variant to_variant(const T &p_value) { return Variant(p_value); }
};

template <>
struct VariantCaster<Variant> {
	static _FORCE_INLINE_ const Variant &cast(const Variant &p_variant) { return p_variant; }
	static _FORCE_INLINE_ const Variant &to_variant(const Variant &p_value) { return p_value; }
};

template <BindEnum T>
struct VariantCaster<T> {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return (T)p_variant.operator int64_t(); }
	static _FORCE_INLINE_ Variant to_variant(T p_value) { return Variant((int64_t)p_value); }
};

template <typename T>
struct VariantCaster<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> cast(const Variant &p_variant) { return BitField<T>(p_variant.operator int64_t()); }
	static _FORCE_INLINE_ Variant to_variant(BitField<T> p_value) { return Variant((int64_t)p_value); }
};

template <BindObjectPointee T>
struct VariantCaster<T *> {
	static _FORCE_INLINE_ T *cast(const Variant &p_variant) {
		return Object::cast_to<std::remove_cv_t<T>>(_bind_get_live_object(p_variant));
	}
	static _FORCE_INLINE_ Variant to_variant(const T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
};

template <typename T>
struct VariantCaster<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> cast(const Variant &p_variant) {
		return Ref<T>(Object::cast_to<T>(_bind_get_live_object(p_variant)));
	}
	static _FORCE_INLINE_ Variant to_variant(const Ref<T> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
};

template <typename T>
struct VariantCaster<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> cast(const Variant &p_variant) { return TypedArray<T>(p_variant.operator Array()); }
	static _FORCE_INLINE_ Variant to_variant(const TypedArray<T> &p_value) { return Variant(static_cast<const Array &>(p_value)); }
};

/*************************************************************************/
/*  VariantValidatedAccess: validated calls                              */
/*************************************************************************/

// get() reads an argument that already holds T's Variant type; set() writes a
// result into a value that already holds it, leaving the type tag alone.
template <typename T>
struct VariantValidatedAccess {
	static _FORCE_INLINE_ const T &get(const Variant *p_variant) { return *VariantGetInternalPtr<T>::get_ptr(p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, const T &p_value) { *VariantGetInternalPtr<T>::get_ptr(r_variant) = p_value; }
};

template <>
struct VariantValidatedAccess<Variant> {
	static _FORCE_INLINE_ const Variant &get(const Variant *p_variant) { return *p_variant; }
	static _FORCE_INLINE_ void set(Variant *r_variant, const Variant &p_value) { *r_variant = p_value; }
};

template <>
struct VariantValidatedAccess<bool> {
	static _FORCE_INLINE_ bool get(const Variant *p_variant) { return *VariantInternal::get_bool(p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, bool p_value) { *VariantInternal::get_bool(r_variant) = p_value; }
};

template <BindInteger T>
struct VariantValidatedAccess<T> {
	static _FORCE_INLINE_ T get(const Variant *p_variant) { return (T)*VariantInternal::get_int(p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, T p_value) { *VariantInternal::get_int(r_variant) = (int64_t)p_value; }
};

template <BindFloat T>
struct VariantValidatedAccess<T> {
	static _FORCE_INLINE_ T get(const Variant *p_variant) { return (T)*VariantInternal::get_float(p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, T p_value) { *VariantInternal::get_float(r_variant) = (double)p_value; }
};

template <>
struct VariantValidatedAccess<ObjectID> {
	static _FORCE_INLINE_ ObjectID get(const Variant *p_variant) { return ObjectID((uint64_t)*VariantInternal::get_int(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *r_variant, ObjectID p_value) { *VariantInternal::get_int(r_variant) = (int64_t)(uint64_t)p_value; }
};

template <BindEnum T>
struct VariantValidatedAccess<T> {
	static _FORCE_INLINE_ T get(const Variant *p_variant) { return (T)*VariantInternal::get_int(p_variant); }
	static _FORCE_INLINE_ void set(Variant *r_variant, T p_value) { *VariantInternal::get_int(r_variant) = (int64_t)p_value; }
};

template <typename T>
struct VariantValidatedAccess<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> get(const Variant *p_variant) { return BitField<T>(*VariantInternal::get_int(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *r_variant, BitField<T> p_value) { *VariantInternal::get_int(r_variant) = (int64_t)p_value; }
};

template <BindObjectPointee T>
struct VariantValidatedAccess<T *> {
	static _FORCE_INLINE_ T *get(const Variant *p_variant) {
		return Object::cast_to<std::remove_cv_t<T>>(_bind_get_live_object_validated(p_variant));
	}
	static _FORCE_INLINE_ void set(Variant *r_variant, const T *p_value) { VariantInternal::object_assign(r_variant, static_cast<const Object *>(p_value)); }
};

template <typename T>
struct VariantValidatedAccess<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> get(const Variant *p_variant) {
		return Ref<T>(Object::cast_to<T>(_bind_get_live_object_validated(p_variant)));
	}
	static _FORCE_INLINE_ void set(Variant *r_variant, const Ref<T> &p_value) { VariantInternal::object_assign(r_variant, static_cast<const Object *>(p_value.ptr())); }
};

template <typename T>
struct VariantValidatedAccess<TypedArray<T>> {
	// Shares the array when its element type matches, else converts it.
	static _FORCE_INLINE_ TypedArray<T> get(const Variant *p_variant) { return TypedArray<T>(*VariantInternal::get_array(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *r_variant, const TypedArray<T> &p_value) { *VariantInternal::get_array(r_variant) = p_value; }
};

/*************************************************************************/
/*  PtrToArg: pointer calls                                              */
/*************************************************************************/

template <typename T>
struct PtrToArg {
	static _FORCE_INLINE_ const T &convert(const void *p_ptr) { return *reinterpret_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void encode(const T &p_value, void *r_ptr) { *reinterpret_cast<T *>(r_ptr) = p_value; }
};

template <>
struct PtrToArg<bool> {
	static _FORCE_INLINE_ bool convert(const void *p_ptr) { return *reinterpret_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void encode(bool p_value, void *r_ptr) { *reinterpret_cast<uint8_t *>(r_ptr) = p_value ? 1 : 0; }
};

template <BindInteger T>
struct PtrToArg<T> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return (T)*reinterpret_cast<const int64_t *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T p_value, void *r_ptr) { *reinterpret_cast<int64_t *>(r_ptr) = (int64_t)p_value; }
};

template <BindFloat T>
struct PtrToArg<T> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return (T)*reinterpret_cast<const double *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T p_value, void *r_ptr) { *reinterpret_cast<double *>(r_ptr) = (double)p_value; }
};

template <>
struct PtrToArg<ObjectID> {
	static _FORCE_INLINE_ ObjectID convert(const void *p_ptr) { return ObjectID(*reinterpret_cast<const uint64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(ObjectID p_value, void *r_ptr) { *reinterpret_cast<uint64_t *>(r_ptr) = (uint64_t)p_value; }
};

template <BindEnum T>
struct PtrToArg<T> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return (T)*reinterpret_cast<const int64_t *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T p_value, void *r_ptr) { *reinterpret_cast<int64_t *>(r_ptr) = (int64_t)p_value; }
};

template <typename T>
struct PtrToArg<BitField<T>> {
	static _FORCE_INLINE_ BitField<T> convert(const void *p_ptr) { return BitField<T>(*reinterpret_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(BitField<T> p_value, void *r_ptr) { *reinterpret_cast<int64_t *>(r_ptr) = (int64_t)p_value; }
};

// The argument points to a slot holding the object pointer; a null argument pointer is a null object.
template <BindObjectPointee T>
struct PtrToArg<T *> {
	static _FORCE_INLINE_ T *convert(const void *p_ptr) {
		return p_ptr == nullptr ? nullptr : static_cast<T *>(*reinterpret_cast<Object *const *>(p_ptr));
	}
	static _FORCE_INLINE_ void encode(T *p_value, void *r_ptr) {
		*reinterpret_cast<Object **>(r_ptr) = const_cast<Object *>(static_cast<const Object *>(p_value));
	}
};

// The argument is an object-pointer slot, held by a counted reference for the
// call; the result slot is a Ref<T>, assigned.
template <typename T>
struct PtrToArg<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> convert(const void *p_ptr) {
		return Ref<T>(p_ptr == nullptr ? nullptr : static_cast<T *>(*reinterpret_cast<Object *const *>(p_ptr)));
	}
	static _FORCE_INLINE_ void encode(const Ref<T> &p_value, void *r_ptr) { *reinterpret_cast<Ref<T> *>(r_ptr) = p_value; }
};

template <typename T>
struct PtrToArg<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> convert(const void *p_ptr) { return TypedArray<T>(*reinterpret_cast<const Array *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const TypedArray<T> &p_value, void *r_ptr) { *reinterpret_cast<Array *>(r_ptr) = p_value; }
};
