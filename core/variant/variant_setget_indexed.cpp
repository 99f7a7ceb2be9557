#include "core/variant/variant_setget_indexed_keyed.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

// Indexed access of every type whose contents have integer positions. Each
// family is one set of seven functions; the table maps a type to its family.

VariantIndexedAccessorInfo variant_indexed_accessors[Variant::VARIANT_MAX];

namespace {

/* Elements: how one stored element is converted from and to values. */

// Writes p_value into r_value as a value of T's type, reusing its payload when
// it already holds that type.
template <typename T>
_FORCE_INLINE_ void store_as(Variant *r_value, const T &p_value) {
	VariantTypeChanger<T>::change(r_value);
	*VariantGetInternalPtr<T>::get_ptr(r_value) = p_value;
}

// A 32-bit float: from FLOAT rounded, from INT to the nearest float; raw as a double.
struct ElementFloat32 {
	typedef float T;
	static constexpr Variant::Type type = Variant::FLOAT;
	static constexpr bool numeric = true;
	static _FORCE_INLINE_ bool convert(const Variant *p_value, T &r_element) {
		switch (p_value->get_type()) {
			case Variant::FLOAT:
				r_element = (float)*VariantInternal::get_float(p_value);
				return true;
			case Variant::INT:
				r_element = (float)*VariantInternal::get_int(p_value);
				return true;
			default:
				return false;
		}
	}
	static _FORCE_INLINE_ T validated(const Variant *p_value) { return (float)*VariantInternal::get_float(p_value); }
	static _FORCE_INLINE_ void to_variant(T p_element, Variant *r_value) { store_as<double>(r_value, p_element); }
	static _FORCE_INLINE_ T from_ptr(const void *p_value) { return (float)*(const double *)p_value; }
	static _FORCE_INLINE_ void to_ptr(T p_element, void *r_value) { *(double *)r_value = p_element; }
};

// A 64-bit float: FLOAT as it is, INT converted.
struct ElementFloat64 {
	typedef double T;
	static constexpr Variant::Type type = Variant::FLOAT;
	static constexpr bool numeric = true;
	static _FORCE_INLINE_ bool convert(const Variant *p_value, T &r_element) {
		switch (p_value->get_type()) {
			case Variant::FLOAT:
				r_element = *VariantInternal::get_float(p_value);
				return true;
			case Variant::INT:
				r_element = (double)*VariantInternal::get_int(p_value);
				return true;
			default:
				return false;
		}
	}
	static _FORCE_INLINE_ T validated(const Variant *p_value) { return *VariantInternal::get_float(p_value); }
	static _FORCE_INLINE_ void to_variant(T p_element, Variant *r_value) { store_as<double>(r_value, p_element); }
	static _FORCE_INLINE_ T from_ptr(const void *p_value) { return *(const double *)p_value; }
	static _FORCE_INLINE_ void to_ptr(T p_element, void *r_value) { *(double *)r_value = p_element; }
};

// Integer elements: from INT the low bits, from FLOAT truncation toward zero
// (saturating, NaN gives 0; a byte keeps the low 8 bits of the 32-bit result);
// raw as a 64-bit integer.
template <typename I>
struct ElementInteger {
	typedef I T;
	static constexpr Variant::Type type = Variant::INT;
	static constexpr bool numeric = true;
	static _FORCE_INLINE_ T from_int(int64_t p_int) { return (T)(std::make_unsigned_t<T>)(uint64_t)p_int; }
	static _FORCE_INLINE_ T from_float(double p_float) {
		if constexpr (sizeof(T) == 8) {
			return Math::to_int64_saturated(p_float);
		} else {
			return (T)(std::make_unsigned_t<T>)(uint32_t)Math::to_int32_saturated(p_float);
		}
	}
	static _FORCE_INLINE_ bool convert(const Variant *p_value, T &r_element) {
		switch (p_value->get_type()) {
			case Variant::INT:
				r_element = from_int(*VariantInternal::get_int(p_value));
				return true;
			case Variant::FLOAT:
				r_element = from_float(*VariantInternal::get_float(p_value));
				return true;
			default:
				return false;
		}
	}
	static _FORCE_INLINE_ T validated(const Variant *p_value) { return from_int(*VariantInternal::get_int(p_value)); }
	static _FORCE_INLINE_ void to_variant(T p_element, Variant *r_value) { store_as<int64_t>(r_value, (int64_t)p_element); }
	static _FORCE_INLINE_ T from_ptr(const void *p_value) { return from_int(*(const int64_t *)p_value); }
	static _FORCE_INLINE_ void to_ptr(T p_element, void *r_value) { *(int64_t *)r_value = (int64_t)p_element; }
};

// Elements that are values of their own type (vectors, colours, strings):
// only that exact type is accepted.
template <typename E>
struct ElementValue {
	typedef E T;
	static constexpr Variant::Type type = VariantGetInternalPtr<E>::type;
	static constexpr bool numeric = false;
	static _FORCE_INLINE_ bool convert(const Variant *p_value, T &r_element) {
		if (p_value->get_type() != type) {
			return false;
		}
		r_element = *VariantGetInternalPtr<E>::get_ptr(p_value);
		return true;
	}
	static _FORCE_INLINE_ const T &validated(const Variant *p_value) { return *VariantGetInternalPtr<E>::get_ptr(p_value); }
	static _FORCE_INLINE_ void to_variant(const T &p_element, Variant *r_value) { store_as<E>(r_value, p_element); }
	static _FORCE_INLINE_ const T &from_ptr(const void *p_value) { return *(const E *)p_value; }
	static _FORCE_INLINE_ void to_ptr(const T &p_element, void *r_value) { *(E *)r_value = p_element; }
};

/* Containers: size, read and write of one position, and the index rule. */

// Fixed-size math types: every negative index is out of bounds.
template <typename B, int N>
struct FixedIndex {
	static _FORCE_INLINE_ bool normalize(int64_t &p_index, const B &) { return (uint64_t)p_index < (uint64_t)N; }
	static _FORCE_INLINE_ uint64_t size(const B &) { return N; }
};

template <typename B, typename E, int N>
struct ComponentAccess : FixedIndex<B, N> {
	static _FORCE_INLINE_ typename E::T read(const B &p_base, int64_t p_index) { return p_base[(int)p_index]; }
	static _FORCE_INLINE_ void write(B &p_base, int64_t p_index, const typename E::T &p_element) { p_base[(int)p_index] = p_element; }
};

template <typename B, typename E, int N>
struct ColumnAccess : FixedIndex<B, N> {
	static _FORCE_INLINE_ typename E::T read(const B &p_base, int64_t p_index) { return p_base.columns[p_index]; }
	static _FORCE_INLINE_ void write(B &p_base, int64_t p_index, const typename E::T &p_element) { p_base.columns[p_index] = p_element; }
};

// Basis keeps rows: element i is the column made of component i of each row.
struct BasisColumnAccess : FixedIndex<Basis, 3> {
	static _FORCE_INLINE_ Vector3 read(const Basis &p_base, int64_t p_index) { return p_base.get_column((int)p_index); }
	static _FORCE_INLINE_ void write(Basis &p_base, int64_t p_index, const Vector3 &p_element) { p_base.set_column((int)p_index, p_element); }
};

// Dynamic sizes: a negative index counts from the end, once.
_FORCE_INLINE_ bool normalize_from_end(int64_t &p_index, int64_t p_size) {
	if (p_index < 0) {
		p_index += p_size;
	}
	return p_index >= 0 && p_index < p_size;
}

template <typename E>
struct PackedAccess {
	typedef Vector<typename E::T> B;
	static _FORCE_INLINE_ bool normalize(int64_t &p_index, const B &p_base) { return normalize_from_end(p_index, p_base.size()); }
	static _FORCE_INLINE_ uint64_t size(const B &p_base) { return p_base.size(); }
	static _FORCE_INLINE_ const typename E::T &read(const B &p_base, int64_t p_index) { return p_base[p_index]; }
	// Copy-on-write: a buffer shared with another holder is copied first.
	static _FORCE_INLINE_ void write(B &p_base, int64_t p_index, const typename E::T &p_element) { p_base.set(p_index, p_element); }
};

/* The family over one container and element kind. */

template <typename B, typename E, typename A>
struct IndexedSetGet {
	typedef typename E::T T;

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		// Numeric elements test the index first, the others the value's type.
		if constexpr (!E::numeric) {
			if (p_value->get_type() != E::type) {
				*r_valid = false;
				*r_oob = false;
				return;
			}
		}
		B &base = *VariantGetInternalPtr<B>::get_ptr(p_base);
		if (!A::normalize(p_index, base)) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		T element;
		if (!E::convert(p_value, element)) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		A::write(base, p_index, element);
		*r_valid = true;
		*r_oob = false;
	}

	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		B &base = *VariantGetInternalPtr<B>::get_ptr(p_base);
		if (!A::normalize(p_index, base)) {
			*r_oob = true;
			return;
		}
		A::write(base, p_index, E::validated(p_value));
		*r_oob = false;
	}

	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		B &base = *(B *)p_base;
		const int64_t index = p_index;
		if (!A::normalize(p_index, base)) {
			ERR_FAIL_INDEX(index, (int64_t)A::size(base));
		}
		A::write(base, p_index, E::from_ptr(p_value));
	}

	static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const B &base = *VariantGetInternalPtr<B>::get_ptr(p_base);
		if (!A::normalize(p_index, base)) {
			*r_oob = true;
			return;
		}
		E::to_variant(A::read(base, p_index), r_value);
		*r_oob = false;
	}

	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const B &base = *(const B *)p_base;
		const int64_t index = p_index;
		if (!A::normalize(p_index, base)) {
			ERR_FAIL_INDEX(index, (int64_t)A::size(base));
		}
		E::to_ptr(A::read(base, p_index), r_value);
	}

	static uint64_t get_indexed_size(const Variant *p_base) { return A::size(*VariantGetInternalPtr<B>::get_ptr(p_base)); }
};

