#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"
#include "core/variant/variant_setget_indexed_keyed.h"

#include <cmath>

/* Duplication of values */

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int recursion_count) const {
	switch (type) {
		case OBJECT: {
			// A resource is copied when it is the value being duplicated, or
			// inside containers when a deep mode asks for its sub-resources;
			// every other object is shared.
			if (p_deep_subresources_mode == DEEP_DUPLICATE_NONE && recursion_count > 0) {
				return *this;
			}
			const Resource *res = Object::cast_to<Resource>(get_validated_object());
			if (!res) {
				return *this;
			}
			return Variant(res->duplicate_from_value(p_deep, (Resource::DeepDuplicateMode)p_deep_subresources_mode, recursion_count).ptr());
		}
		case DICTIONARY:
			return operator Dictionary().recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
		case ARRAY:
			return operator Array().recursive_duplicate(p_deep, p_deep_subresources_mode, recursion_count);
		// A holder of its own, whose buffer stays shared until either side writes.
		case PACKED_BYTE_ARRAY:
			return operator PackedByteArray();
		case PACKED_INT32_ARRAY:
			return operator PackedInt32Array();
		case PACKED_INT64_ARRAY:
			return operator PackedInt64Array();
		case PACKED_FLOAT32_ARRAY:
			return operator PackedFloat32Array();
		case PACKED_FLOAT64_ARRAY:
			return operator PackedFloat64Array();
		case PACKED_STRING_ARRAY:
			return operator PackedStringArray();
		case PACKED_VECTOR2_ARRAY:
			return operator PackedVector2Array();
		case PACKED_VECTOR3_ARRAY:
			return operator PackedVector3Array();
		case PACKED_COLOR_ARRAY:
			return operator PackedColorArray();
		case PACKED_VECTOR4_ARRAY:
			return operator PackedVector4Array();
		default:
			return *this;
	}
}

/* Named members of the value types */

// Each member has a family VariantSetGet_<Type>_<member> of six accessors,
// built from a small access struct (how the member is read from and written
// into the owner) and the member's kind: a 32-bit float component (FLOAT in a
// Variant, a double in pointer form), a 32-bit integer component (INT, an
// int64_t in pointer form) or a value of its own type.

LocalVector<VariantMemberAccessorInfo> variant_member_accessors[Variant::VARIANT_MAX];
LocalVector<StringName> variant_member_names[Variant::VARIANT_MAX];

namespace {

// The owner's payload inside a Variant (inline or in its pool block).
template <typename T>
_FORCE_INLINE_ T &owner_of(Variant *p_base) {
	return *VariantGetInternalPtr<T>::get_ptr(p_base);
}
template <typename T>
_FORCE_INLINE_ const T &owner_of(const Variant *p_base) {
	return *VariantGetInternalPtr<T>::get_ptr(p_base);
}

// The low 32 bits of an integer, read as signed.
_FORCE_INLINE_ int32_t low_int32(int64_t p_value) {
	return (int32_t)(uint32_t)(uint64_t)p_value;
}

template <typename Owner, typename Access>
struct MemberFloat {
	static constexpr Variant::Type member_type = Variant::FLOAT;

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		float value;
		switch (VariantInternal::get_type(p_value)) {
			case Variant::FLOAT:
				value = (float)*VariantInternal::get_float(p_value);
				break;
			case Variant::INT:
				// One rounding, straight from the 64-bit integer.
				value = (float)*VariantInternal::get_int(p_value);
				break;
			default:
				r_valid = false;
				return;
		}
		Access::set(owner_of<Owner>(p_base), value);
		r_valid = true;
	}
	static void get(const Variant *p_base, Variant *r_value) {
		VariantTypeChanger<double>::change(r_value);
		*VariantInternal::get_float(r_value) = (double)Access::get(owner_of<Owner>(p_base));
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		Access::set(owner_of<Owner>(p_base), (float)*VariantInternal::get_float(p_value));
	}
	static void validated_get(const Variant *p_base, Variant *r_value) {
		*VariantInternal::get_float(r_value) = (double)Access::get(owner_of<Owner>(p_base));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		Access::set(*static_cast<Owner *>(p_base), (float)*static_cast<const double *>(p_value));
	}
	static void ptr_get(const void *p_base, void *r_value) {
		*static_cast<double *>(r_value) = (double)Access::get(*static_cast<const Owner *>(p_base));
	}
};

