#pragma once

// Former method hashes that the class database has no compatibility binding
// for: per class and method, the hash that a library built against an older
// interface asks for, mapped to the hash of the binding that serves it today.
// The method-bind look-up of the interface consults it only after the class
// database found the method but no binding with the requested hash.
//
// Filled by the extension manager's constructor, emptied by its destructor;
// read-only, and read without a lock, in between.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class OVExtensionSpecialCompatHashes {
	struct HashMapping {
		StringName method;
		uint32_t legacy_hash = 0;
		uint32_t current_hash = 0;
	};

	// Keyed by class name; each list in table order.
	static HashMap<StringName, LocalVector<HashMapping>> mappings;

public:
	static void initialize();
	static void finalize();

	// On a hit writes the current hash and answers true; on a miss leaves
	// r_current_hash unchanged. Only the class under which an entry is
	// listed answers for it, not its subclasses.
	static bool find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
};
