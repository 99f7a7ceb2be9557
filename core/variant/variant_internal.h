#pragma once

// Payload storage of Variant and typed access to it: the payload pools, the
// packed-array holders, the object slot, and accessors that read and write a
// value's payload as its native type. Code that handles payloads directly
// (operators, constructors, member tables) builds on these; every other user
// goes through Variant's own interface.
//
// The math types, containers and objects stay forward-declared: accessors only
// cast the payload, and callers include the types they touch.

#include "core/os/memory.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/variant.h"
#include "core/variant/variant_type_list.h"

// A `case` label for one packed array type; a switch that treats all ten alike
// writes ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE).
#define VARIANT_PACKED_CASE(m_type, m_elem) case Variant::m_type:
// Likewise a `case` label for each type of any of the lists below.
#define VARIANT_TYPE_CASE(m_type, ...) case Variant::m_type:

/* The types by how their payload is stored, in type-number order. */

// The 15 types whose payload is plain data in the two payload words: copied
// word for word, nothing to release. Names only: their payload types are in
// the full list.
#define ORVEX_VARIANT_WORD_TYPES(X)                                          \
	X(BOOL) X(INT) X(FLOAT) X(VECTOR2) X(VECTOR2I) X(RECT2) X(RECT2I) X(VECTOR3) \
	X(VECTOR3I) X(VECTOR4) X(VECTOR4I) X(PLANE) X(QUATERNION) X(COLOR) X(RID)

// The 7 types whose payload is a value with a lifetime of its own, built in
// the payload words.
#define ORVEX_VARIANT_HELD_TYPES(X) \
	X(STRING, String)               \
	X(STRING_NAME, StringName)      \
	X(NODE_PATH, NodePath)          \
	X(CALLABLE, Callable)           \
	X(SIGNAL, Signal)               \
	X(DICTIONARY, Dictionary)       \
	X(ARRAY, Array)

// The 5 math types too large for the payload words, each with the pool
// (a Variant::Pools member) whose blocks hold it.
#define ORVEX_VARIANT_POOLED_TYPES(X)            \
	X(TRANSFORM2D, Transform2D, _bucket_small)   \
	X(AABB, ::AABB, _bucket_small)               \
	X(BASIS, Basis, _bucket_medium)              \
	X(TRANSFORM3D, Transform3D, _bucket_medium) \
	X(PROJECTION, Projection, _bucket_large)

/* Payload pools for the math types that do not fit the 16-byte payload. */

struct Variant::Pools {
	// A block holds exactly the value's components; no header, not cleared between uses.
	union BucketSmall {
		BucketSmall() {}
		~BucketSmall() {}
		uint64_t _align;
		uint8_t _mem[24]; // Transform2D, AABB.
	};
	union BucketMedium {
		BucketMedium() {}
		~BucketMedium() {}
		uint64_t _align;
		uint8_t _mem[48]; // Basis (36 bytes used), Transform3D.
	};
	union BucketLarge {
		BucketLarge() {}
		~BucketLarge() {}
		uint64_t _align;
		uint8_t _mem[64]; // Projection.
	};

	static constexpr uint32_t PAGE_SIZE = 4096;

	static PagedAllocator<BucketSmall, true> _bucket_small;
	static PagedAllocator<BucketMedium, true> _bucket_medium;
	static PagedAllocator<BucketLarge, true> _bucket_large;
};

static_assert(sizeof(Variant::Pools::BucketSmall) == 24);
static_assert(sizeof(Variant::Pools::BucketMedium) == 48);
static_assert(sizeof(Variant::Pools::BucketLarge) == 64);

/* The OBJECT payload: id and pointer. */

struct Variant::ObjData {
	// Bit 63 set: a reference-counted object, of which this slot owns one reference.
	ObjectID id;
	// Not owned for other objects, and may dangle once they are freed: the id proves them alive.
	Object *obj = nullptr;

	// Refers to another slot's object.
	void ref(const ObjData &p_from);
	// Refers to an object given by pointer (null clears the slot).
	void ref_pointer(Object *p_object);
	// Releases the object and zeroes the slot.
	void unref();
};

