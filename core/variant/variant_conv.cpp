// Conversions out of a value: scalars, strings, math types, objects, arrays and
// packed arrays. A conversion never fails and never reports: a source it does
// not accept gives the target's neutral value.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/io/json.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/triangle_face.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable_object_seam.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

/* The conversion tables. */

static bool _type_in(Variant::Type p_type, std::initializer_list<Variant::Type> p_list) {
	for (Variant::Type t : p_list) {
		if (t == p_type) {
			return true;
		}
	}
	return false;
}

static _FORCE_INLINE_ bool _is_packed_array_type(Variant::Type p_type) {
	return p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
}

// The lists that both tables share; the rows of the scalar and string targets differ.
static bool _can_convert_common(Variant::Type p_from, Variant::Type p_to) {
	switch (p_to) {
		case Variant::VECTOR2:
			return p_from == Variant::VECTOR2I;
		case Variant::VECTOR2I:
			return p_from == Variant::VECTOR2;
		case Variant::RECT2:
			return p_from == Variant::RECT2I;
		case Variant::RECT2I:
			return p_from == Variant::RECT2;
		case Variant::VECTOR3:
			return p_from == Variant::VECTOR3I;
		case Variant::VECTOR3I:
			return p_from == Variant::VECTOR3;
		case Variant::TRANSFORM2D:
			return p_from == Variant::TRANSFORM3D;
		case Variant::VECTOR4:
			return p_from == Variant::VECTOR4I;
		case Variant::VECTOR4I:
			return p_from == Variant::VECTOR4;
		case Variant::QUATERNION:
			return p_from == Variant::BASIS;
		case Variant::BASIS:
			return p_from == Variant::QUATERNION;
		case Variant::TRANSFORM3D:
			return _type_in(p_from, { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION });
		case Variant::PROJECTION:
			return p_from == Variant::TRANSFORM3D;
		case Variant::COLOR:
			return p_from == Variant::STRING || p_from == Variant::INT;
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return p_from == Variant::STRING;
		case Variant::RID:
			return p_from == Variant::OBJECT;
		case Variant::ARRAY:
			return _is_packed_array_type(p_from);
		ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
			return p_from == Variant::ARRAY;
		default:
			// PLANE, AABB, OBJECT, CALLABLE, SIGNAL and DICTIONARY accept nothing else.
			return false;
	}
}

static _FORCE_INLINE_ int _common_rules(Variant::Type p_from, Variant::Type p_to) {
	if (p_from == p_to) {
		return 1;
	}
	if (p_to == Variant::NIL) {
		return 1;
	}
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT ? 1 : 0;
	}
	if (p_to < Variant::BOOL || p_to >= Variant::VARIANT_MAX) {
		return 0;
	}
	return -1; // Decided by the target's list.
}

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	const int rule = _common_rules(p_type_from, p_type_to);
	if (rule >= 0) {
		return rule == 1;
	}
	switch (p_type_to) {
		case BOOL:
			return _type_in(p_type_from, { INT, FLOAT, STRING });
		case INT:
			return _type_in(p_type_from, { BOOL, FLOAT, STRING });
		case FLOAT:
			return _type_in(p_type_from, { BOOL, INT, STRING });
		case STRING:
			// Every type but NIL (settled above) and OBJECT.
			return p_type_from != OBJECT && p_type_from >= NIL && p_type_from < VARIANT_MAX;
		default:
			return _can_convert_common(p_type_from, p_type_to);
	}
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	const int rule = _common_rules(p_type_from, p_type_to);
	if (rule >= 0) {
		return rule == 1;
	}
	switch (p_type_to) {
		case BOOL:
			return _type_in(p_type_from, { INT, FLOAT });
		case INT:
			return _type_in(p_type_from, { BOOL, FLOAT });
		case FLOAT:
			return _type_in(p_type_from, { BOOL, INT });
		case STRING:
			return _type_in(p_type_from, { STRING_NAME, NODE_PATH });
		default:
			return _can_convert_common(p_type_from, p_type_to);
	}
}

/* Integers. */

// Float to unsigned integer: truncated toward zero; negative and NaN give 0; saturating.
static _FORCE_INLINE_ uint64_t _float_to_uint64(double p_value) {
	if (!(p_value > 0.0)) {
		return 0;
	}
	if (p_value >= 18446744073709551616.0) {
		return UINT64_MAX;
	}
	return (uint64_t)p_value;
}

static _FORCE_INLINE_ uint32_t _float_to_uint32(double p_value) {
	if (!(p_value > 0.0)) {
		return 0;
	}
	if (p_value >= 4294967296.0) {
		return UINT32_MAX;
	}
	return (uint32_t)p_value;
}

