// Script-facing AES in ECB and CBC, checked against the NIST vectors and
// OpenSSL, with the misuse reports.

#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"
#include "crypto_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

PackedByteArray hex_bytes(const std::string &p_hex) {
	return bytes(from_hex(p_hex));
}

PackedByteArray slice(const PackedByteArray &p_bytes, int64_t p_from, int64_t p_to) {
	return p_bytes.slice(p_from, p_to);
}

class AESContextTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	Ref<AESContext> aes;

	void SetUp() override {
		ClassDB::register_class<AESContext>();
		aes.instantiate();
	}
};

TEST_F(AESContextTest, MatchesNistVectorsInOneOrSeveralUpdates) {
	const PackedByteArray plain = hex_bytes(nist::PLAIN);
	const PackedByteArray iv = hex_bytes(nist::IV);
	for (const nist::Vector &v : nist::vectors()) {
		if (v.mode == nist::CFB) {
			continue;
		}
		const bool cbc = v.mode == nist::CBC;
		const PackedByteArray key = hex_bytes(v.key);
		const PackedByteArray cipher = hex_bytes(v.cipher);
		SCOPED_TRACE(std::string(cbc ? "CBC-" : "ECB-") + std::to_string(key.size() * 8));
		const AESContext::Mode enc = cbc ? AESContext::MODE_CBC_ENCRYPT : AESContext::MODE_ECB_ENCRYPT;
		const AESContext::Mode dec = cbc ? AESContext::MODE_CBC_DECRYPT : AESContext::MODE_ECB_DECRYPT;

		// One update over all four blocks.
		ASSERT_EQ(aes->start(enc, key, iv), OK);
		EXPECT_EQ(hex(aes->update(plain)), v.cipher);
		if (cbc) {
			EXPECT_EQ(hex(aes->get_iv_state()), hex(slice(cipher, 48, 64)));
		}
		aes->finish();

		// Two updates of 16 and 48 bytes: the chaining value carries over.
		ASSERT_EQ(aes->start(enc, key, iv), OK);
		PackedByteArray out = aes->update(slice(plain, 0, 16));
		if (cbc) {
			EXPECT_EQ(hex(aes->get_iv_state()), hex(slice(cipher, 0, 16)));
		}
		out.append_array(aes->update(slice(plain, 16, 64)));
		EXPECT_EQ(hex(out), v.cipher);
		aes->finish();

		// Decryption in two updates; the chaining value is the last input block.
		ASSERT_EQ(aes->start(dec, key, iv), OK);
		out = aes->update(slice(cipher, 0, 32));
		if (cbc) {
			EXPECT_EQ(hex(aes->get_iv_state()), hex(slice(cipher, 16, 32)));
		}
		out.append_array(aes->update(slice(cipher, 32, 64)));
		EXPECT_EQ(hex(out), nist::PLAIN);
		aes->finish();
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(AESContextTest, MatchesOpenSSLAndRoundTrips) {
	const std::vector<uint8_t> data = pattern_bytes(16 * 37, 2);
	const std::vector<uint8_t> iv = pattern_bytes(16, 3);
	for (bool cbc : { false, true }) {
		for (size_t key_len : { 16, 32 }) {
			const std::vector<uint8_t> key = pattern_bytes(key_len, 4);
			const EVP_CIPHER *cipher = cbc ? (key_len == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc()) : (key_len == 32 ? EVP_aes_256_ecb() : EVP_aes_128_ecb());
			std::vector<uint8_t> expected(data.size());
			int len = 0;
			EVP_CIPHER_CTX *evp = EVP_CIPHER_CTX_new();
			EVP_EncryptInit_ex(evp, cipher, nullptr, key.data(), cbc ? iv.data() : nullptr);
			EVP_CIPHER_CTX_set_padding(evp, 0);
			EVP_EncryptUpdate(evp, expected.data(), &len, data.data(), (int)data.size());
			EVP_CIPHER_CTX_free(evp);
			ASSERT_EQ((size_t)len, data.size());

			const PackedByteArray src = bytes(data);
			ASSERT_EQ(aes->start(cbc ? AESContext::MODE_CBC_ENCRYPT : AESContext::MODE_ECB_ENCRYPT, bytes(key), bytes(iv)), OK);
			const PackedByteArray enc = aes->update(src);
			aes->finish();
			EXPECT_EQ(hex(enc), to_hex(expected.data(), expected.size())) << (cbc ? "CBC " : "ECB ") << key_len;
			// The source is never modified.
			EXPECT_EQ(hex(src), to_hex(data.data(), data.size()));

			ASSERT_EQ(aes->start(cbc ? AESContext::MODE_CBC_DECRYPT : AESContext::MODE_ECB_DECRYPT, bytes(key), bytes(iv)), OK);
			EXPECT_EQ(hex(aes->update(enc)), to_hex(data.data(), data.size()));
			aes->finish();
		}
	}
}

TEST_F(AESContextTest, StartRefusesBadArgumentsAndChangesNothing) {
	const PackedByteArray key16 = bytes(pattern_bytes(16, 1));
	const PackedByteArray iv = hex_bytes(nist::IV);
	struct Case {
		int mode;
		PackedByteArray key;
		PackedByteArray iv;
		Error err;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 4, key16, iv, ERR_INVALID_PARAMETER, "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER", "Invalid mode requested." },
		{ -1, key16, iv, ERR_INVALID_PARAMETER, "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER", "Invalid mode requested." },
		{ 0, bytes(pattern_bytes(24, 1)), iv, ERR_INVALID_PARAMETER, "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER", "AES key must be either 16 or 32 bytes" },
		{ 2, PackedByteArray(), iv, ERR_INVALID_PARAMETER, "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER", "AES key must be either 16 or 32 bytes" },
		{ 2, key16, bytes(pattern_bytes(15, 1)), ERR_INVALID_PARAMETER, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER", "The initialization vector (IV) must be exactly 16 bytes." },
		{ 3, key16, PackedByteArray(), ERR_INVALID_PARAMETER, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER", "The initialization vector (IV) must be exactly 16 bytes." },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(aes->start((AESContext::Mode)c.mode, c.key, c.iv), c.err) << c.error;
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		EXPECT_EQ(capture.errors[0].function, "start");
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		// Still not started.
		EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
	}

	// ECB ignores the IV, whatever its length; there is no chaining value to read.
	capture.clear();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key16, bytes(pattern_bytes(5, 1))), OK);
	EXPECT_TRUE(aes->get_iv_state().is_empty());
	aes->finish();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, key16), OK);
	aes->finish();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.errors[0].message, "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");

	// A second start leaves the running CBC stream as it was.
	capture.clear();
	const PackedByteArray plain = hex_bytes(nist::PLAIN);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, hex_bytes(nist::KEY128), iv), OK);
	PackedByteArray out = aes->update(slice(plain, 0, 16));
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, bytes(pattern_bytes(32, 9)), PackedByteArray()), ERR_ALREADY_IN_USE);
	out.append_array(aes->update(slice(plain, 16, 64)));
	EXPECT_EQ(hex(out), nist::vectors()[2].cipher);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"mode != MODE_MAX\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.errors[0].message, "AESContext already started. Call 'finish' before starting a new one.");
}

