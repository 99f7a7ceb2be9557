#pragma once

// How the element of each packed array type is laid out, described once for
// every format that reads or writes packed arrays (the value encoder and
// decoder, the binary resource loader and saver, the text notation, JSON).
//
// An element is `components` numbers of one kind side by side (a Vector3 is
// three reals, a Color four 32-bit floats), or one string. Formats that store
// elements as their numbers in order read and write them through this
// description; each format keeps its own byte layout, checks and reports.
//
// Adding a packed type is adding a row to ORVEX_VARIANT_PACKED_TYPES
// (variant_type_list.h), for a new element type one PackedElementLayout
// specialization below, and its code in the one format that numbers types
// its own way (PACKED_ARRAY_CODES in resource_format_binary.h).

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/variant.h"
#include "core/variant/variant_type_list.h"

#include <utility>

// The kind of the numbers an element is made of.
enum class PackedComponent : uint8_t {
	BYTE, // One unsigned byte.
	INT32,
	INT64,
	FLOAT32,
	FLOAT64,
	REAL, // real_t: 32 bits in memory; some formats may store 64.
	STRING, // Not numbers: one String per element.
};

template <typename T>
struct PackedElementLayout;

#define ORVEX_PACKED_ELEMENT_LAYOUT(m_element, m_component, m_scalar, m_components) \
	template <>                                                                       \
	struct PackedElementLayout<m_element> {                                           \
		static constexpr PackedComponent component = PackedComponent::m_component;   \
		using Scalar = m_scalar;                                                      \
		static constexpr int components = m_components;                               \
	};

ORVEX_PACKED_ELEMENT_LAYOUT(uint8_t, BYTE, uint8_t, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(int32_t, INT32, int32_t, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(int64_t, INT64, int64_t, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(float, FLOAT32, float, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(double, FLOAT64, double, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(String, STRING, String, 1)
ORVEX_PACKED_ELEMENT_LAYOUT(Vector2, REAL, real_t, 2)
ORVEX_PACKED_ELEMENT_LAYOUT(Vector3, REAL, real_t, 3)
ORVEX_PACKED_ELEMENT_LAYOUT(Color, FLOAT32, float, 4)
ORVEX_PACKED_ELEMENT_LAYOUT(Vector4, REAL, real_t, 4)

#undef ORVEX_PACKED_ELEMENT_LAYOUT

// Everything a format needs to know about one packed array type, at compile
// time. `Element` is the stored type, `Scalar` the type of one component.
template <Variant::Type Type, typename T>
struct PackedArrayTraits : PackedElementLayout<T> {
	using Element = T;
	using Array = Vector<T>;
	static constexpr Variant::Type type = Type;
	static constexpr bool is_string = PackedElementLayout<T>::component == PackedComponent::STRING;
	static constexpr bool is_real = PackedElementLayout<T>::component == PackedComponent::REAL;
	// Bytes of one component in memory (0 for strings).
	static constexpr int component_size = is_string ? 0 : (int)sizeof(typename PackedElementLayout<T>::Scalar);

	static_assert(is_string || sizeof(T) == component_size * PackedElementLayout<T>::components, "A packed element must be its components with no padding.");

	// The components of the first element; the rest follow without gaps.
	static const typename PackedElementLayout<T>::Scalar *scalars(const T *p_data) {
		return reinterpret_cast<const typename PackedElementLayout<T>::Scalar *>(p_data);
	}
	static typename PackedElementLayout<T>::Scalar *scalars(T *p_data) {
		return reinterpret_cast<typename PackedElementLayout<T>::Scalar *>(p_data);
	}
};

// Calls p_visitor with a PackedArrayTraits<...>() value for p_type and returns
// true; returns false without calling it when p_type is not a packed array.
template <typename F>
bool visit_packed_array_type(Variant::Type p_type, F &&p_visitor) {
	switch (p_type) {
#define ORVEX_PACKED_CASE(m_type, m_element)                                   \
	case Variant::m_type:                                                      \
		std::forward<F>(p_visitor)(PackedArrayTraits<Variant::m_type, m_element>()); \
		return true;
		ORVEX_VARIANT_PACKED_TYPES(ORVEX_PACKED_CASE)
#undef ORVEX_PACKED_CASE
		default:
			return false;
	}
}