static_assert(sizeof(Variant::ObjData) == 16, "The object slot fills the payload.");

/* Packed-array holders: one counted holder shared by every Variant copy. */

struct Variant::PackedArrayRefBase {
	SafeRefCount refcount; // Never raised again once it has dropped to zero.

	// A new reference to this holder, or null when it is already being released.
	_FORCE_INLINE_ PackedArrayRefBase *reference() {
		return refcount.ref() ? this : nullptr;
	}
	// Drops one reference; the last one destroys the holder and releases its array.
	static _FORCE_INLINE_ void destroy(PackedArrayRefBase *p_holder) {
		if (p_holder->refcount.unref()) {
			memdelete(p_holder);
		}
	}

	virtual ~PackedArrayRefBase() {}
};

template <typename T>
struct Variant::PackedArrayRef : public Variant::PackedArrayRefBase {
	Vector<T> array;

	// A holder with a count of 1 whose array shares the buffer of p_from.
	static _FORCE_INLINE_ PackedArrayRefBase *create(const Vector<T> &p_from) {
		return memnew(PackedArrayRef<T>(p_from));
	}
	// A holder with a count of 1 and an empty array.
	static _FORCE_INLINE_ PackedArrayRefBase *create() {
		return memnew(PackedArrayRef<T>);
	}

	static _FORCE_INLINE_ Vector<T> &get_array(PackedArrayRefBase *p_holder) {
		return static_cast<PackedArrayRef<T> *>(p_holder)->array;
	}
	static _FORCE_INLINE_ const Vector<T> &get_array(const PackedArrayRefBase *p_holder) {
		return static_cast<const PackedArrayRef<T> *>(p_holder)->array;
	}

	PackedArrayRef(const Vector<T> &p_from) {
		// The count is 0 while the array is set up, then published as 1.
		array = p_from;
		refcount.init(1);
	}
	PackedArrayRef() {
		refcount.init(1);
	}
};

/* Typed access to payloads. */

class VariantInternal {
	template <typename T>
	static _FORCE_INLINE_ T *_inline(Variant *v) { return reinterpret_cast<T *>(v->_data._mem); }
	template <typename T>
	static _FORCE_INLINE_ const T *_inline(const Variant *v) { return reinterpret_cast<const T *>(v->_data._mem); }
	template <typename T>
	static _FORCE_INLINE_ T *_pooled(Variant *v) { return reinterpret_cast<T *>(v->_data._ptr); }
	template <typename T>
	static _FORCE_INLINE_ const T *_pooled(const Variant *v) { return reinterpret_cast<const T *>(v->_data._ptr); }
	template <typename T>
	static _FORCE_INLINE_ Vector<T> *_packed(Variant *v) {
		return &Variant::PackedArrayRef<T>::get_array(reinterpret_cast<Variant::PackedArrayRefBase *>(v->_data._ptr));
	}
	template <typename T>
	static _FORCE_INLINE_ const Vector<T> *_packed(const Variant *v) {
		return &Variant::PackedArrayRef<T>::get_array(reinterpret_cast<const Variant::PackedArrayRefBase *>(v->_data._ptr));
	}

	static void _initialize_allocated(Variant *v, Variant::Type p_type);

public:
	_FORCE_INLINE_ static Variant::Type get_type(const Variant *v) { return v->type; }

