// Values: storage, lifetime, construction from native values, predicates and
// the text form.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"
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
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_parser.h"

#include <cstddef>
#include <iterator>

// The payload pools exist before any value and outlive every value: they are
// built ahead of ordinary static objects and destroyed after them.
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small(Variant::Pools::PAGE_SIZE);
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium(Variant::Pools::PAGE_SIZE);
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large(Variant::Pools::PAGE_SIZE);


static_assert(offsetof(Variant::ObjData, id) == 0 && offsetof(Variant::ObjData, obj) == 8, "The object slot is the id, then the pointer.");
static_assert(sizeof(Transform2D) == 24 && sizeof(::AABB) == 24, "Transform2D and AABB fill a small block.");
static_assert(sizeof(Basis) == 36 && sizeof(Transform3D) == 48, "Basis and Transform3D fit a medium block.");
static_assert(sizeof(Projection) == 64, "Projection fills a large block.");
static_assert(sizeof(Rect2) == 16 && sizeof(Rect2i) == 16 && sizeof(Plane) == 16 && sizeof(Quaternion) == 16 && sizeof(Color) == 16, "Four-component math values live in the payload.");
static_assert(sizeof(Vector4) == 16 && sizeof(Vector4i) == 16 && sizeof(Vector3) == 12 && sizeof(Vector3i) == 12, "Vectors live in the payload.");

const bool Variant::needs_release[Variant::VARIANT_MAX] = {
	false, // NIL
	false, // BOOL
	false, // INT
	false, // FLOAT
	true, // STRING
	false, // VECTOR2
	false, // VECTOR2I
	false, // RECT2
	false, // RECT2I
	false, // VECTOR3
	false, // VECTOR3I
	true, // TRANSFORM2D
	false, // VECTOR4
	false, // VECTOR4I
	false, // PLANE
	false, // QUATERNION
	true, // AABB
	true, // BASIS
	true, // TRANSFORM3D
	true, // PROJECTION
	false, // COLOR
	true, // STRING_NAME
	true, // NODE_PATH
	false, // RID
	true, // OBJECT
	true, // CALLABLE
	true, // SIGNAL
	true, // DICTIONARY
	true, // ARRAY
	true, // PACKED_BYTE_ARRAY
	true, // PACKED_INT32_ARRAY
	true, // PACKED_INT64_ARRAY
	true, // PACKED_FLOAT32_ARRAY
	true, // PACKED_FLOAT64_ARRAY
	true, // PACKED_STRING_ARRAY
	true, // PACKED_VECTOR2_ARRAY
	true, // PACKED_VECTOR3_ARRAY
	true, // PACKED_COLOR_ARRAY
	true, // PACKED_VECTOR4_ARRAY
};

/* Type names. */

// The type names, in type-number order.
static const char *const _type_names[] = {
	"Nil", // NIL
	"bool", // BOOL
	"int", // INT
	"float", // FLOAT
	"String", // STRING
	"Vector2", // VECTOR2
	"Vector2i", // VECTOR2I
	"Rect2", // RECT2
	"Rect2i", // RECT2I
	"Vector3", // VECTOR3
	"Vector3i", // VECTOR3I
	"Transform2D", // TRANSFORM2D
	"Vector4", // VECTOR4
	"Vector4i", // VECTOR4I
	"Plane", // PLANE
	"Quaternion", // QUATERNION
	"AABB", // AABB
	"Basis", // BASIS
	"Transform3D", // TRANSFORM3D
	"Projection", // PROJECTION
	"Color", // COLOR
	"StringName", // STRING_NAME
	"NodePath", // NODE_PATH
	"RID", // RID
	"Object", // OBJECT
	"Callable", // CALLABLE
	"Signal", // SIGNAL
	"Dictionary", // DICTIONARY
	"Array", // ARRAY
	"PackedByteArray", // PACKED_BYTE_ARRAY
	"PackedInt32Array", // PACKED_INT32_ARRAY
	"PackedInt64Array", // PACKED_INT64_ARRAY
	"PackedFloat32Array", // PACKED_FLOAT32_ARRAY
	"PackedFloat64Array", // PACKED_FLOAT64_ARRAY
	"PackedStringArray", // PACKED_STRING_ARRAY
	"PackedVector2Array", // PACKED_VECTOR2_ARRAY
	"PackedVector3Array", // PACKED_VECTOR3_ARRAY
	"PackedColorArray", // PACKED_COLOR_ARRAY
	"PackedVector4Array", // PACKED_VECTOR4_ARRAY
};
static_assert(std::size(_type_names) == Variant::VARIANT_MAX);

