// One-shot and incremental digests against the published test vectors
// (RFC 1321 for MD5, FIPS 180 for SHA-1 and SHA-256).

#include "core/crypto/crypto_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string hex(const unsigned char *p_bytes, int p_count) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (int i = 0; i < p_count; i++) {
		s += digits[p_bytes[i] >> 4];
		s += digits[p_bytes[i] & 0xf];
	}
	return s;
}

struct DigestVector {
	std::string input;
	const char *md5;
	const char *sha1;
	const char *sha256;
};

const std::vector<DigestVector> &vectors() {
	static const std::vector<DigestVector> v = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8", "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ "message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3", "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650" },
		{ "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89", "71c480df93d6ae2f1efad1447c66c9525e316218cf51fc8d9ed832f2daf18b73" },
		{ "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f", "761c457bf73b14d27e9e9265c46f4b4dda11f940", "db4bfcbd4da0cd85a60c3c37d3fbd8805c77f15fc6b1fdfe614ee0a7c8fdb4c0" },
		{ "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732", "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
		{ std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
	};
	return v;
}

TEST(CryptoCore, OneShotDigestsMatchPublishedVectors) {
	for (const DigestVector &v : vectors()) {
		const uint8_t *src = (const uint8_t *)v.input.data();
		const uint64_t len = v.input.size();
		unsigned char md5[16], sha1[20], sha256[32];
		ASSERT_EQ(CryptoCore::md5(src, len, md5), OK);
		ASSERT_EQ(CryptoCore::sha1(src, len, sha1), OK);
		ASSERT_EQ(CryptoCore::sha256(src, len, sha256), OK);
		const std::string label = v.input.substr(0, 20) + " (" + std::to_string(len) + " bytes)";
		EXPECT_EQ(hex(md5, 16), v.md5) << label;
		EXPECT_EQ(hex(sha1, 20), v.sha1) << label;
		EXPECT_EQ(hex(sha256, 32), v.sha256) << label;
	}
}

// Feeds the input in uneven pieces (crossing the 64-byte block boundaries),
// then reuses the same context for a second digest after start.
template <typename Ctx, int N>
std::string incremental(Ctx &p_ctx, const std::string &p_input) {
	EXPECT_EQ(p_ctx.start(), OK);
	const uint8_t *src = (const uint8_t *)p_input.data();
	size_t pos = 0;
	size_t piece = 1;
	while (pos < p_input.size()) {
		const size_t n = std::min(piece, p_input.size() - pos);
		EXPECT_EQ(p_ctx.update(src + pos, n), OK);
		pos += n;
		piece = piece * 3 + 1;
	}
	unsigned char out[N];
	EXPECT_EQ(p_ctx.finish(out), OK);
	return hex(out, N);
}

TEST(CryptoCore, ContextsMatchPublishedVectorsAndCanBeReused) {
	CryptoCore::MD5Context md5;
	CryptoCore::SHA1Context sha1;
	CryptoCore::SHA256Context sha256;
	for (const DigestVector &v : vectors()) {
		EXPECT_EQ((incremental<CryptoCore::MD5Context, 16>(md5, v.input)), v.md5);
		EXPECT_EQ((incremental<CryptoCore::SHA1Context, 20>(sha1, v.input)), v.sha1);
		EXPECT_EQ((incremental<CryptoCore::SHA256Context, 32>(sha256, v.input)), v.sha256);
	}
}

} // namespace
