// The crypto core against published test vectors (RFC 1321 for MD5, FIPS 180
// for SHA-1 and SHA-256, NIST SP 800-38A for AES, RFC 4648 for Base64) and
// against OpenSSL's libcrypto on other data.

#include "core/crypto/crypto_core.h"

#include "core/os/os.h"
#include "crypto_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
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

TEST(CryptoCore, DigestsMatchOpenSSL) {
	CryptoCore::SHA256Context sha256_ctx;
	for (size_t len : { 0, 1, 55, 56, 63, 64, 65, 127, 128, 1000, 65537 }) {
		const std::vector<uint8_t> data = pattern_bytes(len, (uint32_t)len);
		unsigned char ours[32], theirs[EVP_MAX_MD_SIZE];
		unsigned int theirs_len = 0;

		ASSERT_EQ(CryptoCore::md5(data.data(), len, ours), OK);
		ASSERT_EQ(EVP_Digest(data.data(), len, theirs, &theirs_len, EVP_md5(), nullptr), 1);
		EXPECT_EQ(to_hex(ours, 16), to_hex(theirs, theirs_len)) << "MD5 of " << len << " bytes";

		ASSERT_EQ(CryptoCore::sha1(data.data(), len, ours), OK);
		ASSERT_EQ(EVP_Digest(data.data(), len, theirs, &theirs_len, EVP_sha1(), nullptr), 1);
		EXPECT_EQ(to_hex(ours, 20), to_hex(theirs, theirs_len)) << "SHA-1 of " << len << " bytes";

		// Both SHA-256 forms give SHA-256, never SHA-224.
		ASSERT_EQ(EVP_Digest(data.data(), len, theirs, &theirs_len, EVP_sha256(), nullptr), 1);
		ASSERT_EQ(theirs_len, 32u);
		ASSERT_EQ(CryptoCore::sha256(data.data(), len, ours), OK);
		EXPECT_EQ(to_hex(ours, 32), to_hex(theirs, 32)) << "SHA-256 of " << len << " bytes";
		ASSERT_EQ(sha256_ctx.start(), OK);
		ASSERT_EQ(sha256_ctx.update(data.data(), len), OK);
		ASSERT_EQ(sha256_ctx.finish(ours), OK);
		EXPECT_EQ(to_hex(ours, 32), to_hex(theirs, 32)) << "SHA-256 context over " << len << " bytes";
	}
}

/* AES */

// Runs the mode over the whole buffer: ECB block by block, CBC and CFB in one call.
Error core_aes(CryptoCore::AESContext &p_ctx, nist::Mode p_mode, bool p_encrypt, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst, size_t p_len) {
	switch (p_mode) {
		case nist::ECB:
			for (size_t i = 0; i < p_len; i += 16) {
				Error err = p_encrypt ? p_ctx.encrypt_ecb(p_src + i, r_dst + i) : p_ctx.decrypt_ecb(p_src + i, r_dst + i);
				if (err != OK) {
					return err;
				}
			}
			return OK;
		case nist::CBC:
			return p_encrypt ? p_ctx.encrypt_cbc(p_len, p_iv, p_src, r_dst) : p_ctx.decrypt_cbc(p_len, p_iv, p_src, r_dst);
		case nist::CFB:
			return p_encrypt ? p_ctx.encrypt_cfb(p_len, p_iv, p_src, r_dst) : p_ctx.decrypt_cfb(p_len, p_iv, p_src, r_dst);
	}
	return FAILED;
}