// The 64 bits that the four integer sources give (the wider rules read these).
static _FORCE_INLINE_ int64_t _to_int64(Variant::Type p_type, const void *p_payload) {
	switch (p_type) {
		case Variant::BOOL:
			return *(const bool *)p_payload ? 1 : 0;
		case Variant::INT:
			return *(const int64_t *)p_payload;
		case Variant::FLOAT:
			return Math::to_int64_saturated(*(const double *)p_payload);
		case Variant::STRING:
			return ((const String *)p_payload)->to_int();
		default:
			return 0;
	}
}

// The 32-bit signed rule: what the narrower targets keep the low bits of.
static _FORCE_INLINE_ int32_t _to_int32(Variant::Type p_type, const void *p_payload) {
	switch (p_type) {
		case Variant::BOOL:
			return *(const bool *)p_payload ? 1 : 0;
		case Variant::INT:
			return (int32_t)(uint32_t)(uint64_t)(*(const int64_t *)p_payload);
		case Variant::FLOAT:
			return Math::to_int32_saturated(*(const double *)p_payload);
		case Variant::STRING:
			return (int32_t)(uint32_t)(uint64_t)((const String *)p_payload)->to_int();
		default:
			return 0;
	}
}

Variant::operator bool() const {
	return booleanize();
}

int64_t Variant::_to_int64_slow() const {
	return _to_int64(type, _data._mem);
}

int32_t Variant::_to_int32_slow() const {
	return _to_int32(type, _data._mem);
}

Variant::operator short() const {
	return (short)(uint16_t)(uint32_t)_to_int32(type, _data._mem);
}

Variant::operator signed char() const {
	return (signed char)(uint8_t)(uint32_t)_to_int32(type, _data._mem);
}

Variant::operator unsigned short() const {
	return (unsigned short)(uint32_t)_to_int32(type, _data._mem);
}

Variant::operator unsigned char() const {
	return (unsigned char)(uint32_t)_to_int32(type, _data._mem);
}

Variant::operator unsigned long long() const {
	if (type == FLOAT) {
		return _float_to_uint64(_data._float);
	}
	return (uint64_t)_to_int64(type, _data._mem);
}

Variant::operator unsigned long() const {
	return (unsigned long)operator unsigned long long();
}

Variant::operator unsigned int() const {
	if (type == FLOAT) {
		return _float_to_uint32(_data._float);
	}
	return (uint32_t)(uint64_t)_to_int64(type, _data._mem);
}

Variant::operator char32_t() const {
	return (char32_t) operator unsigned int();
}

/* Floats. */

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			return (float)_data._int;
		case FLOAT:
			return (float)_data._float;
		case STRING:
			return (float)VariantInternal::get_string(this)->to_float();
		default:
			return 0.0f;
	}
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return (double)_data._int;
		case FLOAT:
			return _data._float;
		case STRING:
			return VariantInternal::get_string(this)->to_float();
		default:
			return 0.0;
	}
}

/* Objects and resource ids. */

Variant::operator ObjectID() const {
	if (type == OBJECT) {
		return VariantInternal::get_object_id(this);
	}
	if (type == INT) {
		return ObjectID((uint64_t)_data._int);
	}
	return ObjectID();
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return VariantInternal::get_object(this);
	}
	return nullptr;
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type != OBJECT) {
		r_previously_freed = false;
		return nullptr;
	}
	const ObjectID id = VariantInternal::get_object_id(this);
	Object *instance = ObjectDB::get_instance(id);
	r_previously_freed = instance == nullptr && id.is_valid();
	return instance;
}

Variant::operator ::RID() const {
	if (type == RID) {
		return *VariantInternal::get_rid(this);
	}
	if (type != OBJECT || VariantInternal::get_object(this) == nullptr) {
		return ::RID();
	}
	Object *object = get_validated_object();
	if (object == nullptr) {
		return ::RID();
	}
	static const StringName get_rid_name("get_rid", true);
	Callable::CallError ce;
	const Variant ret = object->callp(get_rid_name, nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == RID) {
		return *VariantInternal::get_rid(&ret);
	}
	// The object has no "get_rid" method, or it gives something else.
	return ::RID();
}

/* Text. */

Variant::operator String() const {
	return stringify(0);
}

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return *VariantInternal::get_string_name(this);
	}
	if (type == STRING) {
		return StringName(*VariantInternal::get_string(this));
	}
	return StringName();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return *VariantInternal::get_node_path(this);
	}
	if (type == STRING) {
		return NodePath(*VariantInternal::get_string(this));
	}
	return NodePath();
}