template <typename Owner, typename Access>
struct MemberInt {
	static constexpr Variant::Type member_type = Variant::INT;

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		int32_t value;
		switch (VariantInternal::get_type(p_value)) {
			case Variant::INT:
				value = low_int32(*VariantInternal::get_int(p_value));
				break;
			case Variant::FLOAT:
				value = Math::to_int32_saturated(*VariantInternal::get_float(p_value));
				break;
			default:
				r_valid = false;
				return;
		}
		Access::set(owner_of<Owner>(p_base), value);
		r_valid = true;
	}
	static void get(const Variant *p_base, Variant *r_value) {
		VariantTypeChanger<int64_t>::change(r_value);
		*VariantInternal::get_int(r_value) = (int64_t)Access::get(owner_of<Owner>(p_base));
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		Access::set(owner_of<Owner>(p_base), low_int32(*VariantInternal::get_int(p_value)));
	}
	static void validated_get(const Variant *p_base, Variant *r_value) {
		*VariantInternal::get_int(r_value) = (int64_t)Access::get(owner_of<Owner>(p_base));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		Access::set(*static_cast<Owner *>(p_base), low_int32(*static_cast<const int64_t *>(p_value)));
	}
	static void ptr_get(const void *p_base, void *r_value) {
		*static_cast<int64_t *>(r_value) = (int64_t)Access::get(*static_cast<const Owner *>(p_base));
	}
};

// A member whose value is a type of its own (a vector, a Basis): only that
// exact type is accepted, and it is copied unchanged.
template <typename Owner, typename Member, typename Access>
struct MemberValue {
	static constexpr Variant::Type member_type = VariantGetInternalPtr<Member>::type;

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (VariantInternal::get_type(p_value) != member_type) {
			r_valid = false;
			return;
		}
		Access::set(owner_of<Owner>(p_base), owner_of<Member>(p_value));
		r_valid = true;
	}
	static void get(const Variant *p_base, Variant *r_value) {
		// A fresh destination gets its own storage (a new Basis block) first.
		VariantTypeChanger<Member>::change(r_value);
		owner_of<Member>(r_value) = Access::get(owner_of<Owner>(p_base));
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		Access::set(owner_of<Owner>(p_base), owner_of<Member>(p_value));
	}
	static void validated_get(const Variant *p_base, Variant *r_value) {
		owner_of<Member>(r_value) = Access::get(owner_of<Owner>(p_base));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		Access::set(*static_cast<Owner *>(p_base), *static_cast<const Member *>(p_value));
	}
	static void ptr_get(const void *p_base, void *r_value) {
		*static_cast<Member *>(r_value) = Access::get(*static_cast<const Owner *>(p_base));
	}
};

// Sums and differences of integer rectangles wrap like 32-bit machine integers.
_FORCE_INLINE_ Vector2i wrapping_add(const Vector2i &p_a, const Vector2i &p_b) {
	return Vector2i((int32_t)((uint32_t)p_a.x + (uint32_t)p_b.x), (int32_t)((uint32_t)p_a.y + (uint32_t)p_b.y));
}
_FORCE_INLINE_ Vector2i wrapping_sub(const Vector2i &p_a, const Vector2i &p_b) {
	return Vector2i((int32_t)((uint32_t)p_a.x - (uint32_t)p_b.x), (int32_t)((uint32_t)p_a.y - (uint32_t)p_b.y));
}