std::vector<uint8_t> openssl_aes(nist::Mode p_mode, bool p_encrypt, const std::vector<uint8_t> &p_key, const uint8_t *p_iv, const std::vector<uint8_t> &p_src) {
	const bool k256 = p_key.size() == 32;
	const EVP_CIPHER *cipher = nullptr;
	switch (p_mode) {
		case nist::ECB:
			cipher = k256 ? EVP_aes_256_ecb() : EVP_aes_128_ecb();
			break;
		case nist::CBC:
			cipher = k256 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
			break;
		case nist::CFB:
			cipher = k256 ? EVP_aes_256_cfb128() : EVP_aes_128_cfb128();
			break;
	}
	EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
	std::vector<uint8_t> out(p_src.size() + 32);
	int len = 0, tail = 0;
	EVP_CipherInit_ex(ctx, cipher, nullptr, p_key.data(), p_mode == nist::ECB ? nullptr : p_iv, p_encrypt ? 1 : 0);
	EVP_CIPHER_CTX_set_padding(ctx, 0);
	EVP_CipherUpdate(ctx, out.data(), &len, p_src.data(), (int)p_src.size());
	EVP_CipherFinal_ex(ctx, out.data() + len, &tail);
	EVP_CIPHER_CTX_free(ctx);
	out.resize(len + tail);
	return out;
}

const char *mode_name(nist::Mode p_mode) {
	return p_mode == nist::ECB ? "ECB" : (p_mode == nist::CBC ? "CBC" : "CFB");
}

TEST(CryptoCore, AESMatchesNistVectors) {
	const std::vector<uint8_t> plain = from_hex(nist::PLAIN);
	for (const nist::Vector &v : nist::vectors()) {
		const std::vector<uint8_t> key = from_hex(v.key);
		const std::vector<uint8_t> expected = from_hex(v.cipher);
		const uint32_t bits = (uint32_t)key.size() * 8;
		SCOPED_TRACE(std::string(mode_name(v.mode)) + "-" + std::to_string(bits));
		CryptoCore::AESContext aes;

		std::vector<uint8_t> iv = from_hex(nist::IV);
		std::vector<uint8_t> cipher(plain.size());
		ASSERT_EQ(aes.set_encode_key(key.data(), bits), OK);
		ASSERT_EQ(core_aes(aes, v.mode, true, iv.data(), plain.data(), cipher.data(), plain.size()), OK);
		EXPECT_EQ(to_hex(cipher.data(), cipher.size()), v.cipher);
		if (v.mode != nist::ECB) {
			// The chaining value left behind is the last ciphertext block.
			EXPECT_EQ(to_hex(iv.data(), 16), to_hex(expected.data() + 48, 16));
		}

		// ECB and CBC decrypt with the decryption schedule, CFB with the encryption one.
		if (v.mode != nist::CFB) {
			ASSERT_EQ(aes.set_decode_key(key.data(), bits), OK);
		}
		iv = from_hex(nist::IV);
		std::vector<uint8_t> back(plain.size());
		ASSERT_EQ(core_aes(aes, v.mode, false, iv.data(), expected.data(), back.data(), back.size()), OK);
		EXPECT_EQ(to_hex(back.data(), back.size()), nist::PLAIN);
	}
}

TEST(CryptoCore, AESMatchesOpenSSLInPlace) {
	for (nist::Mode mode : { nist::ECB, nist::CBC, nist::CFB }) {
		for (size_t key_len : { 16, 32 }) {
			// CFB takes any length; ECB and CBC whole blocks.
			for (size_t len : { 0, 1, 15, 16, 17, 100, 1024, 4099 }) {
				if (mode != nist::CFB && len % 16) {
					continue;
				}
				SCOPED_TRACE(std::string(mode_name(mode)) + "-" + std::to_string(key_len * 8) + " over " + std::to_string(len) + " bytes");
				const std::vector<uint8_t> key = pattern_bytes(key_len, 7);
				const std::vector<uint8_t> iv0 = pattern_bytes(16, 11);
				const std::vector<uint8_t> plain = pattern_bytes(len, (uint32_t)len);
				const std::vector<uint8_t> expected = openssl_aes(mode, true, key, iv0.data(), plain);

				CryptoCore::AESContext aes;
				ASSERT_EQ(aes.set_encode_key(key.data(), (uint32_t)key_len * 8), OK);
				std::vector<uint8_t> buf = plain;
				std::vector<uint8_t> iv = iv0;
				ASSERT_EQ(core_aes(aes, mode, true, iv.data(), buf.data(), buf.data(), len), OK);
				EXPECT_EQ(buf, expected);

				if (mode != nist::CFB) {
					ASSERT_EQ(aes.set_decode_key(key.data(), (uint32_t)key_len * 8), OK);
				}
				iv = iv0;
				ASSERT_EQ(core_aes(aes, mode, false, iv.data(), buf.data(), buf.data(), len), OK);
				EXPECT_EQ(buf, plain);
			}
		}
	}
}