/* Vectors. */

// Integer components become the nearest 32-bit floats; float components are
// truncated toward zero, saturating at the 32-bit range (NaN gives 0).
static _FORCE_INLINE_ float _itof(int32_t p_value) {
	return (float)p_value;
}
static _FORCE_INLINE_ int32_t _ftoi(float p_value) {
	return Math::to_int32_saturated(p_value);
}

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return *VariantInternal::get_vector2(this);
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector2(_itof(v.x), _itof(v.y));
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector2(_itof(v.x), _itof(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector2(_itof(v.x), _itof(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector2i(_ftoi(v.x), _ftoi(v.y));
		}
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this);
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector2i(_ftoi(v.x), _ftoi(v.y));
		}
		case VECTOR3I: {
			// Through 32-bit floats and back.
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector2i(_ftoi(_itof(v.x)), _ftoi(_itof(v.y)));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector2i(_ftoi(v.x), _ftoi(v.y));
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector2i(_ftoi(_itof(v.x)), _ftoi(_itof(v.y)));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3(v.x, v.y, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3(_itof(v.x), _itof(v.y), 0.0f);
		}
		case VECTOR3:
			return *VariantInternal::get_vector3(this);
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector3(_itof(v.x), _itof(v.y), _itof(v.z));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3(_itof(v.x), _itof(v.y), _itof(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3i(_ftoi(v.x), _ftoi(v.y), 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector3i(_ftoi(v.x), _ftoi(v.y), _ftoi(v.z));
		}
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this);
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3i(_ftoi(v.x), _ftoi(v.y), _ftoi(v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4(v.x, v.y, 0.0f, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4(_itof(v.x), _itof(v.y), 0.0f, 0.0f);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4(v.x, v.y, v.z, 0.0f);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4(_itof(v.x), _itof(v.y), _itof(v.z), 0.0f);
		}
		case VECTOR4:
			return *VariantInternal::get_vector4(this);
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector4(_itof(v.x), _itof(v.y), _itof(v.z), _itof(v.w));
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4i(_ftoi(v.x), _ftoi(v.y), 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4i(_ftoi(v.x), _ftoi(v.y), _ftoi(v.z), 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector4i(_ftoi(v.x), _ftoi(v.y), _ftoi(v.z), _ftoi(v.w));
		}
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this);
		default:
			return Vector4i();
	}
}

/* Other math types. */

Variant::operator Rect2() const {
	if (type == RECT2) {
		return *VariantInternal::get_rect2(this);
	}
	if (type == RECT2I) {
		const Rect2i &r = *VariantInternal::get_rect2i(this);
		return Rect2(_itof(r.position.x), _itof(r.position.y), _itof(r.size.x), _itof(r.size.y));
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	if (type == RECT2I) {
		return *VariantInternal::get_rect2i(this);
	}
	if (type == RECT2) {
		const Rect2 &r = *VariantInternal::get_rect2(this);
		return Rect2i(_ftoi(r.position.x), _ftoi(r.position.y), _ftoi(r.size.x), _ftoi(r.size.y));
	}
	return Rect2i();
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return *VariantInternal::get_plane(this);
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *VariantInternal::get_aabb(this);
	}
	return ::AABB();
}

// The basis of a quaternion: an identity basis set from it.
static _FORCE_INLINE_ Basis _basis_from_quaternion(const Quaternion &p_quaternion) {
	Basis basis;
	basis.set_quaternion(p_quaternion);
	return basis;
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *VariantInternal::get_quaternion(this);
		case BASIS:
			return VariantInternal::get_basis(this)->get_quaternion();
		case TRANSFORM3D:
			return VariantInternal::get_transform(this)->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
		case BASIS:
			return *VariantInternal::get_basis(this);
		case TRANSFORM3D:
			return VariantInternal::get_transform(this)->basis;
		case QUATERNION:
			return _basis_from_quaternion(*VariantInternal::get_quaternion(this));
		default:
			return Basis();
	}
}

Variant::operator Transform2D() const {
	if (type == TRANSFORM2D) {
		return *VariantInternal::get_transform2d(this);
	}
	if (type == TRANSFORM3D) {
		const Transform3D &t = *VariantInternal::get_transform(this);
		Transform2D m;
		m.columns[0] = Vector2(t.basis.rows[0][0], t.basis.rows[1][0]);
		m.columns[1] = Vector2(t.basis.rows[0][1], t.basis.rows[1][1]);
		m.columns[2] = Vector2(t.origin.x, t.origin.y);
		return m;
	}
	return Transform2D();
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *VariantInternal::get_transform(this);
		case BASIS:
			return Transform3D(*VariantInternal::get_basis(this), Vector3());
		case QUATERNION:
			return Transform3D(_basis_from_quaternion(*VariantInternal::get_quaternion(this)), Vector3());
		case TRANSFORM2D: {
			const Transform2D &t = *VariantInternal::get_transform2d(this);
			Transform3D m;
			m.basis.rows[0][0] = t.columns[0].x;
			m.basis.rows[1][0] = t.columns[0].y;
			m.basis.rows[0][1] = t.columns[1].x;
			m.basis.rows[1][1] = t.columns[1].y;
			m.origin = Vector3(t.columns[2].x, t.columns[2].y, 0.0f);
			return m;
		}
		case PROJECTION:
			return Transform3D(*VariantInternal::get_projection(this));
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *VariantInternal::get_projection(this);
		case TRANSFORM3D:
			return Projection(*VariantInternal::get_transform(this));
		case BASIS:
		case QUATERNION:
		case TRANSFORM2D:
			return Projection(operator Transform3D());
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return *VariantInternal::get_color(this);
		case INT:
			return Color::hex((uint32_t)(uint64_t)_data._int);
		case STRING: {
			const String &text = *VariantInternal::get_string(this);
			// A code first: a name spelled as a valid code is read as the code.
			if (Color::html_is_valid(text)) {
				return Color::html(text);
			}
			return Color::named(text);
		}
		default:
			return Color(0, 0, 0, 1);
	}
}

/* Callables and signals. */

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return *VariantInternal::get_callable(this);
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return *VariantInternal::get_signal(this);
	}
	return Signal();
}

