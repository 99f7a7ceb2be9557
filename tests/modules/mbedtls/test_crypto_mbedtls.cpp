// The mbedTLS crypto classes, checked against OpenSSL's libcrypto: keys and
// certificates we generate are read and verified by OpenSSL, and what OpenSSL
// makes (EC keys, signatures, ciphertexts, DER certificates) is read by ours.
// HMAC against the published vectors of RFC 4231 and RFC 2202.

#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/object/class_db.h"
#include "test_files.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* OpenSSL helpers */

template <typename T, void (*F)(T *)>
struct OpenSSLFree {
	void operator()(T *p) const { F(p); }
};
typedef std::unique_ptr<EVP_PKEY, OpenSSLFree<EVP_PKEY, EVP_PKEY_free>> PKeyPtr;
typedef std::unique_ptr<X509, OpenSSLFree<X509, X509_free>> X509Ptr;
typedef std::unique_ptr<EVP_PKEY_CTX, OpenSSLFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> PKeyCtxPtr;

std::unique_ptr<BIO, OpenSSLFree<BIO, BIO_free_all>> mem_bio(const std::string &p_text) {
	return std::unique_ptr<BIO, OpenSSLFree<BIO, BIO_free_all>>(BIO_new_mem_buf(p_text.data(), (int)p_text.size()));
}

PKeyPtr ossl_private_key(const std::string &p_pem) {
	return PKeyPtr(PEM_read_bio_PrivateKey(mem_bio(p_pem).get(), nullptr, nullptr, nullptr));
}

PKeyPtr ossl_public_key(const std::string &p_pem) {
	return PKeyPtr(PEM_read_bio_PUBKEY(mem_bio(p_pem).get(), nullptr, nullptr, nullptr));
}

X509Ptr ossl_certificate(const std::string &p_pem) {
	return X509Ptr(PEM_read_bio_X509(mem_bio(p_pem).get(), nullptr, nullptr, nullptr));
}

std::string ossl_private_pem(EVP_PKEY *p_key) {
	BIO *bio = BIO_new(BIO_s_mem());
	PEM_write_bio_PrivateKey(bio, p_key, nullptr, nullptr, 0, nullptr, nullptr);
	char *data = nullptr;
	const long len = BIO_get_mem_data(bio, &data);
	std::string out(data, len);
	BIO_free(bio);
	return out;
}

std::string ossl_name_entry(X509_NAME *p_name, int p_nid) {
	char buf[256] = {};
	X509_NAME_get_text_by_NID(p_name, p_nid, buf, sizeof(buf));
	return buf;
}

std::vector<uint8_t> ossl_digest(const EVP_MD *p_md, const std::string &p_data) {
	std::vector<uint8_t> out(EVP_MD_get_size(p_md));
	unsigned int len = 0;
	EVP_Digest(p_data.data(), p_data.size(), out.data(), &len, p_md, nullptr);
	return out;
}

// RSA PKCS #1 v1.5 or ECDSA, by the key's kind.
bool ossl_verify(EVP_PKEY *p_key, const EVP_MD *p_md, const std::vector<uint8_t> &p_hash, const std::vector<uint8_t> &p_sig) {
	PKeyCtxPtr ctx(EVP_PKEY_CTX_new(p_key, nullptr));
	if (EVP_PKEY_verify_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_signature_md(ctx.get(), p_md) != 1) {
		return false;
	}
	if (EVP_PKEY_get_base_id(p_key) == EVP_PKEY_RSA) {
		EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
	}
	return EVP_PKEY_verify(ctx.get(), p_sig.data(), p_sig.size(), p_hash.data(), p_hash.size()) == 1;
}

std::vector<uint8_t> ossl_sign(EVP_PKEY *p_key, const EVP_MD *p_md, const std::vector<uint8_t> &p_hash) {
	PKeyCtxPtr ctx(EVP_PKEY_CTX_new(p_key, nullptr));
	EVP_PKEY_sign_init(ctx.get());
	EVP_PKEY_CTX_set_signature_md(ctx.get(), p_md);
	EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
	size_t len = 0;
	EVP_PKEY_sign(ctx.get(), nullptr, &len, p_hash.data(), p_hash.size());
	std::vector<uint8_t> sig(len);
	EVP_PKEY_sign(ctx.get(), sig.data(), &len, p_hash.data(), p_hash.size());
	sig.resize(len);
	return sig;
}

