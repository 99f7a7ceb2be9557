#pragma once

// Raw AES for scripts: ECB or CBC with a 128-bit or 256-bit key over whole
// 16-byte blocks. It neither pads nor authenticates: the caller supplies
// whole blocks and must add its own integrity check; ECB reveals repeated
// blocks. In CBC the chaining value carries over from one `update` to the
// next, so a long message may be processed in pieces, and `get_iv_state`
// reads it back.

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class AESContext : public RefCounted {
	OVCLASS(AESContext, RefCounted);

public:
	// Decrypt modes are odd; CBC modes are 2 and up. MODE_MAX means not
	// started. A fixed underlying type keeps out-of-range values from scripts
	// well defined.
	enum Mode : int {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESContext ctx;
	// The CBC chaining value; empty when not started and in ECB modes.
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	PackedByteArray update(const PackedByteArray &p_src);
	PackedByteArray get_iv_state();
	void finish();

	AESContext() {}
};

VARIANT_ENUM_CAST(AESContext::Mode)