template <typename V, typename E, int N>
using ComponentSetGet = IndexedSetGet<V, E, ComponentAccess<V, E, N>>;
template <typename E>
using PackedSetGet = IndexedSetGet<Vector<typename E::T>, E, PackedAccess<E>>;

/* String: one character per position; writing the empty string removes it. */

struct StringSetGet {
	static _FORCE_INLINE_ void write(String &p_base, int64_t p_index, const String &p_value) {
		if (p_value.is_empty()) {
			p_base.remove_at(p_index);
		} else {
			p_base.set(p_index, p_value[0]);
		}
	}

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != Variant::STRING) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		String &base = *VariantInternal::get_string(p_base);
		if (!normalize_from_end(p_index, base.length())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		write(base, p_index, *VariantInternal::get_string(p_value));
		*r_valid = true;
		*r_oob = false;
	}

	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &base = *VariantInternal::get_string(p_base);
		if (!normalize_from_end(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		write(base, p_index, *VariantInternal::get_string(p_value));
		*r_oob = false;
	}

	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		String &base = *(String *)p_base;
		const int64_t index = p_index;
		if (!normalize_from_end(p_index, base.length())) {
			ERR_FAIL_INDEX(index, (int64_t)base.length());
		}
		write(base, p_index, *(const String *)p_value);
	}

	static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const String &base = *VariantInternal::get_string(p_base);
		if (!normalize_from_end(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		store_as<String>(r_value, String::chr(base[p_index]));
		*r_oob = false;
	}

	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const String &base = *(const String *)p_base;
		const int64_t index = p_index;
		if (!normalize_from_end(p_index, base.length())) {
			ERR_FAIL_INDEX(index, (int64_t)base.length());
		}
		*(String *)r_value = String::chr(base[p_index]);
	}

	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_string(p_base)->length(); }
};