std::vector<uint8_t> ossl_rsa(EVP_PKEY *p_key, bool p_encrypt, const std::vector<uint8_t> &p_in) {
	PKeyCtxPtr ctx(EVP_PKEY_CTX_new(p_key, nullptr));
	if (p_encrypt) {
		EVP_PKEY_encrypt_init(ctx.get());
	} else {
		EVP_PKEY_decrypt_init(ctx.get());
	}
	EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
	size_t len = 0;
	int ok = p_encrypt ? EVP_PKEY_encrypt(ctx.get(), nullptr, &len, p_in.data(), p_in.size()) : EVP_PKEY_decrypt(ctx.get(), nullptr, &len, p_in.data(), p_in.size());
	if (ok != 1) {
		return {};
	}
	std::vector<uint8_t> out(len);
	ok = p_encrypt ? EVP_PKEY_encrypt(ctx.get(), out.data(), &len, p_in.data(), p_in.size()) : EVP_PKEY_decrypt(ctx.get(), out.data(), &len, p_in.data(), p_in.size());
	if (ok != 1) {
		return {};
	}
	out.resize(len);
	return out;
}

/* Conversions */

PackedByteArray pba(const std::vector<uint8_t> &p_bytes) {
	PackedByteArray out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

PackedByteArray pba(const std::string &p_text) {
	return pba(std::vector<uint8_t>(p_text.begin(), p_text.end()));
}

std::vector<uint8_t> vec(const PackedByteArray &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

std::vector<uint8_t> unhex(const std::string &p_hex) {
	std::vector<uint8_t> out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back((uint8_t)std::stoi(p_hex.substr(i, 2), nullptr, 16));
	}
	return out;
}

// The module initialised, a facility, one RSA key for the suite, and a
// scratch folder.
class MbedTLS : public ::testing::Test {
protected:
	static inline Ref<CryptoKey> rsa_key;
	Ref<Crypto> crypto;
	std::string dir;

	static void SetUpTestSuite() {
		CryptoMbedTLS::initialize_crypto();
		Ref<Crypto> c = Ref<Crypto>(Crypto::create());
		rsa_key = c->generate_rsa(1024);
		CryptoMbedTLS::finalize_crypto();
	}
	static void TearDownTestSuite() { rsa_key.unref(); }

	void SetUp() override {
		ClassDB::register_custom_instance_class<Crypto>();
		ClassDB::register_custom_instance_class<CryptoKey>();
		ClassDB::register_custom_instance_class<X509Certificate>();
		ClassDB::register_custom_instance_class<HMACContext>();
		CryptoMbedTLS::initialize_crypto();
		crypto = Ref<Crypto>(Crypto::create());
		ASSERT_TRUE(rsa_key.is_valid());
		char tmpl[] = "/tmp/orvex_crypto_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override {
		crypto.unref();
		CryptoMbedTLS::finalize_crypto();
		std::filesystem::remove_all(dir);
	}

	String path(const char *p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
	Ref<X509Certificate> self_signed(const Ref<CryptoKey> &p_key) {
		return crypto->generate_self_signed_certificate(p_key, "CN=myserver,O=myorganisation,C=IT", "20140101000000", "20340101000000");
	}
};

} // namespace

TEST_F(MbedTLS, SlotsFollowTheModule) {
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_TRUE(key.is_valid());
	// The concrete classes are known to casts only.
	EXPECT_EQ(key->get_class(), "CryptoKey");
	EXPECT_NE(Object::cast_to<CryptoKeyMbedTLS>(key.ptr()), nullptr);
	EXPECT_EQ(crypto->get_class(), "Crypto");
	Object *scripted = ClassDB::instantiate("X509Certificate");
	ASSERT_NE(scripted, nullptr);
	EXPECT_NE(Object::cast_to<X509CertificateMbedTLS>(scripted), nullptr);
	Ref<X509Certificate> hold = Ref<X509Certificate>(Object::cast_to<X509Certificate>(scripted));

	CryptoMbedTLS::finalize_crypto();
	ErrorCapture capture;
	EXPECT_EQ(Crypto::create(), nullptr);
	EXPECT_EQ(CryptoKey::create(), nullptr);
	EXPECT_EQ(X509Certificate::create(), nullptr);
	EXPECT_EQ(HMACContext::create(), nullptr);
	EXPECT_EQ(capture.errors.size(), 2u);
	CryptoMbedTLS::initialize_crypto();
}

TEST_F(MbedTLS, HmacMatchesPublishedVectors) {
	struct Case {
		HashingContext::HashType type;
		std::vector<uint8_t> key;
		std::string data;
		const char *expected;
	} cases[] = {
		// RFC 4231 test cases 1, 2, 3, 4, 6 and 7.
		{ HashingContext::HASH_SHA256, std::vector<uint8_t>(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
		{ HashingContext::HASH_SHA256, { 'J', 'e', 'f', 'e' }, "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
		{ HashingContext::HASH_SHA256, std::vector<uint8_t>(20, 0xaa), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe" },
		{ HashingContext::HASH_SHA256, unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b" },
		{ HashingContext::HASH_SHA256, std::vector<uint8_t>(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First", "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
		{ HashingContext::HASH_SHA256, std::vector<uint8_t>(131, 0xaa), "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be hashed before being used by the HMAC algorithm.", "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2" },
		// RFC 2202 test cases 1 and 2.
		{ HashingContext::HASH_SHA1, std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00" },
		{ HashingContext::HASH_SHA1, { 'J', 'e', 'f', 'e' }, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
	};
	// Also incrementally, in two chunks, on one reused context.
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	for (const Case &c : cases) {
		const std::vector<uint8_t> expected = unhex(c.expected);
		EXPECT_EQ(vec(crypto->hmac_digest(c.type, pba(c.key), pba(c.data))), expected) << c.expected;

		ASSERT_EQ(ctx->start(c.type, pba(c.key)), OK);
		const size_t half = c.data.size() / 2;
		ASSERT_EQ(ctx->update(pba(c.data.substr(0, half))), OK);
		ASSERT_EQ(ctx->update(pba(c.data.substr(half))), OK);
		EXPECT_EQ(vec(ctx->finish()), expected) << c.expected;
	}

	// The HMAC of an empty message is defined (OpenSSL agrees); only the key must not be empty.
	unsigned char mac[32];
	size_t mac_len = 0;
	const uint8_t key[] = { 'k', 'e', 'y' };
	ASSERT_NE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, sizeof(key), nullptr, 0, mac, sizeof(mac), &mac_len), nullptr);
	EXPECT_EQ(vec(crypto->hmac_digest(HashingContext::HASH_SHA256, pba(std::string("key")), PackedByteArray())), std::vector<uint8_t>(mac, mac + mac_len));

	ErrorCapture capture;
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, PackedByteArray(), pba(std::string("msg"))).is_empty());
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_MD5, pba(std::string("key")), pba(std::string("msg"))).is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Key must not be empty.",
									   "Condition \"err != OK\" is true. Returning: PackedByteArray()",
									   "Unsupported hash type.",
									   "Condition \"err != OK\" is true. Returning: PackedByteArray()",
							   }));
}

TEST_F(MbedTLS, HmacContextStates) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ErrorCapture capture;
	const PackedByteArray key = pba(std::string("key"));
	const PackedByteArray data = pba(std::string("data"));

	EXPECT_EQ(ctx->update(data), ERR_INVALID_DATA);
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5, key), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ctx->start((HashingContext::HashType)7, key), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Start must be called before update.",
									   "Start must be called before finish.",
									   "Unsupported hash type.",
									   "Invalid hash type.",
									   "Unsupported hash type.",
							   }));

	capture.clear();
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256, key), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1, key), ERR_FILE_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), ERR_INVALID_PARAMETER); // Refused; the HMAC runs on.
	EXPECT_EQ(ctx->update(data), OK);
	const PackedByteArray mac = ctx->finish();
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "HMACContext already started.", "Src must not be empty." }));
	EXPECT_EQ(mac, crypto->hmac_digest(HashingContext::HASH_SHA256, key, data));
	EXPECT_EQ(mac.size(), 32);

	// Finished: free for another start, with another digest.
	EXPECT_TRUE(ctx->finish().is_empty());
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA1, key), OK);
	EXPECT_EQ(ctx->finish().size(), 20);
}