String Variant::get_type_name(Variant::Type p_type) {
	if ((uint32_t)p_type >= (uint32_t)VARIANT_MAX) {
		return String();
	}
	return _type_names[p_type];
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use; read-only afterwards.
	static const HashMap<String, Type> type_names = [] {
		HashMap<String, Type> names;
		for (int i = 0; i < int(VARIANT_MAX); i++) {
			names.insert(get_type_name((Type)i), (Type)i);
		}
		return names;
	}();
	const Type *found = type_names.getptr(p_type_name);
	return found ? *found : VARIANT_MAX;
}

/* Predicates. */

bool Variant::is_type_shared(Variant::Type p_type) {
	switch (p_type) {
		case OBJECT:
		case ARRAY:
		case DICTIONARY:
			return true;
		default:
			break;
	}
	return false;
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

bool Variant::is_ref_counted() const {
	return type == OBJECT && VariantInternal::get_object_id(this).is_ref_counted();
}

bool Variant::is_null() const {
	return !(type == OBJECT && VariantInternal::get_object(this) != nullptr);
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT) {
		return nullptr;
	}
	return ObjectDB::get_instance(VariantInternal::get_object_id(this));
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0.0;
		case STRING:
			return VariantInternal::get_string(this)->is_empty();
		case VECTOR2:
			return *VariantInternal::get_vector2(this) == Vector2();
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this) == Vector2i();
		case RECT2:
			return *VariantInternal::get_rect2(this) == Rect2();
		case RECT2I:
			return *VariantInternal::get_rect2i(this) == Rect2i();
		case VECTOR3:
			return *VariantInternal::get_vector3(this) == Vector3();
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this) == Vector3i();
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(this) == Transform2D();
		case VECTOR4:
			return *VariantInternal::get_vector4(this) == Vector4();
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this) == Vector4i();
		case PLANE:
			return *VariantInternal::get_plane(this) == Plane();
		case QUATERNION:
			return *VariantInternal::get_quaternion(this) == Quaternion();
		case AABB:
			return *VariantInternal::get_aabb(this) == ::AABB();
		case BASIS:
			return *VariantInternal::get_basis(this) == Basis();
		case TRANSFORM3D:
			return *VariantInternal::get_transform(this) == Transform3D();
		case PROJECTION:
			return *VariantInternal::get_projection(this) == Projection();
		case COLOR:
			return *VariantInternal::get_color(this) == Color(0, 0, 0, 1);
		case STRING_NAME:
			return VariantInternal::get_string_name(this)->_get_data() == nullptr;
		case NODE_PATH:
			return VariantInternal::get_node_path(this)->is_empty();
		case RID:
			return VariantInternal::get_rid(this)->get_id() == 0;
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
		case SIGNAL:
			// The null callable and signal: no name, no object or custom callable.
			return _data._words[0] == 0 && _data._words[1] == 0;
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->is_empty();
		case ARRAY:
			return VariantInternal::get_array(this)->is_empty();
#define PACKED_IS_EMPTY(m_type, m_elem) \
		case Variant::m_type: \
			return VariantInternal::get_packed_array<m_elem>(this)->is_empty();
		ORVEX_VARIANT_PACKED_TYPES(PACKED_IS_EMPTY)
#undef PACKED_IS_EMPTY
		default:
			break;
	}
	return false;
}

/* The object slot. */

