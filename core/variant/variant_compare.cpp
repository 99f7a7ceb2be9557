// Equality, ordering and hashing of values.

#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

/* Equality. */

template <typename T>
static _FORCE_INLINE_ bool _packed_floats_same(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (!Math::is_same(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

static _FORCE_INLINE_ bool _color_same(const Color &p_a, const Color &p_b) {
	return Math::is_same(p_a.r, p_b.r) && Math::is_same(p_a.g, p_b.g) && Math::is_same(p_a.b, p_b.b) && Math::is_same(p_a.a, p_b.a);
}

template <typename T, typename F>
static _FORCE_INLINE_ bool _packed_elements_same(const Vector<T> &p_a, const Vector<T> &p_b, F p_same) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (!p_same(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

bool Variant::hash_compare(const Variant &p_variant, int recursion_count, bool semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case INT:
			return _data._int == p_variant._data._int;
		case FLOAT: {
			const double a = _data._float;
			const double b = p_variant._data._float;
			return a == b || (semantic_comparison && a != a && b != b);
		}
		case STRING:
			return *VariantInternal::get_string(this) == *VariantInternal::get_string(&p_variant);
		case STRING_NAME:
			return *VariantInternal::get_string_name(this) == *VariantInternal::get_string_name(&p_variant);

		case VECTOR2:
			return VariantInternal::get_vector2(this)->is_same(*VariantInternal::get_vector2(&p_variant));
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this) == *VariantInternal::get_vector2i(&p_variant);
		case RECT2: {
			const Rect2 *a = VariantInternal::get_rect2(this);
			const Rect2 *b = VariantInternal::get_rect2(&p_variant);
			return a->position.is_same(b->position) && a->size.is_same(b->size);
		}
		case RECT2I:
			return *VariantInternal::get_rect2i(this) == *VariantInternal::get_rect2i(&p_variant);
		case VECTOR3:
			return VariantInternal::get_vector3(this)->is_same(*VariantInternal::get_vector3(&p_variant));
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this) == *VariantInternal::get_vector3i(&p_variant);
		case VECTOR4:
			return VariantInternal::get_vector4(this)->is_same(*VariantInternal::get_vector4(&p_variant));
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this) == *VariantInternal::get_vector4i(&p_variant);
		case TRANSFORM2D:
			return VariantInternal::get_transform2d(this)->is_same(*VariantInternal::get_transform2d(&p_variant));
		case PLANE:
			return VariantInternal::get_plane(this)->is_same(*VariantInternal::get_plane(&p_variant));
		case QUATERNION:
			return VariantInternal::get_quaternion(this)->is_same(*VariantInternal::get_quaternion(&p_variant));
		case AABB:
			return VariantInternal::get_aabb(this)->is_same(*VariantInternal::get_aabb(&p_variant));
		case BASIS:
			return VariantInternal::get_basis(this)->is_same(*VariantInternal::get_basis(&p_variant));
		case TRANSFORM3D:
			return VariantInternal::get_transform(this)->is_same(*VariantInternal::get_transform(&p_variant));
		case PROJECTION:
			return VariantInternal::get_projection(this)->is_same(*VariantInternal::get_projection(&p_variant));
		case COLOR:
			return _color_same(*VariantInternal::get_color(this), *VariantInternal::get_color(&p_variant));

		case ARRAY:
			return VariantInternal::get_array(this)->recursive_equal(*VariantInternal::get_array(&p_variant), recursion_count + 1);
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_equal(*VariantInternal::get_dictionary(&p_variant), recursion_count + 1);

		case PACKED_FLOAT32_ARRAY:
			return _packed_floats_same(*VariantInternal::get_float32_array(this), *VariantInternal::get_float32_array(&p_variant));
		case PACKED_FLOAT64_ARRAY:
			return _packed_floats_same(*VariantInternal::get_float64_array(this), *VariantInternal::get_float64_array(&p_variant));
		case PACKED_VECTOR2_ARRAY:
			return _packed_elements_same(*VariantInternal::get_vector2_array(this), *VariantInternal::get_vector2_array(&p_variant),
					[](const Vector2 &a, const Vector2 &b) { return a.is_same(b); });
		case PACKED_VECTOR3_ARRAY:
			return _packed_elements_same(*VariantInternal::get_vector3_array(this), *VariantInternal::get_vector3_array(&p_variant),
					[](const Vector3 &a, const Vector3 &b) { return a.is_same(b); });
		case PACKED_COLOR_ARRAY:
			return _packed_elements_same(*VariantInternal::get_color_array(this), *VariantInternal::get_color_array(&p_variant), _color_same);
		case PACKED_VECTOR4_ARRAY:
			return _packed_elements_same(*VariantInternal::get_vector4_array(this), *VariantInternal::get_vector4_array(&p_variant),
					[](const Vector4 &a, const Vector4 &b) { return a.is_same(b); });

		default: {
			// NIL, BOOL, NODE_PATH, RID, OBJECT, CALLABLE, SIGNAL and the integer
			// and string packed arrays follow the operator table.
			bool valid = false;
			Variant result;
			evaluate(OP_EQUAL, *this, p_variant, result, valid);
			return result.booleanize();
		}
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant, 0, true);
}

bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_NOT_EQUAL, *this, p_variant, result, valid);
	return result.booleanize();
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	return result.booleanize();
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case OBJECT:
			return VariantInternal::get_object_id(this) == VariantInternal::get_object_id(&p_variant);
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->id() == VariantInternal::get_dictionary(&p_variant)->id();
		case ARRAY:
			return VariantInternal::get_array(this)->id() == VariantInternal::get_array(&p_variant)->id();
		ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
			// The same holder: copies of one packed value.
			return _data._ptr == p_variant._data._ptr;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