TEST_F(MbedTLS, RandomBytes) {
	ErrorCapture capture;
	EXPECT_TRUE(crypto->generate_random_bytes(0).is_empty());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(crypto->generate_random_bytes(-1).is_empty());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_bytes < 0\" is true. Returning: PackedByteArray()" }));

	// More than one request of the generator; the tail is filled too.
	const PackedByteArray a = crypto->generate_random_bytes(3000);
	const PackedByteArray b = crypto->generate_random_bytes(3000);
	ASSERT_EQ(a.size(), 3000);
	EXPECT_FALSE(a == b);
	int tail_nonzero = 0;
	for (int i = 2048; i < 3000; i++) {
		tail_nonzero += a[i] != 0;
	}
	EXPECT_GT(tail_nonzero, 800);
}

TEST_F(MbedTLS, GeneratedRsaKeysReadByOpenSSL) {
	EXPECT_FALSE(rsa_key->is_public_only());
	const std::string private_pem = to_std(rsa_key->save_to_string(false));
	const std::string public_pem = to_std(rsa_key->save_to_string(true));
	EXPECT_EQ(private_pem.rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);
	EXPECT_EQ(public_pem.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);

	PKeyPtr priv = ossl_private_key(private_pem);
	PKeyPtr pub = ossl_public_key(public_pem);
	ASSERT_TRUE(priv && pub);
	EXPECT_EQ(EVP_PKEY_get_base_id(priv.get()), EVP_PKEY_RSA);
	EXPECT_EQ(EVP_PKEY_get_bits(priv.get()), 1024);
	BIGNUM *e = nullptr;
	ASSERT_EQ(EVP_PKEY_get_bn_param(priv.get(), "e", &e), 1);
	EXPECT_EQ(BN_get_word(e), 65537u);
	BN_free(e);
	EXPECT_EQ(EVP_PKEY_eq(priv.get(), pub.get()), 1);

	// A 2048-bit key, as the facility is usually asked for.
	Ref<CryptoKey> big = crypto->generate_rsa(2048);
	ASSERT_TRUE(big.is_valid());
	PKeyPtr big_priv = ossl_private_key(to_std(big->save_to_string()));
	ASSERT_TRUE(big_priv);
	EXPECT_EQ(EVP_PKEY_get_bits(big_priv.get()), 2048);

	ErrorCapture capture;
	EXPECT_TRUE(crypto->generate_rsa(512).is_null());
	EXPECT_TRUE(crypto->generate_rsa(2047).is_null());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"ret != 0\" is true. Returning: nullptr", "Condition \"ret != 0\" is true. Returning: nullptr" }));
}

