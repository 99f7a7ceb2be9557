#pragma once

// Incremental MD5, SHA-1 or SHA-256 over a stream of byte chunks, for scripts:
// `start` with a hash type, any number of `update`, then `finish` for the
// digest, after which the object may be started again.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class HashingContext : public RefCounted {
	OVCLASS(HashingContext, RefCounted);

public:
	// A fixed underlying type keeps out-of-range values from scripts well defined.
	enum HashType : int {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

private:
	// The active CryptoCore context of the recorded type, or null when idle.
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext() override;
};

VARIANT_ENUM_CAST(HashingContext::HashType)
