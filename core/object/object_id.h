#pragma once

// The 64-bit identifier of a live object in the object registry: bits 0-23 are
// the registry slot, bits 24-62 the slot's validator, bit 63 is set for
// reference-counted objects; 0 is the null identifier.

#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class ObjectID {
	uint64_t id = 0;

public:
	_FORCE_INLINE_ bool is_ref_counted() const { return (id & (uint64_t(1) << 63)) != 0; }
	_FORCE_INLINE_ bool is_valid() const { return id != 0; }
	_FORCE_INLINE_ bool is_null() const { return id == 0; }
	_FORCE_INLINE_ operator uint64_t() const { return id; }
	_FORCE_INLINE_ operator int64_t() const { return (int64_t)id; }

	_FORCE_INLINE_ bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	_FORCE_INLINE_ bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	_FORCE_INLINE_ bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	_FORCE_INLINE_ void operator=(int64_t p_int64) { id = (uint64_t)p_int64; }
	_FORCE_INLINE_ void operator=(uint64_t p_uint64) { id = p_uint64; }

	_FORCE_INLINE_ uint32_t hash() const { return hash_one_uint64(id); }

	_FORCE_INLINE_ ObjectID() {}
	_FORCE_INLINE_ explicit ObjectID(uint64_t p_id) { id = p_id; }
	_FORCE_INLINE_ explicit ObjectID(int64_t p_id) { id = (uint64_t)p_id; }
};

static_assert(sizeof(ObjectID) == 8, "ObjectID is 64 bits.");