TEST_F(MbedTLS, KeyTextForms) {
	const String private_pem = rsa_key->save_to_string(false);
	const String public_pem = rsa_key->save_to_string(true);

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(key->load_from_string(private_pem), OK);
	EXPECT_FALSE(key->is_public_only());
	EXPECT_EQ(key->save_to_string(false), private_pem);

	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load_from_string(public_pem, true), OK);
	EXPECT_TRUE(pub->is_public_only());
	EXPECT_EQ(pub->save_to_string(true), public_pem);

	// OpenSSL's PKCS #8 EC key loads too.
	PKeyPtr ec(EVP_EC_gen("P-256"));
	ASSERT_TRUE(ec);
	Ref<CryptoKey> ec_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(ec_key->load_from_string(String::utf8(ossl_private_pem(ec.get()).c_str())), OK);
	PKeyPtr ec_back = ossl_public_key(to_std(ec_key->save_to_string(true)));
	ASSERT_TRUE(ec_back);
	EXPECT_EQ(EVP_PKEY_eq(ec.get(), ec_back.get()), 1);

	ErrorCapture capture;
	struct Case {
		String text;
		bool public_only;
	} refused[] = {
		{ public_pem, false }, // The private parser finds no private key,
		{ private_pem, true }, // the public one no public key.
		{ "", false },
		{ "", true },
		{ "not a key", false },
	};
	for (const Case &c : refused) {
		Ref<CryptoKey> k = Ref<CryptoKey>(CryptoKey::create());
		EXPECT_EQ(k->load_from_string(c.text, c.public_only), FAILED) << to_std(c.text);
		EXPECT_TRUE(k->is_public_only());
	}
	ASSERT_EQ(capture.errors.size(), std::size(refused));
	EXPECT_EQ(capture.errors[0].message.rfind("Error parsing key '-", 0), 0u);

	// An empty key object has nothing to write, in either form.
	capture.clear();
	Ref<CryptoKey> empty = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_TRUE(empty->is_public_only());
	EXPECT_EQ(empty->save_to_string(false), "");
	EXPECT_EQ(empty->save_to_string(true), "");
	EXPECT_EQ(empty->save(path("empty.key"), false), FAILED);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].message.rfind("Error saving key '-", 0), 0u);
	EXPECT_EQ(capture.errors[2].message.rfind("Error writing key '-", 0), 0u);
	EXPECT_FALSE(std::filesystem::exists(to_std(path("empty.key"))));
}