// An 8-bit colour channel: scaled by 255, rounded half away from zero, clamped
// to [0, 255] (NaN gives 0).
_FORCE_INLINE_ int32_t channel_to_8bit(float p_channel) {
	const float scaled = ::roundf(p_channel * 255.0f);
	if (!(scaled > 0.0f)) {
		return 0;
	}
	return scaled > 255.0f ? 255 : (int32_t)scaled;
}
_FORCE_INLINE_ float channel_from_8bit(int32_t p_value) {
	if (p_value < 0) {
		p_value = 0;
	}
	if (p_value > 255) {
		p_value = 255;
	}
	return (float)p_value / 255.0f;
}

} // namespace

#define SETGET_ACCESS(m_owner, m_member, m_value, m_get, m_set)                   \
	struct VariantSetGet_##m_owner##_##m_member##_Access {                        \
		static m_value get(const m_owner &o) { return m_get; }                    \
		static void set(m_owner &o, const m_value &v) { m_set; }                  \
	};

#define SETGET_FLOAT(m_owner, m_member, m_get, m_set)                          \
	SETGET_ACCESS(m_owner, m_member, float, m_get, m_set)                      \
	using VariantSetGet_##m_owner##_##m_member = MemberFloat<m_owner, VariantSetGet_##m_owner##_##m_member##_Access>;

#define SETGET_INT(m_owner, m_member, m_get, m_set)                            \
	SETGET_ACCESS(m_owner, m_member, int32_t, m_get, m_set)                    \
	using VariantSetGet_##m_owner##_##m_member = MemberInt<m_owner, VariantSetGet_##m_owner##_##m_member##_Access>;

#define SETGET_VALUE(m_owner, m_member, m_type, m_get, m_set)                  \
	SETGET_ACCESS(m_owner, m_member, m_type, m_get, m_set)                     \
	using VariantSetGet_##m_owner##_##m_member = MemberValue<m_owner, m_type, VariantSetGet_##m_owner##_##m_member##_Access>;

#define SETGET_FLOAT_FIELD(m_owner, m_member) SETGET_FLOAT(m_owner, m_member, o.m_member, o.m_member = v)
#define SETGET_INT_FIELD(m_owner, m_member) SETGET_INT(m_owner, m_member, o.m_member, o.m_member = v)

SETGET_FLOAT_FIELD(Vector2, x)
SETGET_FLOAT_FIELD(Vector2, y)
SETGET_INT_FIELD(Vector2i, x)
SETGET_INT_FIELD(Vector2i, y)
SETGET_FLOAT_FIELD(Vector3, x)
SETGET_FLOAT_FIELD(Vector3, y)
SETGET_FLOAT_FIELD(Vector3, z)
SETGET_INT_FIELD(Vector3i, x)
SETGET_INT_FIELD(Vector3i, y)
SETGET_INT_FIELD(Vector3i, z)
SETGET_FLOAT_FIELD(Vector4, x)
SETGET_FLOAT_FIELD(Vector4, y)
SETGET_FLOAT_FIELD(Vector4, z)
SETGET_FLOAT_FIELD(Vector4, w)
SETGET_INT_FIELD(Vector4i, x)
SETGET_INT_FIELD(Vector4i, y)
SETGET_INT_FIELD(Vector4i, z)
SETGET_INT_FIELD(Vector4i, w)

SETGET_VALUE(Rect2, position, Vector2, o.position, o.position = v)
SETGET_VALUE(Rect2, size, Vector2, o.size, o.size = v)
SETGET_VALUE(Rect2, end, Vector2, o.position + o.size, o.size = v - o.position)
SETGET_VALUE(Rect2i, position, Vector2i, o.position, o.position = v)
SETGET_VALUE(Rect2i, size, Vector2i, o.size, o.size = v)
SETGET_VALUE(Rect2i, end, Vector2i, wrapping_add(o.position, o.size), o.size = wrapping_sub(v, o.position))
SETGET_VALUE(AABB, position, Vector3, o.position, o.position = v)
SETGET_VALUE(AABB, size, Vector3, o.size, o.size = v)
SETGET_VALUE(AABB, end, Vector3, o.position + o.size, o.size = v - o.position)