/* Arrays and packed arrays. */

// The destination element from a wrapped value (the conversion of the element type).
template <typename D>
static _FORCE_INLINE_ D _element_from(const Variant &p_value) {
	return p_value.operator D();
}

// A new container of the source's length, each element converted.
template <typename D, typename S>
static D _convert_elements(const S &p_source) {
	D result;
	const int64_t size = p_source.size();
	if (size == 0) {
		return result;
	}
	if constexpr (std::is_same_v<D, Array>) {
		result.resize((int)size);
		for (int64_t i = 0; i < size; i++) {
			result.set((int)i, variant_from_element(p_source[i]));
		}
	} else {
		typedef std::remove_cvref_t<decltype(result[0])> Element;
		result.resize(size);
		Element *w = result.ptrw();
		for (int64_t i = 0; i < size; i++) {
			w[i] = _element_from<Element>(variant_from_element(p_source[i]));
		}
	}
	return result;
}

// Dispatches on the source's type; sources that are no arrays give an empty D.
template <typename D>
static D _array_from_variant(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return _convert_elements<D>(Array(*VariantInternal::get_array(&p_variant)));
		case Variant::PACKED_BYTE_ARRAY:
			return _convert_elements<D>(PackedByteArray(*VariantInternal::get_byte_array(&p_variant)));
		case Variant::PACKED_INT32_ARRAY:
			return _convert_elements<D>(PackedInt32Array(*VariantInternal::get_int32_array(&p_variant)));
		case Variant::PACKED_INT64_ARRAY:
			return _convert_elements<D>(PackedInt64Array(*VariantInternal::get_int64_array(&p_variant)));
		case Variant::PACKED_FLOAT32_ARRAY:
			return _convert_elements<D>(PackedFloat32Array(*VariantInternal::get_float32_array(&p_variant)));
		case Variant::PACKED_FLOAT64_ARRAY:
			return _convert_elements<D>(PackedFloat64Array(*VariantInternal::get_float64_array(&p_variant)));
		case Variant::PACKED_STRING_ARRAY:
			return _convert_elements<D>(PackedStringArray(*VariantInternal::get_string_array(&p_variant)));
		case Variant::PACKED_VECTOR2_ARRAY:
			return _convert_elements<D>(PackedVector2Array(*VariantInternal::get_vector2_array(&p_variant)));
		case Variant::PACKED_VECTOR3_ARRAY:
			return _convert_elements<D>(PackedVector3Array(*VariantInternal::get_vector3_array(&p_variant)));
		case Variant::PACKED_COLOR_ARRAY:
			return _convert_elements<D>(PackedColorArray(*VariantInternal::get_color_array(&p_variant)));
		case Variant::PACKED_VECTOR4_ARRAY:
			return _convert_elements<D>(PackedVector4Array(*VariantInternal::get_vector4_array(&p_variant)));
		default:
			return D();
	}
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return *VariantInternal::get_dictionary(this);
	}
	return Dictionary();
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return *VariantInternal::get_array(this);
	}
	return _array_from_variant<Array>(*this);
}