// Releases a slot's object: a reference-counted object loses the slot's
// reference and is deleted with the last one. Other objects are never freed here.
static void _release_object(ObjectID p_id, Object *p_object) {
	if (!p_id.is_ref_counted() || p_object == nullptr) {
		return;
	}
	if (static_cast<RefCounted *>(p_object)->unreference()) {
		memdelete(p_object);
	}
}

void Variant::ObjData::ref(const ObjData &p_from) {
	if (p_from.id == id) {
		return;
	}
	const ObjectID old_id = id;
	Object *old_obj = obj;

	id = p_from.id;
	obj = p_from.obj;
	if (id.is_ref_counted()) {
		if (!static_cast<RefCounted *>(obj)->reference()) {
			// Its last reference is already gone: the slot holds nothing.
			id = ObjectID();
			obj = nullptr;
		}
	}
	_release_object(old_id, old_obj);
}

void Variant::ObjData::ref_pointer(Object *p_object) {
	// The same object: nothing to do. A new object at the address of a freed
	// one has another id, and is taken like any other object.
	if (p_object == obj && (p_object == nullptr || p_object->get_instance_id() == id)) {
		return;
	}
	const ObjectID old_id = id;
	Object *old_obj = obj;

	if (p_object == nullptr) {
		id = ObjectID();
		obj = nullptr;
	} else {
		id = p_object->get_instance_id();
		obj = p_object;
		if (id.is_ref_counted()) {
			if (!static_cast<RefCounted *>(p_object)->init_ref()) {
				id = ObjectID();
				obj = nullptr;
			}
		}
	}
	_release_object(old_id, old_obj);
}

void Variant::ObjData::unref() {
	const ObjectID old_id = id;
	Object *old_obj = obj;
	id = ObjectID();
	obj = nullptr;
	_release_object(old_id, old_obj);
}

/* Storage. */

// Returns a pooled payload's block to its pool.
template <typename B>
static _FORCE_INLINE_ void _free_block(PagedAllocator<B, true> &p_pool, void *&r_block) {
	p_pool.free(reinterpret_cast<B *>(r_block));
	r_block = nullptr;
}

void Variant::_clear_internal() {
	switch (type) {
		case STRING:
			reinterpret_cast<String *>(_data._mem)->~String();
			_data._ptr = nullptr;
			break;
#define POOLED_FREE(m_type, m_class, m_pool)     \
	case m_type:                                 \
		_free_block(Pools::m_pool, _data._ptr); \
		break;
		ORVEX_VARIANT_POOLED_TYPES(POOLED_FREE)
#undef POOLED_FREE
		case STRING_NAME:
			// Does nothing once the name table has been torn down.
			reinterpret_cast<StringName *>(_data._mem)->~StringName();
			break;
		case SIGNAL:
			reinterpret_cast<Signal *>(_data._mem)->~Signal();
			break;
		case NODE_PATH:
			reinterpret_cast<NodePath *>(_data._mem)->~NodePath();
			break;
		case CALLABLE:
			reinterpret_cast<Callable *>(_data._mem)->~Callable();
			break;
		case DICTIONARY:
			reinterpret_cast<Dictionary *>(_data._mem)->~Dictionary();
			break;
		case ARRAY:
			reinterpret_cast<Array *>(_data._mem)->~Array();
			break;
		case OBJECT:
			VariantInternal::get_obj_data(this)->unref();
			break;
		ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
			PackedArrayRefBase::destroy(reinterpret_cast<PackedArrayRefBase *>(_data._ptr));
			_data._ptr = nullptr;
			break;
		default:
			break;
	}
}

template <typename T>
static _FORCE_INLINE_ void *_share_packed(void *p_holder) {
	Variant::PackedArrayRefBase *ref = reinterpret_cast<Variant::PackedArrayRefBase *>(p_holder)->reference();
	if (!ref) {
		// The source holder is already being released: start from a new empty one.
		ref = Variant::PackedArrayRef<T>::create();
	}
	return ref;
}