SETGET_VALUE(Transform2D, x, Vector2, o.columns[0], o.columns[0] = v)
SETGET_VALUE(Transform2D, y, Vector2, o.columns[1], o.columns[1] = v)
SETGET_VALUE(Transform2D, origin, Vector2, o.columns[2], o.columns[2] = v)

SETGET_FLOAT(Plane, x, o.normal.x, o.normal.x = v)
SETGET_FLOAT(Plane, y, o.normal.y, o.normal.y = v)
SETGET_FLOAT(Plane, z, o.normal.z, o.normal.z = v)
SETGET_FLOAT_FIELD(Plane, d)
SETGET_VALUE(Plane, normal, Vector3, o.normal, o.normal = v)

SETGET_FLOAT_FIELD(Quaternion, x)
SETGET_FLOAT_FIELD(Quaternion, y)
SETGET_FLOAT_FIELD(Quaternion, z)
SETGET_FLOAT_FIELD(Quaternion, w)

// The basis is stored as rows; its members are the columns.
SETGET_VALUE(Basis, x, Vector3, o.get_column(0), o.set_column(0, v))
SETGET_VALUE(Basis, y, Vector3, o.get_column(1), o.set_column(1, v))
SETGET_VALUE(Basis, z, Vector3, o.get_column(2), o.set_column(2, v))

SETGET_VALUE(Transform3D, basis, Basis, o.basis, o.basis = v)
SETGET_VALUE(Transform3D, origin, Vector3, o.origin, o.origin = v)

SETGET_VALUE(Projection, x, Vector4, o.columns[0], o.columns[0] = v)
SETGET_VALUE(Projection, y, Vector4, o.columns[1], o.columns[1] = v)
SETGET_VALUE(Projection, z, Vector4, o.columns[2], o.columns[2] = v)
SETGET_VALUE(Projection, w, Vector4, o.columns[3], o.columns[3] = v)

SETGET_FLOAT_FIELD(Color, r)
SETGET_FLOAT_FIELD(Color, g)
SETGET_FLOAT_FIELD(Color, b)
SETGET_FLOAT_FIELD(Color, a)
SETGET_INT(Color, r8, channel_to_8bit(o.r), o.r = channel_from_8bit(v))
SETGET_INT(Color, g8, channel_to_8bit(o.g), o.g = channel_from_8bit(v))
SETGET_INT(Color, b8, channel_to_8bit(o.b), o.b = channel_from_8bit(v))
SETGET_INT(Color, a8, channel_to_8bit(o.a), o.a = channel_from_8bit(v))
// The other coordinates are read from the colour before it is rewritten; alpha stays.
SETGET_FLOAT(Color, h, o.get_h(), o.set_hsv(v, o.get_s(), o.get_v(), o.a))
SETGET_FLOAT(Color, s, o.get_s(), o.set_hsv(o.get_h(), v, o.get_v(), o.a))
SETGET_FLOAT(Color, v, o.get_v(), o.set_hsv(o.get_h(), o.get_s(), v, o.a))
SETGET_FLOAT(Color, ok_hsl_h, o.get_ok_hsl_h(), o.set_ok_hsl(v, o.get_ok_hsl_s(), o.get_ok_hsl_l(), o.a))
SETGET_FLOAT(Color, ok_hsl_s, o.get_ok_hsl_s(), o.set_ok_hsl(o.get_ok_hsl_h(), v, o.get_ok_hsl_l(), o.a))
SETGET_FLOAT(Color, ok_hsl_l, o.get_ok_hsl_l(), o.set_ok_hsl(o.get_ok_hsl_h(), o.get_ok_hsl_s(), v, o.a))

#undef SETGET_INT_FIELD
#undef SETGET_FLOAT_FIELD
#undef SETGET_VALUE
#undef SETGET_INT
#undef SETGET_FLOAT
#undef SETGET_ACCESS