TEST_F(MbedTLS, SignAndVerifyAgainstOpenSSL) {
	PKeyPtr ossl_key = ossl_private_key(to_std(rsa_key->save_to_string()));
	ASSERT_TRUE(ossl_key);
	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load_from_string(rsa_key->save_to_string(true), true), OK);

	struct Case {
		HashingContext::HashType type;
		const EVP_MD *md;
	} cases[] = {
		{ HashingContext::HASH_MD5, EVP_md5() },
		{ HashingContext::HASH_SHA1, EVP_sha1() },
		{ HashingContext::HASH_SHA256, EVP_sha256() },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> hash = ossl_digest(c.md, "the message");
		const std::vector<uint8_t> sig = vec(crypto->sign(c.type, pba(hash), rsa_key));
		ASSERT_EQ(sig.size(), 128u) << c.type;
		EXPECT_TRUE(ossl_verify(ossl_key.get(), c.md, hash, sig)) << c.type;
		EXPECT_TRUE(crypto->verify(c.type, pba(hash), pba(sig), pub)) << c.type;

		// PKCS #1 v1.5 is deterministic: OpenSSL's signature is the same.
		const std::vector<uint8_t> ossl_sig = ossl_sign(ossl_key.get(), c.md, hash);
		EXPECT_EQ(ossl_sig, sig) << c.type;

		std::vector<uint8_t> tampered = sig;
		tampered[10] ^= 1;
		EXPECT_FALSE(crypto->verify(c.type, pba(hash), pba(tampered), pub)) << c.type;
	}

	// ECDSA with a key that OpenSSL made.
	PKeyPtr ec(EVP_EC_gen("P-256"));
	Ref<CryptoKey> ec_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(ec_key->load_from_string(String::utf8(ossl_private_pem(ec.get()).c_str())), OK);
	const std::vector<uint8_t> hash = ossl_digest(EVP_sha256(), "ec message");
	const std::vector<uint8_t> ec_sig = vec(crypto->sign(HashingContext::HASH_SHA256, pba(hash), ec_key));
	ASSERT_FALSE(ec_sig.empty());
	EXPECT_TRUE(ossl_verify(ec.get(), EVP_sha256(), hash, ec_sig));
	EXPECT_TRUE(crypto->verify(HashingContext::HASH_SHA256, pba(hash), pba(ec_sig), ec_key));

	ErrorCapture capture;
	const PackedByteArray sha256 = pba(ossl_digest(EVP_sha256(), "x"));
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, pba(std::vector<uint8_t>(20, 1)), rsa_key).is_empty());
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, sha256, pub).is_empty());
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, sha256, Ref<CryptoKey>()).is_empty());
	EXPECT_FALSE(crypto->verify((HashingContext::HashType)5, sha256, sha256, pub));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Invalid hash provided. Size must be 32",
									   "Invalid key provided. Cannot sign with public_only keys.",
									   "Invalid key provided.",
									   "Invalid hash type.",
									   "Invalid hash type.",
							   }));
}

TEST_F(MbedTLS, EncryptAndDecryptAgainstOpenSSL) {
	PKeyPtr ossl_key = ossl_private_key(to_std(rsa_key->save_to_string()));
	ASSERT_TRUE(ossl_key);
	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load_from_string(rsa_key->save_to_string(true), true), OK);
	const std::vector<uint8_t> plain = { 's', 'e', 'c', 'r', 'e', 't', 0, 1, 2 };

	const std::vector<uint8_t> ours = vec(crypto->encrypt(pub, pba(plain)));
	ASSERT_EQ(ours.size(), 128u);
	EXPECT_EQ(ossl_rsa(ossl_key.get(), false, ours), plain);
	EXPECT_EQ(vec(crypto->decrypt(rsa_key, pba(ours))), plain);

	const std::vector<uint8_t> theirs = ossl_rsa(ossl_key.get(), true, plain);
	ASSERT_EQ(theirs.size(), 128u);
	EXPECT_EQ(vec(crypto->decrypt(rsa_key, pba(theirs))), plain);

	ErrorCapture capture;
	EXPECT_TRUE(crypto->decrypt(pub, pba(ours)).is_empty());
	EXPECT_TRUE(crypto->encrypt(Ref<CryptoKey>(), pba(plain)).is_empty());
	EXPECT_TRUE(crypto->encrypt(pub, pba(std::vector<uint8_t>(200, 7))).is_empty()); // Longer than the key allows.
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].message, "Invalid key provided. Cannot decrypt using a public_only key.");
	EXPECT_EQ(capture.errors[1].message, "Invalid key provided.");
	EXPECT_EQ(capture.errors[2].message.rfind("Error while encrypting: -", 0), 0u);
}