void Variant::reference(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		VariantInternal::get_obj_data(this)->ref(*VariantInternal::get_obj_data(&p_variant));
		return;
	}

	clear();
	type = p_variant.type;

	switch (p_variant.type) {
		case NIL:
			break;
		ORVEX_VARIANT_WORD_TYPES(VARIANT_TYPE_CASE)
			_data._words[0] = p_variant._data._words[0];
			_data._words[1] = p_variant._data._words[1];
			break;
#define HELD_COPY(m_type, m_class)                                                                \
	case m_type:                                                                                  \
		memnew_placement(_data._mem, m_class(*VariantGetInternalPtr<m_class>::get_ptr(&p_variant))); \
		break;
		ORVEX_VARIANT_HELD_TYPES(HELD_COPY)
#undef HELD_COPY
#define POOLED_COPY(m_type, m_class, m_pool)                                                                         \
	case m_type:                                                                                                     \
		_data._ptr = memnew_placement(Pools::m_pool.alloc(), m_class(*VariantGetInternalPtr<m_class>::get_ptr(&p_variant))); \
		break;
		ORVEX_VARIANT_POOLED_TYPES(POOLED_COPY)
#undef POOLED_COPY
		case OBJECT:
			_data._words[0] = 0;
			_data._words[1] = 0;
			VariantInternal::get_obj_data(this)->ref(*VariantInternal::get_obj_data(&p_variant));
			break;
#define PACKED_SHARE(m_type, m_elem) \
		case Variant::m_type: \
			_data._ptr = _share_packed<m_elem>(p_variant._data._ptr); \
			break;
		ORVEX_VARIANT_PACKED_TYPES(PACKED_SHARE)
#undef PACKED_SHARE
		default:
			break;
	}
}

// Same-type assignment of packed arrays: keeps the own holder when the source's
// can no longer be shared.
static _FORCE_INLINE_ void _assign_packed(void *&r_holder, void *p_from) {
	if (r_holder == p_from) {
		return;
	}
	Variant::PackedArrayRefBase *ref = reinterpret_cast<Variant::PackedArrayRefBase *>(p_from)->reference();
	if (!ref) {
		return;
	}
	Variant::PackedArrayRefBase::destroy(reinterpret_cast<Variant::PackedArrayRefBase *>(r_holder));
	r_holder = ref;
}

void Variant::operator=(const Variant &p_variant) {
	if (this == &p_variant) {
		return;
	}
	if (type != p_variant.type) {
		reference(p_variant);
		return;
	}

	switch (p_variant.type) {
		case NIL:
			break;
		ORVEX_VARIANT_WORD_TYPES(VARIANT_TYPE_CASE)
			_data._words[0] = p_variant._data._words[0];
			_data._words[1] = p_variant._data._words[1];
			break;
		// Held and pooled values: the payload (and pooled block) this value owns is reused.
#define SAME_TYPE_ASSIGN(m_type, m_class, ...)                                                        \
	case m_type:                                                                                      \
		*VariantGetInternalPtr<m_class>::get_ptr(this) = *VariantGetInternalPtr<m_class>::get_ptr(&p_variant); \
		break;
		ORVEX_VARIANT_HELD_TYPES(SAME_TYPE_ASSIGN)
		ORVEX_VARIANT_POOLED_TYPES(SAME_TYPE_ASSIGN)
#undef SAME_TYPE_ASSIGN
		case OBJECT:
			VariantInternal::get_obj_data(this)->ref(*VariantInternal::get_obj_data(&p_variant));
			break;
		ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
			_assign_packed(_data._ptr, p_variant._data._ptr);
			break;
		default:
			break;
	}
}

/* Construction from native values. */

#define VARIANT_INIT(m_type)     \
	type = m_type;               \
	_data._words[0] = 0;         \
	_data._words[1] = 0;

Variant::Variant(bool p_bool) {
	VARIANT_INIT(BOOL);
	_data._bool = p_bool;
}

// Every integer type is held as a 64-bit integer; an unsigned value keeps
// its bit pattern, so one above 2^63 - 1 reads back negative.
#define VARIANT_FROM_INTEGER(m_arg_type)   \
	Variant::Variant(m_arg_type p_value) { \
		VARIANT_INIT(INT);                 \
		_data._int = (int64_t)p_value;     \
	}