TEST_F(AESContextTest, UpdateRefusesPartialBlocksAndUnstartedUse) {
	// Not started (also after finish, and finish on an idle context is harmless).
	aes->finish();
	EXPECT_TRUE(aes->update(bytes(pattern_bytes(16, 1))).is_empty());
	EXPECT_TRUE(aes->get_iv_state().is_empty());

	const PackedByteArray iv = hex_bytes(nist::IV);
	for (AESContext::Mode mode : { AESContext::MODE_ECB_ENCRYPT, AESContext::MODE_CBC_DECRYPT }) {
		ASSERT_EQ(aes->start(mode, hex_bytes(nist::KEY256), iv), OK);
		// An empty source gives an empty result without a report.
		EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
		EXPECT_TRUE(aes->update(bytes(pattern_bytes(15, 1))).is_empty());
		EXPECT_TRUE(aes->update(bytes(pattern_bytes(33, 1))).is_empty());
		if (mode == AESContext::MODE_CBC_DECRYPT) {
			EXPECT_EQ(hex(aes->get_iv_state()), nist::IV);
		}
		aes->finish();
	}
	const std::vector<std::string> expected = {
		"Condition \"mode < 0 || mode >= MODE_MAX\" is true. Returning: PackedByteArray()",
		"Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray()",
		"Condition \"len % 16\" is true. Returning: PackedByteArray()",
		"Condition \"len % 16\" is true. Returning: PackedByteArray()",
		"Condition \"len % 16\" is true. Returning: PackedByteArray()",
		"Condition \"len % 16\" is true. Returning: PackedByteArray()",
	};
	EXPECT_EQ(capture.texts(), expected);
	ASSERT_EQ(capture.errors.size(), expected.size());
	EXPECT_EQ(capture.errors[0].message, "AESContext not started. Call 'start' before calling 'update'.");
	EXPECT_EQ(capture.errors[2].message, "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
}

TEST_F(AESContextTest, ScriptsReachTheBoundMethodsAndDefaults) {
	EXPECT_EQ(ClassDB::get_integer_constant("AESContext", "MODE_ECB_ENCRYPT"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("AESContext", "MODE_CBC_DECRYPT"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("AESContext", "MODE_MAX"), 4);

	Object *obj = ClassDB::instantiate("AESContext");
	ASSERT_NE(obj, nullptr);
	Ref<AESContext> script_aes(Object::cast_to<AESContext>(obj));
	ASSERT_TRUE(script_aes.is_valid());
	// The IV argument defaults to an empty array.
	EXPECT_EQ((int)script_aes->call("start", (int)AESContext::MODE_ECB_ENCRYPT, hex_bytes(nist::KEY128)), OK);
	EXPECT_EQ(hex(script_aes->call("update", hex_bytes(nist::PLAIN))), nist::vectors()[0].cipher);
	script_aes->call("finish");
	EXPECT_EQ((int)script_aes->call("start", (int)AESContext::MODE_CBC_ENCRYPT, hex_bytes(nist::KEY128), hex_bytes(nist::IV)), OK);
	EXPECT_EQ(hex(script_aes->call("update", hex_bytes(nist::PLAIN))), nist::vectors()[2].cipher);
	EXPECT_EQ(hex(script_aes->call("get_iv_state")), nist::vectors()[2].cipher + 96);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
