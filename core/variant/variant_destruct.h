#pragma once

// The destructor table: for each type, a function that destroys a raw payload
// of that type in place (native extensions hold payloads, not Variants). Types
// whose payload owns nothing have no entry.

#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>

template <typename T>
struct VariantDestruct {
	// Releases what the payload owns. A String or packed array is left empty
	// (its buffer pointer null), as its destroyed form.
	static void ptr_destruct(void *p_base) {
		T *payload = reinterpret_cast<T *>(p_base);
		payload->~T();
		if constexpr (std::is_same_v<T, String>) {
			memset(p_base, 0, sizeof(T));
		}
	}
};

template <typename E>
struct VariantDestruct<Vector<E>> {
	static void ptr_destruct(void *p_base) {
		Vector<E> *payload = reinterpret_cast<Vector<E> *>(p_base);
		payload->~Vector<E>();
		memset(p_base, 0, sizeof(Vector<E>));
	}
};

// Fills the table; called once at start-up by the type registration.
void register_variant_destructors();
// Shutdown counterpart; the table keeps its entries.
void unregister_variant_destructors();