VARIANT_FROM_INTEGER(signed char)
VARIANT_FROM_INTEGER(unsigned char)
VARIANT_FROM_INTEGER(short)
VARIANT_FROM_INTEGER(unsigned short)
VARIANT_FROM_INTEGER(int)
VARIANT_FROM_INTEGER(unsigned int)
VARIANT_FROM_INTEGER(long)
VARIANT_FROM_INTEGER(unsigned long)
VARIANT_FROM_INTEGER(long long)
VARIANT_FROM_INTEGER(unsigned long long)

#undef VARIANT_FROM_INTEGER

Variant::Variant(float p_float) {
	VARIANT_INIT(FLOAT);
	_data._float = p_float;
}

Variant::Variant(double p_double) {
	VARIANT_INIT(FLOAT);
	_data._float = p_double;
}

Variant::Variant(const ObjectID &p_id) {
	VARIANT_INIT(INT);
	_data._int = (int64_t)(uint64_t)p_id;
}

Variant::Variant(const char *const p_cstring) {
	VARIANT_INIT(STRING);
	memnew_placement(_data._mem, String(p_cstring));
}

// A value copied into the inline storage.
#define VARIANT_FROM_INLINE(m_class, m_type)            \
	Variant::Variant(const m_class &p_value) {          \
		VARIANT_INIT(m_type);                           \
		memnew_placement(_data._mem, m_class(p_value)); \
	}

#define VARIANT_FROM_HELD(m_type, m_class) VARIANT_FROM_INLINE(m_class, m_type)

// A value copied into a block of the given pool.
#define VARIANT_FROM_POOLED(m_type, m_class, m_bucket)                            \
	Variant::Variant(const m_class &p_value) {                                    \
		VARIANT_INIT(m_type);                                                     \
		_data._ptr = memnew_placement(Pools::m_bucket.alloc(), m_class(p_value)); \
	}

// A packed array: its elements are shared through a new holder.
#define VARIANT_FROM_PACKED(m_type, m_element)                   \
	Variant::Variant(const Vector<m_element> &p_value) {         \
		VARIANT_INIT(m_type);                                    \
		_data._ptr = PackedArrayRef<m_element>::create(p_value); \
	}

VARIANT_FROM_INLINE(Vector2, VECTOR2)
VARIANT_FROM_INLINE(Vector2i, VECTOR2I)
VARIANT_FROM_INLINE(Rect2, RECT2)
VARIANT_FROM_INLINE(Rect2i, RECT2I)
VARIANT_FROM_INLINE(Vector3, VECTOR3)
VARIANT_FROM_INLINE(Vector3i, VECTOR3I)
VARIANT_FROM_INLINE(Vector4, VECTOR4)
VARIANT_FROM_INLINE(Vector4i, VECTOR4I)
VARIANT_FROM_INLINE(Plane, PLANE)
VARIANT_FROM_INLINE(Quaternion, QUATERNION)
VARIANT_FROM_INLINE(Color, COLOR)
VARIANT_FROM_INLINE(::RID, RID)
ORVEX_VARIANT_HELD_TYPES(VARIANT_FROM_HELD)
ORVEX_VARIANT_POOLED_TYPES(VARIANT_FROM_POOLED)
ORVEX_VARIANT_PACKED_TYPES(VARIANT_FROM_PACKED)

#undef VARIANT_FROM_INLINE
#undef VARIANT_FROM_HELD
#undef VARIANT_FROM_POOLED
#undef VARIANT_FROM_PACKED

Variant::Variant(const Object *p_object) {
	VARIANT_INIT(OBJECT);
	VariantInternal::get_obj_data(this)->ref_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Vector<Plane> &p_array) {
	VARIANT_INIT(ARRAY);
	Array *plane_array = memnew_placement(_data._mem, Array);
	plane_array->resize(p_array.size());
	for (int64_t i = 0; i < p_array.size(); i++) {
		plane_array->set(i, Variant(p_array[i]));
	}
}

