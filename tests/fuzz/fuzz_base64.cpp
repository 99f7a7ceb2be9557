// Base64 decoding: CryptoCore's decoder over raw bytes, and the Marshalls
// decoders (bytes, UTF-8 text, and values without objects) over the text.

#include "core/core_bind_marshalls.h"
#include "core/crypto/crypto_core.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	std::vector<uint8_t> out(p_size / 4 * 3 + 4);
	uint64_t len = 0;
	if (CryptoCore::b64_decode(out.data(), out.size(), &len, p_data, p_size) == OK) {
		FUZZ_CHECK(len <= out.size());
	}
	CoreBind::Marshalls *marshalls = CoreBind::Marshalls::get_singleton();
	const String text = fuzz::to_text(p_data, p_size);
	(void)marshalls->base64_to_raw(text);
	(void)marshalls->base64_to_utf8(text);
	(void)marshalls->base64_to_variant(text, false);
	return 0;
}
