#pragma once

// Handle of a server object: one 64-bit id. The low half indexes a slot of
// the owner, the high half must equal that slot's validator. 0 is the null RID.

#include "core/templates/hashfuncs.h"

class RID {
	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return (uint32_t)(_id & 0xFFFFFFFF); }
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }
	// Key hash for the hashed containers: the id's 64-bit integer mix.
	_FORCE_INLINE_ uint32_t hash() const { return hash_one_uint64(_id); }

	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}

	_FORCE_INLINE_ RID() {}
};

static_assert(sizeof(RID) == 8, "An RID is one 64-bit id.");