Variant::Variant(const Vector<TriangleFace> &p_face_array) {
	VARIANT_INIT(PACKED_VECTOR3_ARRAY);
	PackedVector3Array vertices;
	const int64_t face_count = p_face_array.size();
	if (face_count > 0) {
		vertices.resize(face_count * 3);
		Vector3 *w = vertices.ptrw();
		const TriangleFace *r = p_face_array.ptr();
		for (int64_t i = 0; i < face_count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = r[i].vertex[j];
			}
		}
	}
	_data._ptr = PackedArrayRef<Vector3>::create(vertices);
}

Variant::Variant(const Vector<Variant> &p_array) {
	VARIANT_INIT(ARRAY);
	Array *variants = memnew_placement(_data._mem, Array);
	variants->resize(p_array.size());
	for (int64_t i = 0; i < p_array.size(); i++) {
		variants->set(i, p_array[i]);
	}
}

Variant::Variant(const Vector<StringName> &p_array) {
	VARIANT_INIT(PACKED_STRING_ARRAY);
	PackedStringArray names;
	const int64_t count = p_array.size();
	if (count > 0) {
		names.resize(count);
		String *w = names.ptrw();
		for (int64_t i = 0; i < count; i++) {
			w[i] = p_array[i];
		}
	}
	_data._ptr = PackedArrayRef<String>::create(names);
}

Variant::Variant(const IPAddress &p_address) {
	VARIANT_INIT(STRING);
	memnew_placement(_data._mem, String(p_address));
}

#undef VARIANT_INIT

/* The text notation. */

String Variant::get_construct_string() const {
	String vars;
	VariantWriter::write_to_string(*this, vars);
	return vars;
}

/* Typed payload access. */

void VariantInternal::_initialize_allocated(Variant *v, Variant::Type p_type) {
	switch (p_type) {
#define POOLED_CREATE(m_type, m_class, m_pool)                                     \
	case Variant::m_type:                                                          \
		v->_data._ptr = memnew_placement(Variant::Pools::m_pool.alloc(), m_class); \
		break;
		ORVEX_VARIANT_POOLED_TYPES(POOLED_CREATE)
#undef POOLED_CREATE
		case Variant::DICTIONARY:
			memnew_placement(v->_data._mem, Dictionary);
			break;
		case Variant::ARRAY:
			memnew_placement(v->_data._mem, Array);
			break;
#define PACKED_CREATE(m_type, m_elem) \
		case Variant::m_type: \
			v->_data._ptr = Variant::PackedArrayRef<m_elem>::create(); \
			break;
		ORVEX_VARIANT_PACKED_TYPES(PACKED_CREATE)
#undef PACKED_CREATE
		default:
			break;
	}
}

void *VariantInternal::get_opaque_pointer(Variant *v) {
	switch (v->type) {
		case Variant::NIL:
			return nullptr;
		ORVEX_VARIANT_POOLED_TYPES(VARIANT_TYPE_CASE)
			return v->_data._ptr;
#define PACKED_OPAQUE(m_type, m_elem) \
		case Variant::m_type: \
			return get_packed_array<m_elem>(v);
		ORVEX_VARIANT_PACKED_TYPES(PACKED_OPAQUE)
#undef PACKED_OPAQUE
		default:
			// Inline payloads, the object slot included.
			return v->_data._mem;
	}
}

const void *VariantInternal::get_opaque_pointer(const Variant *v) {
	return get_opaque_pointer(const_cast<Variant *>(v));
}

void VariantInternal::object_assign(Variant *v, const Object *p_object) {
	get_obj_data(v)->ref_pointer(const_cast<Object *>(p_object));
}

void VariantInternal::object_assign(Variant *v, const Variant *p_from) {
	get_obj_data(v)->ref(*get_obj_data(p_from));
}

void VariantInternal::object_assign_null(Variant *v) {
	get_obj_data(v)->unref();
}

/* Text form. */

