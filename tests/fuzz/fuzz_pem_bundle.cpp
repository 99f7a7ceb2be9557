// The root-certificate bundle reader: PEM text split into its certificate
// blocks and decoded to DER. Every block it answers must decode to no more
// bytes than its Base64 text can hold, and parsing the re-encoded blocks
// must give the same bytes back.

#include "core/crypto/crypto_core.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"
#include "platform/host/trust_store.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	const std::string text((const char *)p_data, p_size);
	const std::vector<std::vector<uint8_t>> blocks = host::TrustStore::parse_pem(text);
	size_t total = 0;
	std::string again;
	for (const std::vector<uint8_t> &der : blocks) {
		FUZZ_CHECK(!der.empty());
		total += der.size();
		const String b64 = CryptoCore::b64_encode_str(der.data(), der.size());
		again += "-----BEGIN CERTIFICATE-----\n" + std::string(b64.utf8().get_data()) + "\n-----END CERTIFICATE-----\n";
	}
	FUZZ_CHECK(total <= p_size / 4 * 3 + 3);
	FUZZ_CHECK(host::TrustStore::parse_pem(again) == blocks);
	return 0;
}