template <typename Family>
static void register_member(Variant::Type p_type, const char *p_name) {
	VariantMemberAccessorInfo info;
	info.setter = Family::set;
	info.getter = Family::get;
	info.validated_setter = Family::validated_set;
	info.validated_getter = Family::validated_get;
	info.ptr_setter = Family::ptr_set;
	info.ptr_getter = Family::ptr_get;
	info.member_type = Family::member_type;
	variant_member_accessors[p_type].push_back(info);
	variant_member_names[p_type].push_back(StringName(p_name));
}

#define REGISTER_MEMBER(m_type, m_owner, m_member) \
	register_member<VariantSetGet_##m_owner##_##m_member>(Variant::m_type, #m_member)

void register_named_setters_getters() {
	REGISTER_MEMBER(VECTOR2, Vector2, x);
	REGISTER_MEMBER(VECTOR2, Vector2, y);

	REGISTER_MEMBER(VECTOR2I, Vector2i, x);
	REGISTER_MEMBER(VECTOR2I, Vector2i, y);

	REGISTER_MEMBER(VECTOR3, Vector3, x);
	REGISTER_MEMBER(VECTOR3, Vector3, y);
	REGISTER_MEMBER(VECTOR3, Vector3, z);

	REGISTER_MEMBER(VECTOR3I, Vector3i, x);
	REGISTER_MEMBER(VECTOR3I, Vector3i, y);
	REGISTER_MEMBER(VECTOR3I, Vector3i, z);

	REGISTER_MEMBER(VECTOR4, Vector4, x);
	REGISTER_MEMBER(VECTOR4, Vector4, y);
	REGISTER_MEMBER(VECTOR4, Vector4, z);
	REGISTER_MEMBER(VECTOR4, Vector4, w);

	REGISTER_MEMBER(VECTOR4I, Vector4i, x);
	REGISTER_MEMBER(VECTOR4I, Vector4i, y);
	REGISTER_MEMBER(VECTOR4I, Vector4i, z);
	REGISTER_MEMBER(VECTOR4I, Vector4i, w);

	REGISTER_MEMBER(RECT2, Rect2, position);
	REGISTER_MEMBER(RECT2, Rect2, size);
	REGISTER_MEMBER(RECT2, Rect2, end);

	REGISTER_MEMBER(RECT2I, Rect2i, position);
	REGISTER_MEMBER(RECT2I, Rect2i, size);
	REGISTER_MEMBER(RECT2I, Rect2i, end);

	REGISTER_MEMBER(AABB, AABB, position);
	REGISTER_MEMBER(AABB, AABB, size);
	REGISTER_MEMBER(AABB, AABB, end);

	REGISTER_MEMBER(TRANSFORM2D, Transform2D, x);
	REGISTER_MEMBER(TRANSFORM2D, Transform2D, y);
	REGISTER_MEMBER(TRANSFORM2D, Transform2D, origin);

	REGISTER_MEMBER(PLANE, Plane, x);
	REGISTER_MEMBER(PLANE, Plane, y);
	REGISTER_MEMBER(PLANE, Plane, z);
	REGISTER_MEMBER(PLANE, Plane, d);
	REGISTER_MEMBER(PLANE, Plane, normal);

	REGISTER_MEMBER(QUATERNION, Quaternion, x);
	REGISTER_MEMBER(QUATERNION, Quaternion, y);
	REGISTER_MEMBER(QUATERNION, Quaternion, z);
	REGISTER_MEMBER(QUATERNION, Quaternion, w);

	REGISTER_MEMBER(BASIS, Basis, x);
	REGISTER_MEMBER(BASIS, Basis, y);
	REGISTER_MEMBER(BASIS, Basis, z);

	REGISTER_MEMBER(TRANSFORM3D, Transform3D, basis);
	REGISTER_MEMBER(TRANSFORM3D, Transform3D, origin);

	REGISTER_MEMBER(PROJECTION, Projection, x);
	REGISTER_MEMBER(PROJECTION, Projection, y);
	REGISTER_MEMBER(PROJECTION, Projection, z);
	REGISTER_MEMBER(PROJECTION, Projection, w);

	REGISTER_MEMBER(COLOR, Color, r);
	REGISTER_MEMBER(COLOR, Color, g);
	REGISTER_MEMBER(COLOR, Color, b);
	REGISTER_MEMBER(COLOR, Color, a);
	REGISTER_MEMBER(COLOR, Color, r8);
	REGISTER_MEMBER(COLOR, Color, g8);
	REGISTER_MEMBER(COLOR, Color, b8);
	REGISTER_MEMBER(COLOR, Color, a8);
	REGISTER_MEMBER(COLOR, Color, h);
	REGISTER_MEMBER(COLOR, Color, s);
	REGISTER_MEMBER(COLOR, Color, v);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_h);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_s);
	REGISTER_MEMBER(COLOR, Color, ok_hsl_l);
}

