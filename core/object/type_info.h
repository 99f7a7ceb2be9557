#pragma once

// What the method binder needs to know about enumerations and bit-field sets,
// kept light so that class headers can declare their enumerations right
// after the class: `VARIANT_ENUM_CAST(Object::ConnectFlags)` records the
// qualified name under which bound methods describe the enumeration
// (Object.ConnectFlags). A `BitField<E>` is a set of flags of the
// enumeration E, passed as an integer.
//
// The full type information, conversions and pointer-call encodings are in
// binder_common.h.

#include "core/error/error_list.h"
#include "core/math/math_defs.h"
#include "core/typedefs.h"

#include <type_traits>

// Width and kind of a numeric argument or result (the "metadata" of MethodInfo).
enum MethodArgumentMetadata : int {
	METADATA_NONE = 0,
	METADATA_INT_IS_INT8 = 1,
	METADATA_INT_IS_INT16 = 2,
	METADATA_INT_IS_INT32 = 3,
	METADATA_INT_IS_INT64 = 4,
	METADATA_INT_IS_UINT8 = 5,
	METADATA_INT_IS_UINT16 = 6,
	METADATA_INT_IS_UINT32 = 7,
	METADATA_INT_IS_UINT64 = 8,
	METADATA_REAL_IS_FLOAT = 9,
	METADATA_REAL_IS_DOUBLE = 10,
};

// The qualified C++ name of an enumeration, as written in VARIANT_ENUM_CAST.
template <typename T>
struct EnumTypeName;

#define VARIANT_ENUM_CAST(m_enum)                                         \
	template <>                                                           \
	struct EnumTypeName<m_enum> {                                         \
		static_assert(std::is_enum_v<m_enum>, #m_enum " is not an enum."); \
		static constexpr const char *qualified_name = #m_enum;            \
	};

// Bit-field sets name their enumeration the same way.
#define VARIANT_BITFIELD_CAST(m_enum) VARIANT_ENUM_CAST(m_enum)

// An enumeration whose every value is a set of flags (KeyModifierMask,
// PropertyUsageFlags, MethodFlags): described as a bit field even where it is
// passed as the plain enumeration, not only as a BitField<E>.
#define VARIANT_FLAG_SET_CAST(m_enum)                                     \
	template <>                                                           \
	struct EnumTypeName<m_enum> {                                         \
		static_assert(std::is_enum_v<m_enum>, #m_enum " is not an enum."); \
		static constexpr const char *qualified_name = #m_enum;            \
		static constexpr bool is_flag_set = true;                         \
	};

// Whether the plain enumeration T is described as a bit field.
template <typename T>
constexpr bool enum_is_flag_set() {
	if constexpr (requires { EnumTypeName<T>::is_flag_set; }) {
		return EnumTypeName<T>::is_flag_set;
	} else {
		return false;
	}
}

template <typename T>
class BitField {
	static_assert(std::is_enum_v<T>, "A bit field is a set of flags of an enumeration.");
	int64_t value = 0;

public:
	_FORCE_INLINE_ BitField<T> &set_flag(T p_flag) {
		value |= (int64_t)p_flag;
		return *this;
	}
	_FORCE_INLINE_ bool has_flag(T p_flag) const { return value & (int64_t)p_flag; }
	_FORCE_INLINE_ bool is_empty() const { return value == 0; }
	_FORCE_INLINE_ void clear_flag(T p_flag) { value &= ~(int64_t)p_flag; }
	_FORCE_INLINE_ void clear() { value = 0; }

	_FORCE_INLINE_ constexpr BitField() = default;
	_FORCE_INLINE_ constexpr BitField(int64_t p_value) :
			value(p_value) {}
	_FORCE_INLINE_ constexpr BitField(T p_value) :
			value((int64_t)p_value) {}
	_FORCE_INLINE_ operator int64_t() const { return value; }
};

VARIANT_ENUM_CAST(Error)
VARIANT_ENUM_CAST(Side)
VARIANT_ENUM_CAST(Corner)
VARIANT_ENUM_CAST(Orientation)
VARIANT_ENUM_CAST(ClockDirection)
VARIANT_ENUM_CAST(HorizontalAlignment)
VARIANT_ENUM_CAST(VerticalAlignment)
VARIANT_ENUM_CAST(InlineAlignment)
VARIANT_ENUM_CAST(EulerOrder)