/* Array: any value; a read-only array counts as out of bounds for writes. */

struct ArraySetGet {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only() || !normalize_from_end(p_index, base.size())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		// A typed array converts or refuses the value with its own report.
		base.set((int)p_index, *p_value);
		*r_valid = true;
		*r_oob = false;
	}

	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only() || !normalize_from_end(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		base.set((int)p_index, *p_value);
		*r_oob = false;
	}

	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Array &base = *(Array *)p_base;
		const int64_t index = p_index;
		if (!normalize_from_end(p_index, base.size())) {
			ERR_FAIL_INDEX(index, (int64_t)base.size());
		}
		base.set((int)p_index, *(const Variant *)p_value);
	}

	static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Array &base = *VariantInternal::get_array(p_base);
		if (!normalize_from_end(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_value = base[(int)p_index];
		*r_oob = false;
	}

	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const Array &base = *(const Array *)p_base;
		const int64_t index = p_index;
		if (!normalize_from_end(p_index, base.size())) {
			ERR_FAIL_INDEX(index, (int64_t)base.size());
		}
		*(Variant *)r_value = base[(int)p_index];
	}

	// Not the element count: Array reports no indexed size.
	static uint64_t get_indexed_size(const Variant *) { return 0; }
};

/* Dictionary: the index is the INT key itself. */

struct DictionarySetGet {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		*r_valid = base.set(Variant(p_index), *p_value);
		*r_oob = base.is_read_only();
	}

	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		base.set(Variant(p_index), *p_value);
		*r_oob = base.is_read_only();
	}

	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		((Dictionary *)p_base)->set(Variant(p_index), *(const Variant *)p_value);
	}

	static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(Variant(p_index));
		if (!value) {
			*r_oob = true;
			return;
		}
		*r_value = *value;
		*r_oob = false;
	}

	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const Variant *value = ((const Dictionary *)p_base)->getptr(Variant(p_index));
		ERR_FAIL_NULL_MSG(value, vformat("No entry under the key %d.", p_index));
		*(Variant *)r_value = *value;
	}

	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_dictionary(p_base)->size(); }
};