#undef REGISTER_MEMBER

void register_variant_setters_getters() {
	register_named_setters_getters();
	register_indexed_setters_getters();
	register_keyed_setters_getters();
}

void unregister_variant_setters_getters() {
	for (int i = 0; i < (int)Variant::VARIANT_MAX; i++) {
		variant_member_accessors[i].clear();
		// Names are released only while the interned-name table still exists;
		// StringName's destructor checks that itself.
		variant_member_names[i].clear();
	}
}

int variant_find_member(Variant::Type p_type, const StringName &p_name) {
	const LocalVector<StringName> &names = variant_member_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		// Interned names: equal text is the same entry.
		if (names[i] == p_name) {
			return (int)i;
		}
	}
	return -1;
}

// The accessor record of a member, or null when the type has no such member.
static const VariantMemberAccessorInfo *find_member_accessor(Variant::Type p_type, const StringName &p_name) {
	const int index = variant_find_member(p_type, p_name);
	if (index < 0) {
		return nullptr;
	}
	CRASH_BAD_INDEX(index, (int)variant_member_accessors[p_type].size());
	return &variant_member_accessors[p_type][index];
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return variant_find_member(p_type, p_member) >= 0;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const VariantMemberAccessorInfo *info = find_member_accessor(p_type, p_member);
	return info ? info->member_type : Variant::NIL;
}

Variant::MemberValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessorInfo *info = find_member_accessor(p_type, p_member);
	return info ? info->validated_setter : nullptr;
}

Variant::MemberValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessorInfo *info = find_member_accessor(p_type, p_member);
	return info ? info->validated_getter : nullptr;
}

Variant::MemberPtrSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessorInfo *info = find_member_accessor(p_type, p_member);
	return info ? info->ptr_setter : nullptr;
}

Variant::MemberPtrGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessorInfo *info = find_member_accessor(p_type, p_member);
	return info ? info->ptr_getter : nullptr;
}

/* Access by name */

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!variant_member_names[type].is_empty()) {
		// A type with members takes nothing else by name.
		const VariantMemberAccessorInfo *info = find_member_accessor(type, p_member);
		if (info) {
			info->setter(this, &p_value, r_valid);
		} else {
			r_valid = false;
		}
		return;
	}
	switch (type) {
		case DICTIONARY:
			r_valid = VariantInternal::get_dictionary(this)->set(Variant(p_member), p_value);
			return;
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return;
			}
			obj->set(p_member, p_value, &r_valid);
			return;
		}
		default:
			r_valid = false;
			return;
	}
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	const VariantMemberAccessorInfo *info = find_member_accessor(type, p_member);
	if (info) {
		Variant ret;
		info->getter(this, &ret);
		r_valid = true;
		return ret;
	}
	switch (type) {
		case DICTIONARY: {
			// No method look-up for dictionaries: a missing key is a failed read.
			const Variant *value = VariantInternal::get_dictionary(this)->getptr(Variant(p_member));
			if (value) {
				r_valid = true;
				return *value;
			}
			r_valid = false;
			return Variant();
		}
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return "Instance base is null.";
			}
			return obj->get(p_member, &r_valid);
		}
		default:
			break;
	}
	// A built-in method read by name is a callable bound to a copy of this value.
	if (Variant::has_builtin_method(type, p_member)) {
		r_valid = true;
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return Variant();
}
