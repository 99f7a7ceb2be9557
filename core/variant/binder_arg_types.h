#pragma once

// The declared Variant types of a bound function's parameters and result,
// shared by the built-in method and utility function binders.

#include "core/object/binder_common.h"

#include <type_traits>

namespace binder_types {

template <typename T>
using Plain = std::remove_cvref_t<T>;

// NIL for a Variant (any value) or no result, INT for an enumeration,
// otherwise the type's own Variant type.
template <typename T>
constexpr Variant::Type type_of() {
	using D = Plain<T>;
	if constexpr (std::is_void_v<D> || std::is_same_v<D, Variant>) {
		return Variant::NIL;
	} else if constexpr (std::is_enum_v<D>) {
		return Variant::INT;
	} else {
		return GetTypeInfo<D>::VARIANT_TYPE;
	}
}

// The argument-type function: one per parameter list, NIL outside it
// (negative indexes included).
template <typename... P>
Variant::Type argument_type(int p_index) {
	static constexpr Variant::Type types[sizeof...(P) + 1] = { type_of<P>()..., Variant::NIL };
	return (unsigned int)p_index < sizeof...(P) ? types[p_index] : Variant::NIL;
}

} // namespace binder_types
