#pragma once

// The 39 built-in value types in type-number order, each with the C++ type of
// its payload. Tables that hold one entry per type (operators, constructors,
// method tables) generate their per-type parts from this one list instead of
// spelling the types out again.
//
// Usage: define a macro X(m_type, m_payload) and pass it to ORVEX_VARIANT_TYPES.
// m_type is the enumerator name inside Variant (Variant::m_type), m_payload the
// payload type: `void` for NIL and `Object` for OBJECT (whose payload is an
// object id and pointer, not an Object). The payload types are only named here;
// a user includes the headers of the ones it instantiates.

#define ORVEX_VARIANT_TYPES(X)            \
	X(NIL, void)                          \
	ORVEX_VARIANT_TYPES_BEFORE_OBJECT(X)  \
	X(OBJECT, Object)                     \
	ORVEX_VARIANT_TYPES_AFTER_OBJECT(X)

// The 37 types whose payload is a value of its own: all but NIL and OBJECT.
#define ORVEX_VARIANT_TYPES_NO_NIL_OBJECT(X) \
	ORVEX_VARIANT_TYPES_BEFORE_OBJECT(X)     \
	ORVEX_VARIANT_TYPES_AFTER_OBJECT(X)

#define ORVEX_VARIANT_TYPES_BEFORE_OBJECT(X) \
	X(BOOL, bool)                            \
	X(INT, int64_t)                          \
	X(FLOAT, double)                         \
	X(STRING, String)                        \
	X(VECTOR2, Vector2)                      \
	X(VECTOR2I, Vector2i)                    \
	X(RECT2, Rect2)                          \
	X(RECT2I, Rect2i)                        \
	X(VECTOR3, Vector3)                      \
	X(VECTOR3I, Vector3i)                    \
	X(TRANSFORM2D, Transform2D)              \
	X(VECTOR4, Vector4)                      \
	X(VECTOR4I, Vector4i)                    \
	X(PLANE, Plane)                          \
	X(QUATERNION, Quaternion)                \
	X(AABB, ::AABB)                          \
	X(BASIS, Basis)                          \
	X(TRANSFORM3D, Transform3D)              \
	X(PROJECTION, Projection)                \
	X(COLOR, Color)                          \
	X(STRING_NAME, StringName)               \
	X(NODE_PATH, NodePath)                   \
	X(RID, ::RID)

#define ORVEX_VARIANT_TYPES_AFTER_OBJECT(X)       \
	X(CALLABLE, Callable)                         \
	X(SIGNAL, Signal)                             \
	X(DICTIONARY, Dictionary)                     \
	X(ARRAY, Array)                               \
	X(PACKED_BYTE_ARRAY, PackedByteArray)         \
	X(PACKED_INT32_ARRAY, PackedInt32Array)       \
	X(PACKED_INT64_ARRAY, PackedInt64Array)       \
	X(PACKED_FLOAT32_ARRAY, PackedFloat32Array)   \
	X(PACKED_FLOAT64_ARRAY, PackedFloat64Array)   \
	X(PACKED_STRING_ARRAY, PackedStringArray)     \
	X(PACKED_VECTOR2_ARRAY, PackedVector2Array)   \
	X(PACKED_VECTOR3_ARRAY, PackedVector3Array)   \
	X(PACKED_COLOR_ARRAY, PackedColorArray)       \
	X(PACKED_VECTOR4_ARRAY, PackedVector4Array)

// The ten packed array types with their element types, in type-number order.
#define ORVEX_VARIANT_PACKED_TYPES(X)                 \
	X(PACKED_BYTE_ARRAY, uint8_t)                     \
	X(PACKED_INT32_ARRAY, int32_t)                    \
	X(PACKED_INT64_ARRAY, int64_t)                    \
	X(PACKED_FLOAT32_ARRAY, float)                    \
	X(PACKED_FLOAT64_ARRAY, double)                   \
	X(PACKED_STRING_ARRAY, String)                    \
	X(PACKED_VECTOR2_ARRAY, Vector2)                  \
	X(PACKED_VECTOR3_ARRAY, Vector3)                  \
	X(PACKED_COLOR_ARRAY, Color)                      \
	X(PACKED_VECTOR4_ARRAY, Vector4)