// Each CFB call starts at feedback offset 0: a stream split at a multiple of
// 16 bytes matches one call, any other split diverges after the first piece.
TEST(CryptoCore, CfbRestartsTheFeedbackOffsetOnEveryCall) {
	const std::vector<uint8_t> key = from_hex(nist::KEY128);
	const std::vector<uint8_t> plain = from_hex(nist::PLAIN);
	const std::vector<uint8_t> expected = from_hex(nist::vectors()[4].cipher);
	ASSERT_EQ(nist::vectors()[4].mode, nist::CFB);
	CryptoCore::AESContext aes;
	ASSERT_EQ(aes.set_encode_key(key.data(), 128), OK);

	for (size_t split : { 16, 32, 5, 20 }) {
		std::vector<uint8_t> iv = from_hex(nist::IV);
		std::vector<uint8_t> out(plain.size());
		ASSERT_EQ(aes.encrypt_cfb(split, iv.data(), plain.data(), out.data()), OK);
		ASSERT_EQ(aes.encrypt_cfb(plain.size() - split, iv.data(), plain.data() + split, out.data() + split), OK);
		EXPECT_TRUE(std::equal(out.begin(), out.begin() + split, expected.begin())) << "split at " << split;
		EXPECT_EQ(out == expected, split % 16 == 0) << "split at " << split;
	}
}

TEST(CryptoCore, AESRefusesBadKeySizesAndPartialCbcBlocks) {
	const std::vector<uint8_t> key = pattern_bytes(32, 3);
	CryptoCore::AESContext aes;
	for (uint32_t bits : { 128, 192, 256 }) {
		EXPECT_EQ(aes.set_encode_key(key.data(), bits), OK) << bits;
		EXPECT_EQ(aes.set_decode_key(key.data(), bits), OK) << bits;
	}
	for (uint32_t bits : { 0, 64, 129, 512 }) {
		EXPECT_EQ(aes.set_encode_key(key.data(), bits), FAILED) << bits;
		EXPECT_EQ(aes.set_decode_key(key.data(), bits), FAILED) << bits;
	}

	ASSERT_EQ(aes.set_encode_key(key.data(), 256), OK);
	const std::vector<uint8_t> src = pattern_bytes(48, 5);
	for (size_t len : { 1, 15, 17, 47 }) {
		std::vector<uint8_t> iv = pattern_bytes(16, 9);
		std::vector<uint8_t> dst(48, 0xAA);
		EXPECT_EQ(aes.encrypt_cbc(len, iv.data(), src.data(), dst.data()), FAILED) << len;
		EXPECT_EQ(aes.decrypt_cbc(len, iv.data(), src.data(), dst.data()), FAILED) << len;
		EXPECT_EQ(iv, pattern_bytes(16, 9)) << len;
	}
}

/* Base64 */

TEST(CryptoCore, Base64MatchesRfc4648) {
	const std::pair<const char *, const char *> cases[] = {
		{ "", "" },
		{ "f", "Zg==" },
		{ "fo", "Zm8=" },
		{ "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" },
		{ "fooba", "Zm9vYmE=" },
		{ "foobar", "Zm9vYmFy" },
	};
	for (const auto &c : cases) {
		const size_t len = strlen(c.first);
		EXPECT_EQ(to_std(CryptoCore::b64_encode_str((const uint8_t *)c.first, len)), c.second) << c.first;

		uint8_t out[16];
		uint64_t out_len = 99;
		ASSERT_EQ(CryptoCore::b64_decode(out, sizeof(out), &out_len, (const uint8_t *)c.second, strlen(c.second)), OK) << c.second;
		EXPECT_EQ(std::string((const char *)out, out_len), c.first);
	}
}