template <typename F>
void register_family(Variant::Type p_type, Variant::Type p_index_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	VariantIndexedAccessorInfo &info = variant_indexed_accessors[p_type];
	info.setter = F::set;
	info.getter = F::get;
	info.validated_setter = F::validated_set;
	info.validated_getter = F::get;
	info.ptr_setter = F::ptr_set;
	info.ptr_getter = F::ptr_get;
	info.get_indexed_size = F::get_indexed_size;
	info.index_type = p_index_type;
	info.index_usage = p_usage;
	info.valid = true;
}

_FORCE_INLINE_ bool type_out_of_range(Variant::Type p_type, const char *p_function, int p_line) {
	if ((uint32_t)p_type < (uint32_t)Variant::VARIANT_MAX) [[likely]] {
		return false;
	}
	_err_print_index_error(p_function, VARIANT_SETGET_SOURCE, p_line, (int64_t)(uint32_t)p_type, (int64_t)Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX");
	return true;
}

} // namespace

void register_indexed_setters_getters() {
	typedef ElementFloat32 F32;
	typedef ElementInteger<int32_t> I32;
	register_family<StringSetGet>(Variant::STRING, Variant::STRING);
	register_family<ComponentSetGet<Vector2, F32, 2>>(Variant::VECTOR2, Variant::FLOAT);
	register_family<ComponentSetGet<Vector2i, I32, 2>>(Variant::VECTOR2I, Variant::INT);
	register_family<ComponentSetGet<Vector3, F32, 3>>(Variant::VECTOR3, Variant::FLOAT);
	register_family<ComponentSetGet<Vector3i, I32, 3>>(Variant::VECTOR3I, Variant::INT);
	register_family<ComponentSetGet<Vector4, F32, 4>>(Variant::VECTOR4, Variant::FLOAT);
	register_family<ComponentSetGet<Vector4i, I32, 4>>(Variant::VECTOR4I, Variant::INT);
	register_family<ComponentSetGet<Quaternion, F32, 4>>(Variant::QUATERNION, Variant::FLOAT);
	register_family<ComponentSetGet<Color, F32, 4>>(Variant::COLOR, Variant::FLOAT);
	register_family<IndexedSetGet<Transform2D, ElementValue<Vector2>, ColumnAccess<Transform2D, ElementValue<Vector2>, 3>>>(Variant::TRANSFORM2D, Variant::VECTOR2);
	register_family<IndexedSetGet<Basis, ElementValue<Vector3>, BasisColumnAccess>>(Variant::BASIS, Variant::VECTOR3);
	register_family<IndexedSetGet<Projection, ElementValue<Vector4>, ColumnAccess<Projection, ElementValue<Vector4>, 4>>>(Variant::PROJECTION, Variant::VECTOR4);
	register_family<PackedSetGet<ElementInteger<uint8_t>>>(Variant::PACKED_BYTE_ARRAY, Variant::INT);
	register_family<PackedSetGet<I32>>(Variant::PACKED_INT32_ARRAY, Variant::INT);
	register_family<PackedSetGet<ElementInteger<int64_t>>>(Variant::PACKED_INT64_ARRAY, Variant::INT);
	register_family<PackedSetGet<F32>>(Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT);
	register_family<PackedSetGet<ElementFloat64>>(Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT);
	register_family<PackedSetGet<ElementValue<Vector2>>>(Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2);
	register_family<PackedSetGet<ElementValue<Vector3>>>(Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3);
	register_family<PackedSetGet<ElementValue<String>>>(Variant::PACKED_STRING_ARRAY, Variant::STRING);
	register_family<PackedSetGet<ElementValue<Color>>>(Variant::PACKED_COLOR_ARRAY, Variant::COLOR);
	register_family<PackedSetGet<ElementValue<Vector4>>>(Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4);
	register_family<ArraySetGet>(Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT);
	register_family<DictionarySetGet>(Variant::DICTIONARY, Variant::NIL);
}

/* Queries */

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	if (type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return Variant::VARIANT_MAX;
	}
	return variant_indexed_accessors[p_type].index_type;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	if (type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_indexed_accessors[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	if (type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_indexed_accessors[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	if (type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_indexed_accessors[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	if (type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_indexed_accessors[p_type].ptr_getter;
}

/* On a value */

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const VariantIndexedAccessorInfo &info = variant_indexed_accessors[type];
	if (info.valid) {
		info.setter(this, p_index, &p_value, &r_valid, &r_oob);
	} else {
		r_valid = false;
		r_oob = false;
	}
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const VariantIndexedAccessorInfo &info = variant_indexed_accessors[type];
	if (info.valid) {
		Variant ret;
		info.getter(this, p_index, &ret, &r_oob);
		r_valid = !r_oob;
		return ret;
	}
	r_valid = false;
	r_oob = false;
	return Variant();
}