// The text of a value as an element of a container: strings quoted and escaped,
// names and paths with their prefixes, every other value in its plain form.
static String stringify_quoted(const Variant &p_variant, int recursion_count) {
	const String text = p_variant.stringify(recursion_count);
	switch (p_variant.get_type()) {
		case Variant::STRING:
			return text.c_escape().quote();
		case Variant::STRING_NAME:
			return "&" + text.c_escape().quote();
		case Variant::NODE_PATH:
			return "^" + text.c_escape().quote();
		default:
			return text;
	}
}

// "[" + the quoted element texts joined by ", " + "]"; every element at the given depth.
template <typename C>
static String stringify_elements(const C &p_container, int recursion_count) {
	String text = "[";
	const int64_t size = p_container.size();
	for (int64_t i = 0; i < size; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_quoted(variant_from_element(p_container[i]), recursion_count);
	}
	text += "]";
	return text;
}

String Variant::stringify(int recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			return String::num_real(_data._float, true);
		case STRING:
			return *VariantInternal::get_string(this);
		case VECTOR2:
			return *VariantInternal::get_vector2(this);
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this);
		case RECT2:
			return *VariantInternal::get_rect2(this);
		case RECT2I:
			return *VariantInternal::get_rect2i(this);
		case VECTOR3:
			return *VariantInternal::get_vector3(this);
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this);
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(this);
		case VECTOR4:
			return *VariantInternal::get_vector4(this);
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this);
		case PLANE:
			return *VariantInternal::get_plane(this);
		case QUATERNION:
			return *VariantInternal::get_quaternion(this);
		case AABB:
			return *VariantInternal::get_aabb(this);
		case BASIS:
			return *VariantInternal::get_basis(this);
		case TRANSFORM3D:
			return *VariantInternal::get_transform(this);
		case PROJECTION:
			return *VariantInternal::get_projection(this);
		case COLOR:
			return *VariantInternal::get_color(this);
		case STRING_NAME:
			return *VariantInternal::get_string_name(this);
		case NODE_PATH:
			return *VariantInternal::get_node_path(this);
		case RID:
			return "RID(" + String::num_int64((int64_t)VariantInternal::get_rid(this)->get_id()) + ")";
		case OBJECT: {
			Object *object = VariantInternal::get_object(this);
			if (object == nullptr) {
				return "<Object#null>";
			}
			if (VariantInternal::get_object_id(this).is_ref_counted()) {
				// The slot's reference keeps it alive.
				return object->to_string();
			}
			object = get_validated_object();
			if (object == nullptr) {
				return "<Freed Object>";
			}
			return object->to_string();
		}
		case CALLABLE:
			return *VariantInternal::get_callable(this);
		case SIGNAL:
			return *VariantInternal::get_signal(this);
		case DICTIONARY: {
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			const Dictionary &dictionary = *VariantInternal::get_dictionary(this);
			struct Pair {
				String key;
				String value;
			};
			LocalVector<Pair> pairs;
			for (const KeyValue<Variant, Variant> &entry : dictionary) {
				pairs.push_back({ stringify_quoted(entry.key, recursion_count + 1), stringify_quoted(entry.value, recursion_count + 1) });
			}
			String text = "{ ";
			for (uint32_t i = 0; i < pairs.size(); i++) {
				if (i > 0) {
					text += ", ";
				}
				text += pairs[i].key + ": " + pairs[i].value;
			}
			text += " }";
			return text;
		}
		case ARRAY: {
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
			return stringify_elements(Array(*VariantInternal::get_array(this)), recursion_count + 1);
		}
#define PACKED_STRINGIFY(m_type, m_elem) \
		case Variant::m_type: \
			return stringify_elements(*VariantInternal::get_packed_array<m_elem>(this), recursion_count);
		ORVEX_VARIANT_PACKED_TYPES(PACKED_STRINGIFY)
#undef PACKED_STRINGIFY
		default:
			break;
	}
	return "<" + get_type_name(type) + ">";
}

String stringify_variants(const Variant *p_values, int p_count) {
	String text;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += " ";
		}
		text += p_values[i].operator String();
	}
	return text;
}