TEST(CryptoCore, Base64MatchesOpenSSL) {
	for (size_t len = 0; len <= 200; len += (len < 40 ? 1 : 37)) {
		const std::vector<uint8_t> data = pattern_bytes(len, (uint32_t)len + 100);
		std::vector<unsigned char> theirs(len / 3 * 4 + 8);
		const int theirs_len = EVP_EncodeBlock(theirs.data(), data.data(), (int)len);
		const std::string expected((const char *)theirs.data(), theirs_len);
		EXPECT_EQ(to_std(CryptoCore::b64_encode_str(data.data(), len)), expected) << len;

		// The buffer form needs room for a closing zero beyond the text.
		std::vector<uint8_t> text(expected.size() + 1);
		uint64_t text_len = 0;
		ASSERT_EQ(CryptoCore::b64_encode(text.data(), text.size(), &text_len, data.data(), len), OK) << len;
		EXPECT_EQ(std::string((const char *)text.data(), text_len), expected) << len;
		if (len > 0) {
			EXPECT_EQ(CryptoCore::b64_encode(text.data(), expected.size(), &text_len, data.data(), len), FAILED) << len;
		}

		std::vector<uint8_t> back(len + 1);
		uint64_t back_len = 0;
		ASSERT_EQ(CryptoCore::b64_decode(back.data(), back.size(), &back_len, (const uint8_t *)expected.data(), expected.size()), OK) << len;
		back.resize(back_len);
		EXPECT_EQ(back, data) << len;
	}
}

TEST(CryptoCore, Base64DecodeRefusesSmallCapacityAndForeignCharacters) {
	uint8_t out[8];
	uint64_t out_len = 0;
	const char *text = "Zm9vYmFy"; // 6 bytes
	EXPECT_EQ(CryptoCore::b64_decode(out, 5, &out_len, (const uint8_t *)text, 8), FAILED);
	EXPECT_EQ(CryptoCore::b64_decode(out, 6, &out_len, (const uint8_t *)text, 8), OK);
	EXPECT_EQ(out_len, 6u);
	for (const char *bad : { "Zm9v*mFy", "Zm9v YmFy!", "Zm-_", "Zg=a" }) {
		EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &out_len, (const uint8_t *)bad, strlen(bad)), FAILED) << bad;
	}
}

TEST(CryptoCore, Base64DecodeNeedsWholeGroupsOfFour) {
	// Digits and equals signs must fill groups of four; line breaks and
	// spaces at line ends do not count.
	const std::pair<const char *, const char *> cases[] = {
		{ "QUJD", "ABC" },
		{ "QQ==", "A" },
		{ "QUI=", "AB" },
		{ "QUJD\r\nQUJD\n", "ABCABC" },
		{ "QUJD  \nQQ==  ", "ABCA" },
		{ "\n", "" },
		{ "QUJDQ", nullptr },
		{ "QQ", nullptr },
		{ "QUI", nullptr },
		{ "Q", nullptr },
		{ "QQ=", nullptr },
		{ "QUJD\nQQ", nullptr },
		{ "QUJDQUJDQ===", nullptr },
	};
	for (const auto &c : cases) {
		uint8_t out[16];
		uint64_t out_len = 99;
		const Error err = CryptoCore::b64_decode(out, sizeof(out), &out_len, (const uint8_t *)c.first, strlen(c.first));
		if (c.second) {
			ASSERT_EQ(err, OK) << c.first;
			EXPECT_EQ(std::string((const char *)out, out_len), c.second) << c.first;
		} else {
			EXPECT_EQ(err, FAILED) << c.first;
			EXPECT_EQ(out_len, 0u) << c.first;
		}
	}
}

