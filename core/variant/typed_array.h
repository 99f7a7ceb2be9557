#pragma once

// Arrays whose element type comes from a C++ type: a built-in value type, or
// an engine class (declared with the class declaration macro, which gives it
// `get_class_static`). TypedArray<Variant> is an untyped array.
//
// Built from an array of the same element type, a TypedArray shares it; built
// or assigned from any other array, it is a new typed array holding the other's
// elements, converted (Array::assign, which reports what does not convert).

#include "core/variant/array.h"
#include "core/variant/variant.h"

// The element type of a C++ type. Engine classes are OBJECT elements of their class.
template <typename T>
struct TypedContainerElement {
	static_assert(requires { T::get_class_static(); }, "Not a built-in value type nor an engine class.");
	static constexpr Variant::Type type = Variant::OBJECT;
	static StringName class_name() { return T::get_class_static(); }
};

#define MAKE_TYPED_CONTAINER_ELEMENT(m_type, m_variant_type)            \
	template <>                                                         \
	struct TypedContainerElement<m_type> {                              \
		static constexpr Variant::Type type = Variant::m_variant_type; \
		static StringName class_name() { return StringName(); }        \
	};

MAKE_TYPED_CONTAINER_ELEMENT(Variant, NIL)
MAKE_TYPED_CONTAINER_ELEMENT(bool, BOOL)
MAKE_TYPED_CONTAINER_ELEMENT(signed char, INT)
MAKE_TYPED_CONTAINER_ELEMENT(unsigned char, INT)
MAKE_TYPED_CONTAINER_ELEMENT(short, INT)
MAKE_TYPED_CONTAINER_ELEMENT(unsigned short, INT)
MAKE_TYPED_CONTAINER_ELEMENT(int, INT)
MAKE_TYPED_CONTAINER_ELEMENT(unsigned int, INT)
MAKE_TYPED_CONTAINER_ELEMENT(long, INT)
MAKE_TYPED_CONTAINER_ELEMENT(unsigned long, INT)
MAKE_TYPED_CONTAINER_ELEMENT(long long, INT)
MAKE_TYPED_CONTAINER_ELEMENT(unsigned long long, INT)
MAKE_TYPED_CONTAINER_ELEMENT(float, FLOAT)
MAKE_TYPED_CONTAINER_ELEMENT(double, FLOAT)
MAKE_TYPED_CONTAINER_ELEMENT(String, STRING)
MAKE_TYPED_CONTAINER_ELEMENT(Vector2, VECTOR2)
MAKE_TYPED_CONTAINER_ELEMENT(Vector2i, VECTOR2I)
MAKE_TYPED_CONTAINER_ELEMENT(Rect2, RECT2)
MAKE_TYPED_CONTAINER_ELEMENT(Rect2i, RECT2I)
MAKE_TYPED_CONTAINER_ELEMENT(Vector3, VECTOR3)
MAKE_TYPED_CONTAINER_ELEMENT(Vector3i, VECTOR3I)
MAKE_TYPED_CONTAINER_ELEMENT(Transform2D, TRANSFORM2D)
MAKE_TYPED_CONTAINER_ELEMENT(Vector4, VECTOR4)
MAKE_TYPED_CONTAINER_ELEMENT(Vector4i, VECTOR4I)
MAKE_TYPED_CONTAINER_ELEMENT(Plane, PLANE)
MAKE_TYPED_CONTAINER_ELEMENT(Quaternion, QUATERNION)
MAKE_TYPED_CONTAINER_ELEMENT(::AABB, AABB)
MAKE_TYPED_CONTAINER_ELEMENT(Basis, BASIS)
MAKE_TYPED_CONTAINER_ELEMENT(Transform3D, TRANSFORM3D)
MAKE_TYPED_CONTAINER_ELEMENT(Projection, PROJECTION)
MAKE_TYPED_CONTAINER_ELEMENT(Color, COLOR)
MAKE_TYPED_CONTAINER_ELEMENT(StringName, STRING_NAME)
MAKE_TYPED_CONTAINER_ELEMENT(NodePath, NODE_PATH)
MAKE_TYPED_CONTAINER_ELEMENT(::RID, RID)
MAKE_TYPED_CONTAINER_ELEMENT(Callable, CALLABLE)
MAKE_TYPED_CONTAINER_ELEMENT(Signal, SIGNAL)
MAKE_TYPED_CONTAINER_ELEMENT(Dictionary, DICTIONARY)
MAKE_TYPED_CONTAINER_ELEMENT(Array, ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedByteArray, PACKED_BYTE_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedInt32Array, PACKED_INT32_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedInt64Array, PACKED_INT64_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedStringArray, PACKED_STRING_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedVector2Array, PACKED_VECTOR2_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedVector3Array, PACKED_VECTOR3_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedColorArray, PACKED_COLOR_ARRAY)
MAKE_TYPED_CONTAINER_ELEMENT(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef MAKE_TYPED_CONTAINER_ELEMENT

template <typename T>
class TypedArray : public Array {
	typedef TypedContainerElement<T> Element;

	void _set_element_type() {
		set_typed(Element::type, Element::class_name(), Variant());
	}

	// Shares an array of the same element type, else fills this new one from it.
	void _take(const Array &p_array) {
		if (is_same_typed(p_array)) {
			_ref(p_array);
		} else {
			assign(p_array);
		}
	}

public:
	void operator=(const TypedArray &p_array) { Array::operator=(p_array); }
	void operator=(const Array &p_array) {
		if (is_same_typed(p_array)) {
			Array::operator=(p_array);
			return;
		}
		TypedArray<T> converted(p_array);
		Array::operator=(converted);
	}

	TypedArray(const Array &p_array) {
		_set_element_type();
		_take(p_array);
	}
	TypedArray(const Variant &p_variant) :
			TypedArray(p_variant.operator Array()) {}
	TypedArray(std::initializer_list<Variant> p_init) :
			TypedArray(Array(p_init)) {}
	TypedArray(const TypedArray &p_array) :
			Array(p_array) {}
	TypedArray() { _set_element_type(); }
};