TEST_F(MbedTLS, SelfSignedCertificateReadByOpenSSL) {
	// The three default strings of the binding.
	MethodBind *bind = ClassDB::get_method("Crypto", "generate_self_signed_certificate");
	ASSERT_NE(bind, nullptr);
	const Variant key_arg(rsa_key.ptr());
	const Variant *args[] = { &key_arg };
	Callable::CallError ce;
	Variant made = bind->call(crypto.ptr(), args, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	Ref<X509Certificate> cert = Ref<X509Certificate>(Object::cast_to<X509Certificate>(made.get_validated_object()));
	ASSERT_TRUE(cert.is_valid());

	const std::string pem = to_std(cert->save_to_string());
	X509Ptr x = ossl_certificate(pem);
	ASSERT_TRUE(x);
	for (X509_NAME *name : { X509_get_subject_name(x.get()), X509_get_issuer_name(x.get()) }) {
		EXPECT_EQ(ossl_name_entry(name, NID_commonName), "myserver");
		EXPECT_EQ(ossl_name_entry(name, NID_organizationName), "myorganisation");
		EXPECT_EQ(ossl_name_entry(name, NID_countryName), "IT");
	}
	EXPECT_EQ(X509_get_version(x.get()), 2); // v3
	EXPECT_EQ(X509_get_signature_nid(x.get()), NID_sha256WithRSAEncryption);
	struct tm before = {}, after = {};
	ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notBefore(x.get()), &before), 1);
	ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(x.get()), &after), 1);
	EXPECT_EQ(timegm(&before), 1388534400); // 2014-01-01 00:00:00 UTC
	EXPECT_EQ(timegm(&after), 2019686400); // 2034-01-01 00:00:00 UTC
	// One extension: basic constraints, a CA with path length 0.
	EXPECT_EQ(X509_get_ext_count(x.get()), 1);
	EXPECT_TRUE(X509_get_extension_flags(x.get()) & EXFLAG_CA);
	EXPECT_EQ(X509_get_pathlen(x.get()), 0);
	// Signed by the key itself.
	EVP_PKEY *cert_key = X509_get0_pubkey(x.get());
	EXPECT_EQ(X509_verify(x.get(), cert_key), 1);
	PKeyPtr pub = ossl_public_key(to_std(rsa_key->save_to_string(true)));
	EXPECT_EQ(EVP_PKEY_eq(cert_key, pub.get()), 1);

	// A fresh serial each time.
	X509Ptr other = ossl_certificate(to_std(self_signed(rsa_key)->save_to_string()));
	ASSERT_TRUE(other);
	EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(x.get()), X509_get0_serialNumber(other.get())), 0);

	ErrorCapture capture;
	EXPECT_TRUE(crypto->generate_self_signed_certificate(Ref<CryptoKey>(), "CN=a", "20140101000000", "20340101000000").is_null());
	// Dates the library refuses fail the call instead of giving an unusable certificate.
	EXPECT_TRUE(crypto->generate_self_signed_certificate(rsa_key, "CN=a", "2014", "20340101000000").is_null());
	EXPECT_TRUE(crypto->generate_self_signed_certificate(rsa_key, "no name", "20140101000000", "20340101000000").is_null());
	// A name the library takes but cannot read back: the certificate it wrote does not load.
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].message, "Invalid private key argument.");
	EXPECT_EQ(capture.errors[1].message.rfind("Failed to generate certificate: -", 0), 0u);
	EXPECT_EQ(capture.errors[2].message.rfind("Error parsing X509 certificates: -", 0), 0u);
	EXPECT_EQ(capture.errors[3].error, "Condition \"err != OK\" is true. Returning: nullptr");
}

