#pragma once

// The exclusion sets of the 2D and 3D physics query objects, as scripts see
// them: arrays of RIDs.

#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

// Empties the set (keeping its storage) and inserts each element converted to
// an RID, in array order: duplicates collapse, elements that are no RID become
// the empty RID.
inline void physics_rid_set_fill(HashSet<RID> &r_set, const TypedArray<RID> &p_array) {
	r_set.clear();
	for (int64_t i = 0; i < p_array.size(); i++) {
		r_set.insert(p_array[i]);
	}
}

// The members of the set in the order of their first insertion.
inline TypedArray<RID> physics_rid_set_to_array(const HashSet<RID> &p_set) {
	TypedArray<RID> array;
	array.resize(p_set.size());
	int64_t i = 0;
	for (const RID &rid : p_set) {
		array[i++] = rid;
	}
	return array;
}