/* Random generator */

// An OS whose entropy source counts its requests and fails when told to.
class EntropyOS : public OS {
public:
	bool fail = false;
	int calls = 0;
	int64_t bytes = 0;

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		calls++;
		bytes += p_bytes;
		return fail ? FAILED : OS::get_entropy(r_buffer, p_bytes);
	}
};

class RandomGeneratorTest : public ::testing::Test {
protected:
	EntropyOS *os = nullptr;
	ErrorCapture *capture = nullptr;

	void SetUp() override {
		os = memnew(EntropyOS);
		ASSERT_EQ(OS::get_singleton(), os) << "These tests drive the entropy source of the OS singleton.";
		capture = new ErrorCapture;
	}
	void TearDown() override {
		delete capture;
		memdelete(os);
	}
};

TEST_F(RandomGeneratorTest, DrawsUpTo1024BytesAfterSeedingFromTheOS) {
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	// The OS source delivers at least its threshold of 256 bytes per seeding.
	EXPECT_GE(os->bytes, 256);

	uint8_t a[1025] = {}, b[1025] = {};
	EXPECT_EQ(rng.get_random_bytes(a, 0), OK);
	EXPECT_EQ(to_hex(a, 16), std::string(32, '0'));
	ASSERT_EQ(rng.get_random_bytes(a, 1024), OK);
	ASSERT_EQ(rng.get_random_bytes(b, 1024), OK);
	EXPECT_NE(memcmp(a, b, 1024), 0);
	EXPECT_NE(to_hex(a + 1008, 16), std::string(32, '0'));
	EXPECT_TRUE(capture->errors.empty());

	EXPECT_EQ(rng.get_random_bytes(a, 1025), FAILED);
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].function, "get_random_bytes");
	EXPECT_EQ(capture->errors[0].error, "Condition \"ret\" is true. Returning: FAILED");
}

TEST_F(RandomGeneratorTest, SeedingFailsWhenTheOSSourceFails) {
	os->fail = true;
	CryptoCore::RandomGenerator rng;
	EXPECT_EQ(rng.init(), FAILED);
	ASSERT_GE(capture->errors.size(), 2u);
	EXPECT_EQ(capture->errors.front().function, "_entropy_poll");
	EXPECT_EQ(capture->errors.front().error, "Condition \"err\" is true. Returning: -0x003C");
	EXPECT_EQ(capture->errors.back().function, "init");
	EXPECT_EQ(capture->errors.back().error, "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_EQ(capture->errors.back().message, " failed\n  ! mbedtls_ctr_drbg_seed returned an error -52.");

	// The callback itself delivers nothing on failure.
	uint8_t buf[8];
	size_t delivered = 99;
	EXPECT_EQ(CryptoCore::RandomGenerator::_entropy_poll(nullptr, buf, sizeof(buf), &delivered), -0x003C);
	EXPECT_EQ(delivered, 0u);
	os->fail = false;
	EXPECT_EQ(CryptoCore::RandomGenerator::_entropy_poll(nullptr, buf, sizeof(buf), &delivered), 0);
	EXPECT_EQ(delivered, sizeof(buf));
}

// An unseeded DRBG would hand out predictable bytes: it refuses instead.
TEST_F(RandomGeneratorTest, RefusesToDrawBeforeSeeding) {
	uint8_t buf[16] = {};
	{
		CryptoCore::RandomGenerator rng;
		EXPECT_EQ(rng.get_random_bytes(buf, 16), ERR_UNCONFIGURED);
	}
	EXPECT_EQ(capture->errors.size(), 1u);
	{
		os->fail = true;
		CryptoCore::RandomGenerator rng;
		EXPECT_EQ(rng.init(), FAILED);
		capture->clear();
		EXPECT_EQ(rng.get_random_bytes(buf, 16), ERR_UNCONFIGURED);
	}
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].error, "Condition \"!seeded\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(to_hex(buf, 16), std::string(32, '0'));
}

} // namespace