TEST_F(MbedTLS, CertificateChains) {
	const String a = self_signed(rsa_key)->save_to_string();
	const String b = self_signed(rsa_key)->save_to_string();
	const String c = self_signed(rsa_key)->save_to_string();

	// Three blocks with other text around them; the chain keeps their order.
	Ref<X509Certificate> chain = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(chain->load_from_string("# roots\n" + a + "\n" + b + "comment\n" + c), OK);
	EXPECT_EQ(chain->save_to_string(), a + b + c);
	ASSERT_EQ(chain->save(path("chain.crt")), OK);
	EXPECT_EQ(read_file(to_std(path("chain.crt"))), to_std(a + b + c));

	// Loading again appends to the chain.
	Ref<X509Certificate> two = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(two->load(path("chain.crt")), OK);
	ASSERT_EQ(two->load_from_string(a), OK);
	EXPECT_EQ(two->save_to_string(), a + b + c + a);

	// A damaged block is skipped; the rest load.
	std::string damaged = to_std(b);
	damaged[100] = damaged[100] == 'A' ? 'B' : 'A';
	write_file(to_std(path("damaged.crt")), to_std(a) + damaged + to_std(c));
	Ref<X509Certificate> partial = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(partial->load(path("damaged.crt")), OK);
	EXPECT_EQ(partial->save_to_string(), a + c);

	// DER, as OpenSSL writes it.
	X509Ptr x = ossl_certificate(to_std(a));
	unsigned char *der = nullptr;
	const int der_len = i2d_X509(x.get(), &der);
	write_file(to_std(path("one.der")), std::string((const char *)der, der_len));
	OPENSSL_free(der);
	Ref<X509Certificate> from_der = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(from_der->load(path("one.der")), OK);
	EXPECT_EQ(from_der->save_to_string(), a);

	// An empty object writes a header and a footer to files, nothing as text.
	Ref<X509Certificate> empty = Ref<X509Certificate>(X509Certificate::create());
	EXPECT_EQ(empty->save_to_string(), "");
	ASSERT_EQ(empty->save(path("empty.crt")), OK);
	EXPECT_EQ(read_file(to_std(path("empty.crt"))), "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");

	ErrorCapture capture;
	const CharString text = a.utf8();
	EXPECT_EQ(empty->load_from_memory((const uint8_t *)text.get_data(), (int)text.length()), FAILED); // No terminating zero: read as DER.
	EXPECT_EQ(empty->load_from_string(""), FAILED);
	write_file(to_std(path("text.crt")), "no certificate here");
	EXPECT_EQ(empty->load(path("text.crt")), FAILED);
	EXPECT_EQ(empty->load(path("missing.crt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(empty->load("res://a.crt"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 5u);
	EXPECT_EQ(capture.errors[0].message.rfind("Error parsing X509 certificates: -", 0), 0u);
	EXPECT_EQ(capture.errors[2].message.rfind("Error parsing X509 certificates from file '" + dir + "/text.crt': -", 0), 0u);
	EXPECT_EQ(capture.errors[3].message, "Cannot open X509CertificateMbedTLS file '" + dir + "/missing.crt'.");
	EXPECT_EQ(capture.errors[4].message, "Cannot open X509CertificateMbedTLS file 'res://a.crt'.");
}

TEST_F(MbedTLS, KeyFiles) {
	ASSERT_EQ(rsa_key->save(path("a.key")), OK);
	ASSERT_EQ(rsa_key->save(path("a.pub"), true), OK);
	EXPECT_EQ(read_file(to_std(path("a.key"))), to_std(rsa_key->save_to_string()));
	EXPECT_EQ(read_file(to_std(path("a.pub"))), to_std(rsa_key->save_to_string(true)));
	EXPECT_TRUE(ossl_public_key(read_file(to_std(path("a.pub")))));

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(key->load(path("a.key")), OK);
	EXPECT_FALSE(key->is_public_only());
	Ref<CryptoKey> pub = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub->load(path("a.pub"), true), OK);
	EXPECT_TRUE(pub->is_public_only());

	// Without the final line feed; and a PKCS #8 DER key as OpenSSL writes it.
	std::string pem = read_file(to_std(path("a.key")));
	write_file(to_std(path("bare.key")), pem.substr(0, pem.size() - 1));
	EXPECT_EQ(Ref<CryptoKey>(CryptoKey::create())->load(path("bare.key")), OK);
	PKeyPtr ec(EVP_EC_gen("P-256"));
	unsigned char *der = nullptr;
	const int der_len = i2d_PrivateKey(ec.get(), &der);
	write_file(to_std(path("ec.der")), std::string((const char *)der, der_len));
	OPENSSL_free(der);
	EXPECT_EQ(Ref<CryptoKey>(CryptoKey::create())->load(path("ec.der")), OK);

	ErrorCapture capture;
	EXPECT_EQ(key->load(path("missing.key")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(key->load("user://a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pub->save(path("no/such/dir/a.pub"), true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pub->save(path("b.key"), false), FAILED); // No private half to write.
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 4u);
	EXPECT_EQ(shown[0], "Cannot open CryptoKeyMbedTLS file '" + dir + "/missing.key'.");
	EXPECT_EQ(shown[1], "Cannot open CryptoKeyMbedTLS file 'user://a.key'.");
	EXPECT_EQ(shown[2], "Cannot save CryptoKeyMbedTLS file '" + dir + "/no/such/dir/a.pub'.");
	EXPECT_EQ(shown[3].rfind("Error writing key '-", 0), 0u);
	EXPECT_FALSE(std::filesystem::exists(to_std(path("b.key"))));

	// While a TLS configuration uses the key or the certificate, loads are refused; saving works.
	capture.clear();
	CryptoKeyMbedTLS *locked = Object::cast_to<CryptoKeyMbedTLS>(key.ptr());
	locked->lock();
	EXPECT_EQ(key->load(path("a.key")), ERR_ALREADY_IN_USE);
	EXPECT_EQ(key->load_from_string(rsa_key->save_to_string()), ERR_ALREADY_IN_USE);
	EXPECT_EQ(key->save(path("c.key")), OK);
	locked->unlock();
	Ref<X509Certificate> cert = self_signed(rsa_key);
	X509CertificateMbedTLS *locked_cert = Object::cast_to<X509CertificateMbedTLS>(cert.ptr());
	locked_cert->lock();
	EXPECT_EQ(cert->load_from_string(cert->save_to_string()), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cert->save(path("c.crt")), OK);
	locked_cert->unlock();
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Key is in use", "Key is in use", "Certificate is already in use." }));
}

TEST_F(MbedTLS, ResourceFilesThroughLoaderAndSaver) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<X509Certificate> cert = self_signed(rsa_key);

	// A private key saved as "pub" holds its public half alone.
	ASSERT_EQ(saver->save(rsa_key, path("server.pub")), OK);
	ASSERT_EQ(saver->save(rsa_key, path("server.key")), OK);
	ASSERT_EQ(saver->save(cert, path("server.CRT")), OK);
	EXPECT_EQ(read_file(to_std(path("server.pub"))).rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
	EXPECT_EQ(read_file(to_std(path("server.key"))).rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);

	Error err = ERR_BUG;
	Ref<CryptoKey> pub = loader->load(path("server.pub"), "", &err);
	ASSERT_TRUE(pub.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(pub->is_public_only());
	Ref<CryptoKey> key = loader->load(path("server.key"), "", &err);
	ASSERT_TRUE(key.is_valid());
	EXPECT_FALSE(key->is_public_only());
	Ref<X509Certificate> loaded = loader->load(path("server.CRT"), "", &err);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->save_to_string(), cert->save_to_string());

	// A file that does not parse is a failed load.
	write_file(to_std(path("bad.key")), "garbage");
	ErrorCapture capture;
	EXPECT_TRUE(loader->load(path("bad.key"), "", &err).is_null());
	EXPECT_EQ(err, FAILED);
	EXPECT_TRUE(loader->load(path("none.crt"), "", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);

	// Saving a public-only key as "key" fails and says where.
	capture.clear();
	EXPECT_EQ(saver->save(pub, path("again.key")), FAILED);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].message, "Cannot save Crypto resource to file '" + dir + "/again.key'.");
}

TEST_F(MbedTLS, DefaultCertificates) {
	EXPECT_EQ(CryptoMbedTLS::get_default_certificates(), nullptr);
	const String pem = self_signed(rsa_key)->save_to_string();
	write_file(to_std(path("bundle.crt")), to_std(pem));

	Crypto::load_default_certificates(path("bundle.crt"));
	X509CertificateMbedTLS *store = CryptoMbedTLS::get_default_certificates();
	ASSERT_NE(store, nullptr);
	EXPECT_EQ(store->save_to_string(), pem);

	ErrorCapture capture;
	Crypto::load_default_certificates(path("other.crt"));
	EXPECT_EQ(CryptoMbedTLS::get_default_certificates(), store);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"default_certs != nullptr\" is true." }));

	// The module's shutdown frees the store; a missing override file leaves it empty.
	CryptoMbedTLS::finalize_crypto();
	EXPECT_EQ(CryptoMbedTLS::get_default_certificates(), nullptr);
	CryptoMbedTLS::initialize_crypto();
	capture.clear();
	Crypto::load_default_certificates(path("missing.crt"));
	ASSERT_NE(CryptoMbedTLS::get_default_certificates(), nullptr);
	EXPECT_EQ(CryptoMbedTLS::get_default_certificates()->save_to_string(), "");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Cannot open X509CertificateMbedTLS file '" + dir + "/missing.crt'." }));
}