	// Payload accessors; each requires the value to hold that type.
	_FORCE_INLINE_ static bool *get_bool(Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static const bool *get_bool(const Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static int64_t *get_int(Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static const int64_t *get_int(const Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static double *get_float(Variant *v) { return &v->_data._float; }
	_FORCE_INLINE_ static const double *get_float(const Variant *v) { return &v->_data._float; }
	_FORCE_INLINE_ static String *get_string(Variant *v) { return _inline<String>(v); }
	_FORCE_INLINE_ static const String *get_string(const Variant *v) { return _inline<String>(v); }

	_FORCE_INLINE_ static Vector2 *get_vector2(Variant *v) { return _inline<Vector2>(v); }
	_FORCE_INLINE_ static const Vector2 *get_vector2(const Variant *v) { return _inline<Vector2>(v); }
	_FORCE_INLINE_ static Vector2i *get_vector2i(Variant *v) { return _inline<Vector2i>(v); }
	_FORCE_INLINE_ static const Vector2i *get_vector2i(const Variant *v) { return _inline<Vector2i>(v); }
	_FORCE_INLINE_ static Rect2 *get_rect2(Variant *v) { return _inline<Rect2>(v); }
	_FORCE_INLINE_ static const Rect2 *get_rect2(const Variant *v) { return _inline<Rect2>(v); }
	_FORCE_INLINE_ static Rect2i *get_rect2i(Variant *v) { return _inline<Rect2i>(v); }
	_FORCE_INLINE_ static const Rect2i *get_rect2i(const Variant *v) { return _inline<Rect2i>(v); }
	_FORCE_INLINE_ static Vector3 *get_vector3(Variant *v) { return _inline<Vector3>(v); }
	_FORCE_INLINE_ static const Vector3 *get_vector3(const Variant *v) { return _inline<Vector3>(v); }
	_FORCE_INLINE_ static Vector3i *get_vector3i(Variant *v) { return _inline<Vector3i>(v); }
	_FORCE_INLINE_ static const Vector3i *get_vector3i(const Variant *v) { return _inline<Vector3i>(v); }
	_FORCE_INLINE_ static Vector4 *get_vector4(Variant *v) { return _inline<Vector4>(v); }
	_FORCE_INLINE_ static const Vector4 *get_vector4(const Variant *v) { return _inline<Vector4>(v); }
	_FORCE_INLINE_ static Vector4i *get_vector4i(Variant *v) { return _inline<Vector4i>(v); }
	_FORCE_INLINE_ static const Vector4i *get_vector4i(const Variant *v) { return _inline<Vector4i>(v); }
	_FORCE_INLINE_ static Transform2D *get_transform2d(Variant *v) { return _pooled<Transform2D>(v); }
	_FORCE_INLINE_ static const Transform2D *get_transform2d(const Variant *v) { return _pooled<Transform2D>(v); }
	_FORCE_INLINE_ static Plane *get_plane(Variant *v) { return _inline<Plane>(v); }
	_FORCE_INLINE_ static const Plane *get_plane(const Variant *v) { return _inline<Plane>(v); }
	_FORCE_INLINE_ static Quaternion *get_quaternion(Variant *v) { return _inline<Quaternion>(v); }
	_FORCE_INLINE_ static const Quaternion *get_quaternion(const Variant *v) { return _inline<Quaternion>(v); }
	_FORCE_INLINE_ static ::AABB *get_aabb(Variant *v) { return _pooled<::AABB>(v); }
	_FORCE_INLINE_ static const ::AABB *get_aabb(const Variant *v) { return _pooled<::AABB>(v); }
	_FORCE_INLINE_ static Basis *get_basis(Variant *v) { return _pooled<Basis>(v); }
	_FORCE_INLINE_ static const Basis *get_basis(const Variant *v) { return _pooled<Basis>(v); }
	_FORCE_INLINE_ static Transform3D *get_transform(Variant *v) { return _pooled<Transform3D>(v); }
	_FORCE_INLINE_ static const Transform3D *get_transform(const Variant *v) { return _pooled<Transform3D>(v); }
	_FORCE_INLINE_ static Projection *get_projection(Variant *v) { return _pooled<Projection>(v); }
	_FORCE_INLINE_ static const Projection *get_projection(const Variant *v) { return _pooled<Projection>(v); }

	_FORCE_INLINE_ static Color *get_color(Variant *v) { return _inline<Color>(v); }
	_FORCE_INLINE_ static const Color *get_color(const Variant *v) { return _inline<Color>(v); }
	_FORCE_INLINE_ static StringName *get_string_name(Variant *v) { return _inline<StringName>(v); }
	_FORCE_INLINE_ static const StringName *get_string_name(const Variant *v) { return _inline<StringName>(v); }
	_FORCE_INLINE_ static NodePath *get_node_path(Variant *v) { return _inline<NodePath>(v); }
	_FORCE_INLINE_ static const NodePath *get_node_path(const Variant *v) { return _inline<NodePath>(v); }
	_FORCE_INLINE_ static ::RID *get_rid(Variant *v) { return _inline<::RID>(v); }
	_FORCE_INLINE_ static const ::RID *get_rid(const Variant *v) { return _inline<::RID>(v); }
	_FORCE_INLINE_ static Callable *get_callable(Variant *v) { return _inline<Callable>(v); }
	_FORCE_INLINE_ static const Callable *get_callable(const Variant *v) { return _inline<Callable>(v); }
	_FORCE_INLINE_ static Signal *get_signal(Variant *v) { return _inline<Signal>(v); }
	_FORCE_INLINE_ static const Signal *get_signal(const Variant *v) { return _inline<Signal>(v); }
	_FORCE_INLINE_ static Dictionary *get_dictionary(Variant *v) { return _inline<Dictionary>(v); }
	_FORCE_INLINE_ static const Dictionary *get_dictionary(const Variant *v) { return _inline<Dictionary>(v); }
	_FORCE_INLINE_ static Array *get_array(Variant *v) { return _inline<Array>(v); }
	_FORCE_INLINE_ static const Array *get_array(const Variant *v) { return _inline<Array>(v); }

	// The array inside the value's holder; writes are seen by every value sharing the holder.
	template <typename T>
	_FORCE_INLINE_ static Vector<T> *get_packed_array(Variant *v) { return _packed<T>(v); }
	template <typename T>
	_FORCE_INLINE_ static const Vector<T> *get_packed_array(const Variant *v) { return _packed<T>(v); }
	_FORCE_INLINE_ static PackedByteArray *get_byte_array(Variant *v) { return _packed<uint8_t>(v); }
	_FORCE_INLINE_ static const PackedByteArray *get_byte_array(const Variant *v) { return _packed<uint8_t>(v); }
	_FORCE_INLINE_ static PackedInt32Array *get_int32_array(Variant *v) { return _packed<int32_t>(v); }
	_FORCE_INLINE_ static const PackedInt32Array *get_int32_array(const Variant *v) { return _packed<int32_t>(v); }
	_FORCE_INLINE_ static PackedInt64Array *get_int64_array(Variant *v) { return _packed<int64_t>(v); }
	_FORCE_INLINE_ static const PackedInt64Array *get_int64_array(const Variant *v) { return _packed<int64_t>(v); }
	_FORCE_INLINE_ static PackedFloat32Array *get_float32_array(Variant *v) { return _packed<float>(v); }
	_FORCE_INLINE_ static const PackedFloat32Array *get_float32_array(const Variant *v) { return _packed<float>(v); }
	_FORCE_INLINE_ static PackedFloat64Array *get_float64_array(Variant *v) { return _packed<double>(v); }
	_FORCE_INLINE_ static const PackedFloat64Array *get_float64_array(const Variant *v) { return _packed<double>(v); }
	_FORCE_INLINE_ static PackedStringArray *get_string_array(Variant *v) { return _packed<String>(v); }
	_FORCE_INLINE_ static const PackedStringArray *get_string_array(const Variant *v) { return _packed<String>(v); }
	_FORCE_INLINE_ static PackedVector2Array *get_vector2_array(Variant *v) { return _packed<Vector2>(v); }
	_FORCE_INLINE_ static const PackedVector2Array *get_vector2_array(const Variant *v) { return _packed<Vector2>(v); }
	_FORCE_INLINE_ static PackedVector3Array *get_vector3_array(Variant *v) { return _packed<Vector3>(v); }
	_FORCE_INLINE_ static const PackedVector3Array *get_vector3_array(const Variant *v) { return _packed<Vector3>(v); }
	_FORCE_INLINE_ static PackedColorArray *get_color_array(Variant *v) { return _packed<Color>(v); }
	_FORCE_INLINE_ static const PackedColorArray *get_color_array(const Variant *v) { return _packed<Color>(v); }
	_FORCE_INLINE_ static PackedVector4Array *get_vector4_array(Variant *v) { return _packed<Vector4>(v); }
	_FORCE_INLINE_ static const PackedVector4Array *get_vector4_array(const Variant *v) { return _packed<Vector4>(v); }

	// The holder of a packed array value (its count tells whether other values share it).
	_FORCE_INLINE_ static Variant::PackedArrayRefBase *get_packed_holder(const Variant *v) {
		return reinterpret_cast<Variant::PackedArrayRefBase *>(v->_data._ptr);
	}

	// The object slot of an OBJECT value.
	_FORCE_INLINE_ static Variant::ObjData *get_obj_data(Variant *v) { return _inline<Variant::ObjData>(v); }
	_FORCE_INLINE_ static const Variant::ObjData *get_obj_data(const Variant *v) { return _inline<Variant::ObjData>(v); }
	// The stored object pointer of an OBJECT value, not validated.
	_FORCE_INLINE_ static Object *get_object(const Variant *v) { return _inline<Variant::ObjData>(v)->obj; }
	_FORCE_INLINE_ static ObjectID get_object_id(const Variant *v) { return _inline<Variant::ObjData>(v)->id; }

	// Pointer to the payload as its native type (the block of a pooled type, the
	// array of a packed type, the slot of an object); null for NIL.
	static void *get_opaque_pointer(Variant *v);
	static const void *get_opaque_pointer(const Variant *v);

	// Makes the value a default value of p_type (zero, empty, identity, a new
	// empty container or holder), releasing what it held first.
	_FORCE_INLINE_ static void initialize(Variant *v, Variant::Type p_type) {
		v->clear();
		v->_data._words[0] = 0;
		v->_data._words[1] = 0;
		v->type = p_type;
		switch (p_type) {
			case Variant::QUATERNION:
			case Variant::COLOR: {
				// (0, 0, 0, 1): the fourth 32-bit float is one.
				const float one = 1.0f;
				memcpy(v->_data._mem + 12, &one, sizeof(float));
			} break;
			case Variant::TRANSFORM2D:
			case Variant::AABB:
			case Variant::BASIS:
			case Variant::TRANSFORM3D:
			case Variant::PROJECTION:
			case Variant::DICTIONARY:
			case Variant::ARRAY:
			ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
				_initialize_allocated(v, p_type);
				break;
			default:
				// Zero words are the default of every other type.
				break;
		}
	}

	// Releases the payload and leaves the value NIL.
	_FORCE_INLINE_ static void clear(Variant *v) { v->clear(); }

	// Object slot assignment. The value must already be OBJECT.
	static void object_assign(Variant *v, const Object *p_object);
	static void object_assign(Variant *v, const Variant *p_from);
	static void object_assign_null(Variant *v);
};

/* Templates over the native types, for code generated per type. */

// Pointer to the payload as T; the value must hold T's type.
template <typename T>
struct VariantGetInternalPtr;

#define VARIANT_INTERNAL_PTR(m_type, m_variant_type, m_getter)                                         \
	template <>                                                                                        \
	struct VariantGetInternalPtr<m_type> {                                                             \
		static constexpr Variant::Type type = Variant::m_variant_type;                                 \
		static _FORCE_INLINE_ m_type *get_ptr(Variant *v) { return VariantInternal::m_getter(v); }     \
		static _FORCE_INLINE_ const m_type *get_ptr(const Variant *v) { return VariantInternal::m_getter(v); } \
	};

VARIANT_INTERNAL_PTR(bool, BOOL, get_bool)
VARIANT_INTERNAL_PTR(int64_t, INT, get_int)
VARIANT_INTERNAL_PTR(double, FLOAT, get_float)
VARIANT_INTERNAL_PTR(String, STRING, get_string)
VARIANT_INTERNAL_PTR(Vector2, VECTOR2, get_vector2)
VARIANT_INTERNAL_PTR(Vector2i, VECTOR2I, get_vector2i)
VARIANT_INTERNAL_PTR(Rect2, RECT2, get_rect2)
VARIANT_INTERNAL_PTR(Rect2i, RECT2I, get_rect2i)
VARIANT_INTERNAL_PTR(Vector3, VECTOR3, get_vector3)
VARIANT_INTERNAL_PTR(Vector3i, VECTOR3I, get_vector3i)
VARIANT_INTERNAL_PTR(Transform2D, TRANSFORM2D, get_transform2d)
VARIANT_INTERNAL_PTR(Vector4, VECTOR4, get_vector4)
VARIANT_INTERNAL_PTR(Vector4i, VECTOR4I, get_vector4i)
VARIANT_INTERNAL_PTR(Plane, PLANE, get_plane)
VARIANT_INTERNAL_PTR(Quaternion, QUATERNION, get_quaternion)
VARIANT_INTERNAL_PTR(::AABB, AABB, get_aabb)
VARIANT_INTERNAL_PTR(Basis, BASIS, get_basis)
VARIANT_INTERNAL_PTR(Transform3D, TRANSFORM3D, get_transform)
VARIANT_INTERNAL_PTR(Projection, PROJECTION, get_projection)
VARIANT_INTERNAL_PTR(Color, COLOR, get_color)
VARIANT_INTERNAL_PTR(StringName, STRING_NAME, get_string_name)
VARIANT_INTERNAL_PTR(NodePath, NODE_PATH, get_node_path)
VARIANT_INTERNAL_PTR(::RID, RID, get_rid)
VARIANT_INTERNAL_PTR(Callable, CALLABLE, get_callable)
VARIANT_INTERNAL_PTR(Signal, SIGNAL, get_signal)
VARIANT_INTERNAL_PTR(Dictionary, DICTIONARY, get_dictionary)
VARIANT_INTERNAL_PTR(Array, ARRAY, get_array)
VARIANT_INTERNAL_PTR(PackedByteArray, PACKED_BYTE_ARRAY, get_byte_array)
VARIANT_INTERNAL_PTR(PackedInt32Array, PACKED_INT32_ARRAY, get_int32_array)
VARIANT_INTERNAL_PTR(PackedInt64Array, PACKED_INT64_ARRAY, get_int64_array)
VARIANT_INTERNAL_PTR(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_float32_array)
VARIANT_INTERNAL_PTR(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_float64_array)
VARIANT_INTERNAL_PTR(PackedStringArray, PACKED_STRING_ARRAY, get_string_array)
VARIANT_INTERNAL_PTR(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_vector2_array)
VARIANT_INTERNAL_PTR(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_vector3_array)
VARIANT_INTERNAL_PTR(PackedColorArray, PACKED_COLOR_ARRAY, get_color_array)
VARIANT_INTERNAL_PTR(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_vector4_array)

#undef VARIANT_INTERNAL_PTR

// Read and write a payload as T; the value must hold T's type.
template <typename T>
struct VariantInternalAccessor {
	static _FORCE_INLINE_ const T &get(const Variant *v) { return *VariantGetInternalPtr<T>::get_ptr(v); }
	static _FORCE_INLINE_ void set(Variant *v, const T &p_value) { *VariantGetInternalPtr<T>::get_ptr(v) = p_value; }
};

// Puts a default value of T's type into a value (releasing what it held).
template <typename T>
struct VariantInitializer {
	static _FORCE_INLINE_ void init(Variant *v) { VariantInternal::initialize(v, VariantGetInternalPtr<T>::type); }
};

// Makes a value hold T's type, keeping the payload when it already does.
template <typename T>
struct VariantTypeChanger {
	static _FORCE_INLINE_ void change(Variant *v) {
		if (VariantInternal::get_type(v) != VariantGetInternalPtr<T>::type) {
			VariantInternal::initialize(v, VariantGetInternalPtr<T>::type);
		}
	}
};

// How one element of a container becomes a value: a packed element is wrapped
// in its value type (narrow integers as INT, float as FLOAT), an Array element
// is taken as it is.
template <typename T>
_FORCE_INLINE_ Variant variant_from_element(const T &p_element) {
	return Variant(p_element);
}
_FORCE_INLINE_ const Variant &variant_from_element(const Variant &p_element) {
	return p_element;
}
_FORCE_INLINE_ Variant variant_from_element(const uint8_t &p_element) {
	return Variant((int64_t)p_element);
}
_FORCE_INLINE_ Variant variant_from_element(const int32_t &p_element) {
	return Variant((int64_t)p_element);
}
_FORCE_INLINE_ Variant variant_from_element(const float &p_element) {
	return Variant((double)p_element);
}