/* Strings and names alike. */

bool StringLikeVariantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs, 0, true)) {
		return true;
	}
	if (p_lhs.get_type() == Variant::STRING && p_rhs.get_type() == Variant::STRING_NAME) {
		return *VariantInternal::get_string_name(&p_rhs) == *VariantInternal::get_string(&p_lhs);
	}
	if (p_lhs.get_type() == Variant::STRING_NAME && p_rhs.get_type() == Variant::STRING) {
		return *VariantInternal::get_string_name(&p_lhs) == *VariantInternal::get_string(&p_rhs);
	}
	return false;
}

// The text of a STRING or STRING_NAME value (the empty name has the empty text).
static _FORCE_INLINE_ const String &_string_like_text(const Variant &p_value, String &r_storage) {
	if (p_value.get_type() == Variant::STRING) {
		return *VariantInternal::get_string(&p_value);
	}
	const StringName::_Data *data = VariantInternal::get_string_name(&p_value)->_get_data();
	if (data) {
		return data->name;
	}
	return r_storage;
}

bool StringLikeVariantOrder::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.is_string() && p_rhs.is_string()) {
		String lhs_storage;
		String rhs_storage;
		const String &a = _string_like_text(p_lhs, lhs_storage);
		const String &b = _string_like_text(p_rhs, rhs_storage);
		const int64_t a_len = a.length();
		const int64_t b_len = b.length();
		const char32_t *a_chars = a.get_data();
		const char32_t *b_chars = b.get_data();
		const int64_t common = MIN(a_len, b_len);
		for (int64_t i = 0; i < common; i++) {
			if (a_chars[i] != b_chars[i]) {
				return (uint32_t)a_chars[i] < (uint32_t)b_chars[i];
			}
		}
		return a_len < b_len;
	}
	if (p_lhs.get_type() != p_rhs.get_type()) {
		return p_lhs.get_type() < p_rhs.get_type();
	}
	bool valid = false;
	Variant result;
	Variant::evaluate(Variant::OP_LESS, p_lhs, p_rhs, result, valid);
	return result.booleanize();
}

/* Hashing. */

// The float step over every 32-bit float of a value, in storage order.
template <typename T>
static _FORCE_INLINE_ uint32_t _hash_floats(const T &p_value, uint32_t p_hash = HASH_MURMUR3_SEED) {
	static_assert(sizeof(T) % sizeof(float) == 0);
	float components[sizeof(T) / sizeof(float)];
	memcpy(components, &p_value, sizeof(T));
	for (float f : components) {
		p_hash = hash_murmur3_one_float(f, p_hash);
	}
	return p_hash;
}

// The block step over every 32-bit integer of a value, in storage order.
template <typename T>
static _FORCE_INLINE_ uint32_t _hash_ints(const T &p_value) {
	static_assert(sizeof(T) % sizeof(int32_t) == 0);
	uint32_t components[sizeof(T) / sizeof(int32_t)];
	memcpy(components, &p_value, sizeof(T));
	uint32_t hash = HASH_MURMUR3_SEED;
	for (uint32_t c : components) {
		hash = hash_murmur3_one_32(c, hash);
	}
	return hash;
}

template <typename T>
static _FORCE_INLINE_ uint32_t _hash_packed_bytes(const Vector<T> &p_array) {
	const int64_t size = p_array.size();
	if (size == 0) {
		return hash_murmur3_one_64(0);
	}
	return hash_murmur3_buffer(p_array.ptr(), (int)(size * (int64_t)sizeof(T)));
}