// A value of the packed type shares its buffer; any other converts element by element.
#define VARIANT_PACKED_CONVERSION(m_packed, m_type, m_getter)     \
	Variant::operator m_packed() const {                          \
		if (type == m_type) {                                     \
			return *VariantInternal::m_getter(this);              \
		}                                                         \
		return _array_from_variant<m_packed>(*this);              \
	}

VARIANT_PACKED_CONVERSION(PackedByteArray, PACKED_BYTE_ARRAY, get_byte_array)
VARIANT_PACKED_CONVERSION(PackedInt32Array, PACKED_INT32_ARRAY, get_int32_array)
VARIANT_PACKED_CONVERSION(PackedInt64Array, PACKED_INT64_ARRAY, get_int64_array)
VARIANT_PACKED_CONVERSION(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_float32_array)
VARIANT_PACKED_CONVERSION(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_float64_array)
VARIANT_PACKED_CONVERSION(PackedStringArray, PACKED_STRING_ARRAY, get_string_array)
VARIANT_PACKED_CONVERSION(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_vector2_array)
VARIANT_PACKED_CONVERSION(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_vector3_array)
VARIANT_PACKED_CONVERSION(PackedColorArray, PACKED_COLOR_ARRAY, get_color_array)
VARIANT_PACKED_CONVERSION(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_vector4_array)

#undef VARIANT_PACKED_CONVERSION

Variant::operator Vector<::RID>() const {
	const Array array = operator Array();
	Vector<::RID> rids;
	const int size = array.size();
	rids.resize(size);
	for (int i = 0; i < size; i++) {
		rids.set(i, array[i].operator ::RID());
	}
	return rids;
}

Variant::operator Vector<Plane>() const {
	const Array array = operator Array();
	Vector<Plane> planes;
	const int size = array.size();
	if (size == 0) {
		return planes;
	}
	planes.resize(size);
	Plane *w = planes.ptrw();
	for (int i = 0; i < size; i++) {
		const Variant &element = array[i];
		w[i] = element.get_type() == PLANE ? *VariantInternal::get_plane(&element) : Plane();
	}
	return planes;
}

Variant::operator Vector<Variant>() const {
	const Array array = operator Array();
	Vector<Variant> variants;
	const int size = array.size();
	if (size == 0) {
		return variants;
	}
	variants.resize(size);
	Variant *w = variants.ptrw();
	for (int i = 0; i < size; i++) {
		w[i] = array[i];
	}
	return variants;
}

// Groups of three vertices; a trailing incomplete group is dropped.
Variant::operator Vector<TriangleFace>() const {
	const PackedVector3Array vertices = operator PackedVector3Array();
	Vector<TriangleFace> faces;
	const int64_t face_count = vertices.size() / 3;
	if (face_count == 0) {
		return faces;
	}
	faces.resize(face_count);
	TriangleFace *w = faces.ptrw();
	const Vector3 *r = vertices.ptr();
	for (int64_t i = 0; i < face_count; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = r[i * 3 + j];
		}
	}
	return faces;
}

Variant::operator Vector<StringName>() const {
	const PackedStringArray strings = operator PackedStringArray();
	Vector<StringName> names;
	const int64_t size = strings.size();
	if (size == 0) {
		return names;
	}
	names.resize(size);
	StringName *w = names.ptrw();
	for (int64_t i = 0; i < size; i++) {
		w[i] = StringName(strings[i]);
	}
	return names;
}

Variant::operator IPAddress() const {
	if (type == PACKED_BYTE_ARRAY || type == PACKED_INT32_ARRAY || type == PACKED_INT64_ARRAY || type == PACKED_FLOAT32_ARRAY || type == PACKED_FLOAT64_ARRAY) {
		const PackedInt32Array numbers = operator PackedInt32Array();
		if (numbers.size() == 4) {
			return IPAddress((uint32_t)numbers[0], (uint32_t)numbers[1], (uint32_t)numbers[2], (uint32_t)numbers[3]);
		}
	}
	return IPAddress(stringify(0));
}

/* Value operations. */

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0.0;
			break;
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
			_data._words[0] = 0;
			_data._words[1] = 0;
			break;
		case QUATERNION:
			*VariantInternal::get_quaternion(this) = Quaternion();
			break;
		case COLOR:
			*VariantInternal::get_color(this) = Color(0, 0, 0, 1);
			break;
		default:
			// Released, then the type's default value built in its place.
			VariantInternal::initialize(this, type);
			break;
	}
}

String Variant::to_json_string() const {
	return JSON::stringify(*this, String(), true, false);
}