template <typename T>
static _FORCE_INLINE_ uint32_t _hash_packed_floats(const Vector<T> &p_array) {
	const int64_t size = p_array.size();
	if (size == 0) {
		return HASH_MURMUR3_SEED;
	}
	const T *r = p_array.ptr();
	uint32_t hash = HASH_MURMUR3_SEED;
	for (int64_t i = 0; i < size; i++) {
		hash = _hash_floats(r[i], hash);
	}
	return hash_fmix32(hash);
}

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int recursion_count) const {
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
		case RID:
			return hash_one_uint64((uint64_t)_data._int);
		case FLOAT:
			return hash_murmur3_one_double(_data._float);
		case STRING:
			return VariantInternal::get_string(this)->hash();
		case STRING_NAME:
			return VariantInternal::get_string_name(this)->hash();
		case NODE_PATH:
			return VariantInternal::get_node_path(this)->hash();
		case OBJECT:
			return hash_one_uint64((uint64_t)(uintptr_t)VariantInternal::get_object(this));
		case CALLABLE:
			return VariantInternal::get_callable(this)->hash();
		case SIGNAL: {
			// The name, then the object id (the second payload word).
			const uint32_t hash = reinterpret_cast<const StringName *>(_data._mem)->hash();
			return hash_murmur3_one_64(_data._words[1], hash);
		}

		case VECTOR2:
			return hash_fmix32(_hash_floats(*VariantInternal::get_vector2(this)));
		case VECTOR2I:
			return hash_fmix32(_hash_ints(*VariantInternal::get_vector2i(this)));
		case RECT2:
			return hash_fmix32(_hash_floats(*VariantInternal::get_rect2(this)));
		case RECT2I:
			return hash_fmix32(_hash_ints(*VariantInternal::get_rect2i(this)));
		case VECTOR3:
			return hash_fmix32(_hash_floats(*VariantInternal::get_vector3(this)));
		case VECTOR3I:
			return hash_fmix32(_hash_ints(*VariantInternal::get_vector3i(this)));
		case TRANSFORM2D:
			return hash_fmix32(_hash_floats(*VariantInternal::get_transform2d(this)));
		case VECTOR4:
			return hash_fmix32(_hash_floats(*VariantInternal::get_vector4(this)));
		case VECTOR4I:
			return hash_fmix32(_hash_ints(*VariantInternal::get_vector4i(this)));
		case PLANE:
			return hash_fmix32(_hash_floats(*VariantInternal::get_plane(this)));
		case QUATERNION:
			return hash_fmix32(_hash_floats(*VariantInternal::get_quaternion(this)));
		case AABB:
			return hash_fmix32(_hash_floats(*VariantInternal::get_aabb(this)));
		case BASIS:
			return hash_fmix32(_hash_floats(*VariantInternal::get_basis(this)));
		case TRANSFORM3D:
			return hash_fmix32(_hash_floats(*VariantInternal::get_transform(this)));
		case PROJECTION:
			return hash_fmix32(_hash_floats(*VariantInternal::get_projection(this)));
		case COLOR:
			return hash_fmix32(_hash_floats(*VariantInternal::get_color(this)));

		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_hash(recursion_count);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_hash(recursion_count);

		case PACKED_BYTE_ARRAY:
			return _hash_packed_bytes(*VariantInternal::get_byte_array(this));
		case PACKED_INT32_ARRAY:
			return _hash_packed_bytes(*VariantInternal::get_int32_array(this));
		case PACKED_INT64_ARRAY:
			return _hash_packed_bytes(*VariantInternal::get_int64_array(this));
		case PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array &array = *VariantInternal::get_float32_array(this);
			if (array.is_empty()) {
				return hash_murmur3_one_float(0.0f);
			}
			return _hash_packed_floats(array);
		}
		case PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array &array = *VariantInternal::get_float64_array(this);
			if (array.is_empty()) {
				return hash_murmur3_one_double(0.0);
			}
			uint32_t hash = HASH_MURMUR3_SEED;
			for (double d : array) {
				hash = hash_murmur3_one_double(d, hash);
			}
			return hash_fmix32(hash);
		}
		case PACKED_STRING_ARRAY: {
			const PackedStringArray &array = *VariantInternal::get_string_array(this);
			if (array.is_empty()) {
				return HASH_MURMUR3_SEED;
			}
			uint32_t hash = HASH_MURMUR3_SEED;
			for (const String &s : array) {
				hash = hash_murmur3_one_32(s.hash(), hash);
			}
			return hash_fmix32(hash);
		}
		case PACKED_VECTOR2_ARRAY:
			return _hash_packed_floats(*VariantInternal::get_vector2_array(this));
		case PACKED_VECTOR3_ARRAY:
			return _hash_packed_floats(*VariantInternal::get_vector3_array(this));
		case PACKED_COLOR_ARRAY:
			return _hash_packed_floats(*VariantInternal::get_color_array(this));
		case PACKED_VECTOR4_ARRAY:
			return _hash_packed_floats(*VariantInternal::get_vector4_array(this));
		default:
			break;
	}
	return 0;
}
