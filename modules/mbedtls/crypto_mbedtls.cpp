#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/crypto/mbedtls_compat.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"

#include <mbedtls/pem.h>
#include <mbedtls/platform_util.h>

#include <cstring>

#define PEM_BEGIN_CRT "-----BEGIN CERTIFICATE-----\n"
#define PEM_END_CRT "-----END CERTIFICATE-----\n"
// A header and a footer with nothing between: what an empty head element gives.
#define PEM_MIN_SIZE 54

static String _code(int p_code) {
	return String::num_int64(p_code);
}

/* CryptoKeyMbedTLS */

CryptoKey *CryptoKeyMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<CryptoKeyMbedTLS *>(ClassDB::creator<CryptoKeyMbedTLS>(p_notify_postinitialize));
}

int CryptoKeyMbedTLS::_parse_key(const uint8_t *p_buf, int p_size) {
	// The parser of the library's 3.x series needs a random generator.
	mbedtls_entropy_context rng_entropy;
	mbedtls_ctr_drbg_context rng_drbg;
	mbedtls_ctr_drbg_init(&rng_drbg);
	mbedtls_entropy_init(&rng_entropy);
	int ret = mbedtls_ctr_drbg_seed(&rng_drbg, mbedtls_entropy_func, &rng_entropy, nullptr, 0);
	if (ret == 0) {
		ret = mbedtls_pk_parse_key(&pkey, p_buf, p_size, nullptr, 0, mbedtls_ctr_drbg_random, &rng_drbg);
	} else {
		ERR_PRINT("mbedtls_ctr_drbg_seed returned -0x" + String::num_int64(-(int64_t)ret, 16) + "\n");
	}
	mbedtls_ctr_drbg_free(&rng_drbg);
	mbedtls_entropy_free(&rng_entropy);
	return ret;
}

Error CryptoKeyMbedTLS::load(const String &p_path, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");

	Vector<uint8_t> out;
	const Error ferr = crypto_read_file(p_path, out);
	ERR_FAIL_COND_V_MSG(ferr != OK, ERR_INVALID_PARAMETER, "Cannot open CryptoKeyMbedTLS file '" + p_path + "'.");

	// The library takes a buffer as PEM only when it ends in a zero byte.
	out.push_back(0);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(&pkey, out.ptr(), out.size());
	} else {
		ret = _parse_key(out.ptr(), out.size());
	}
	mbedtls_platform_zeroize(out.ptrw(), out.size());
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + _code(ret) + "'.");

	public_only = p_public_only;
	return OK;
}

Error CryptoKeyMbedTLS::save(const String &p_path, bool p_public_only) {
	unsigned char w[16000];
	memset(w, 0, sizeof(w));
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(&pkey, w, sizeof(w));
	} else {
		ret = mbedtls_pk_write_key_pem(&pkey, w, sizeof(w));
	}
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG(FAILED, "Error writing key '" + _code(ret) + "'.");
	}

	const Error err = crypto_write_file(p_path, w, strlen((const char *)w));
	mbedtls_platform_zeroize(w, sizeof(w));
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_PARAMETER, "Cannot save CryptoKeyMbedTLS file '" + p_path + "'.");
	return OK;
}

String CryptoKeyMbedTLS::save_to_string(bool p_public_only) {
	unsigned char w[16000];
	memset(w, 0, sizeof(w));
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(&pkey, w, sizeof(w));
	} else {
		ret = mbedtls_pk_write_key_pem(&pkey, w, sizeof(w));
	}
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG("", "Error saving key '" + _code(ret) + "'.");
	}
	const String s = String::utf8((const char *)w);
	// The returned text is the caller's; no copy of a private key stays behind here.
	mbedtls_platform_zeroize(w, sizeof(w));
	return s;
}

Error CryptoKeyMbedTLS::load_from_string(const String &p_string_key, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");

	// The UTF-8 bytes with their terminating zero (none for an empty text).
	const CharString cs = p_string_key.utf8();
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(&pkey, (const unsigned char *)cs.get_data(), cs.size());
	} else {
		ret = _parse_key((const uint8_t *)cs.get_data(), cs.size());
	}
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + _code(ret) + "'.");

	public_only = p_public_only;
	return OK;
}

/* X509CertificateMbedTLS */

X509Certificate *X509CertificateMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<X509CertificateMbedTLS *>(ClassDB::creator<X509CertificateMbedTLS>(p_notify_postinitialize));
}

Error X509CertificateMbedTLS::load(const String &p_path) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");

	Vector<uint8_t> out;
	const Error ferr = crypto_read_file(p_path, out);
	ERR_FAIL_COND_V_MSG(ferr != OK, ERR_INVALID_PARAMETER, vformat("Cannot open X509CertificateMbedTLS file '%s'.", p_path));

	out.push_back(0);
	const int ret = mbedtls_x509_crt_parse(&cert, out.ptr(), out.size());
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates from file '%s': %d.", p_path, ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed from file '%s' (%d certificates skipped).", p_path, ret));
	}
	return OK;
}

Error X509CertificateMbedTLS::load_from_memory(const uint8_t *p_buffer, int p_len) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	ERR_FAIL_COND_V(p_len < 0, ERR_INVALID_PARAMETER);

	const int ret = mbedtls_x509_crt_parse(&cert, p_buffer, p_len);
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates: %d.", ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
	}
	return OK;
}

bool X509CertificateMbedTLS::_write_pem(CharString &r_text, int &r_ret) const {
	LocalVector<char> text;
	const mbedtls_x509_crt *crt = &cert;
	while (crt) {
		unsigned char w[4096];
		size_t wrote = 0;
		r_ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		if (r_ret != 0 || wrote == 0) {
			return false;
		}
		// Without the terminating zero the writer counts.
		for (size_t i = 0; i + 1 < wrote; i++) {
			text.push_back((char)w[i]);
		}
		crt = crt->next;
	}
	r_text = text.is_empty() ? CharString() : CharString(text.ptr(), text.size());
	return true;
}

Error X509CertificateMbedTLS::save(const String &p_path) {
	CharString text;
	int ret = 0;
	// The whole chain is encoded first, so a failure leaves the file as it was.
	if (!_write_pem(text, ret)) {
		ERR_FAIL_V_MSG(FAILED, "Error writing certificate '" + _code(ret) + "'.");
	}
	const Error err = crypto_write_file(p_path, (const uint8_t *)text.get_data(), text.length());
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_PARAMETER, vformat("Cannot save X509CertificateMbedTLS file '%s'.", p_path));
	return OK;
}

String X509CertificateMbedTLS::save_to_string() {
	CharString text;
	int ret = 0;
	if (!_write_pem(text, ret)) {
		ERR_FAIL_V_MSG("", "Error saving the certificate.");
	}
	if (text.length() <= PEM_MIN_SIZE) {
		return ""; // An empty certificate.
	}
	return String::utf8(text.get_data(), text.length());
}

Error X509CertificateMbedTLS::load_from_string(const String &p_string_cert) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");

	const CharString cs = p_string_cert.utf8();
	const int ret = mbedtls_x509_crt_parse(&cert, (const unsigned char *)cs.get_data(), cs.size());
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates: %d.", ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
	}
	return OK;
}

/* HMACContextMbedTLS */

HMACContext *HMACContextMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<HMACContextMbedTLS *>(ClassDB::creator<HMACContextMbedTLS>(p_notify_postinitialize));
}

bool HMACContextMbedTLS::is_md_type_allowed(mbedtls_md_type_t p_md_type) {
	switch (p_md_type) {
		case MBEDTLS_MD_SHA1:
		case MBEDTLS_MD_SHA256:
			return true;
		default:
			return false;
	}
}

Error HMACContextMbedTLS::start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) {
	ERR_FAIL_COND_V_MSG(ctx != nullptr, ERR_FILE_ALREADY_IN_USE, "HMACContext already started.");

	// HMAC keys may have any length but zero.
	ERR_FAIL_COND_V_MSG(p_key.is_empty(), ERR_INVALID_PARAMETER, "Key must not be empty.");

	hash_type = p_hash_type;
	const mbedtls_md_type_t ht = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, hash_len);

	const bool allowed = HMACContextMbedTLS::is_md_type_allowed(ht);
	ERR_FAIL_COND_V_MSG(!allowed, ERR_INVALID_PARAMETER, "Unsupported hash type.");

	ctx = (mbedtls_md_context_t *)memalloc(sizeof(mbedtls_md_context_t));
	mbedtls_md_init(ctx);
	mbedtls_md_setup(ctx, mbedtls_md_info_from_type(ht), 1);
	const int ret = mbedtls_md_hmac_starts(ctx, p_key.ptr(), p_key.size());
	return ret ? FAILED : OK;
}

Error HMACContextMbedTLS::update(const PackedByteArray &p_data) {
	ERR_FAIL_NULL_V_MSG(ctx, ERR_INVALID_DATA, "Start must be called before update.");

	ERR_FAIL_COND_V_MSG(p_data.is_empty(), ERR_INVALID_PARAMETER, "Src must not be empty.");

	const int ret = mbedtls_md_hmac_update(ctx, p_data.ptr(), p_data.size());
	return ret ? FAILED : OK;
}

PackedByteArray HMACContextMbedTLS::finish() {
	ERR_FAIL_NULL_V_MSG(ctx, PackedByteArray(), "Start must be called before finish.");
	ERR_FAIL_COND_V_MSG(hash_len == 0, PackedByteArray(), "Unsupported hash type.");

	PackedByteArray out;
	out.resize(hash_len);

	const int ret = mbedtls_md_hmac_finish(ctx, out.ptrw());

	mbedtls_md_free(ctx);
	memfree(ctx);
	ctx = nullptr;
	hash_len = 0;

	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error received while finishing HMAC");
	return out;
}

HMACContextMbedTLS::~HMACContextMbedTLS() {
	if (ctx != nullptr) {
		mbedtls_md_free(ctx);
		memfree(ctx);
	}
}

/* CryptoMbedTLS */

X509CertificateMbedTLS *CryptoMbedTLS::default_certs = nullptr;

Crypto *CryptoMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<CryptoMbedTLS *>(ClassDB::creator<CryptoMbedTLS>(p_notify_postinitialize));
}

void CryptoMbedTLS::initialize_crypto() {
	Crypto::create_function = create;
	Crypto::load_default_certificates_function = load_default_certificates;
	X509Certificate::create_function = X509CertificateMbedTLS::create;
	CryptoKey::create_function = CryptoKeyMbedTLS::create;
	HMACContext::create_function = HMACContextMbedTLS::create;
}

void CryptoMbedTLS::finalize_crypto() {
	Crypto::create_function = nullptr;
	Crypto::load_default_certificates_function = nullptr;
	if (default_certs) {
		memdelete(default_certs);
		default_certs = nullptr;
	}
	X509Certificate::create_function = nullptr;
	CryptoKey::create_function = nullptr;
	HMACContext::create_function = nullptr;
}

X509CertificateMbedTLS *CryptoMbedTLS::get_default_certificates() {
	return default_certs;
}

void CryptoMbedTLS::load_default_certificates(const String &p_path) {
	ERR_FAIL_COND(default_certs != nullptr);

	default_certs = memnew(X509CertificateMbedTLS);
	ERR_FAIL_NULL(default_certs);

	if (!p_path.is_empty()) {
		// The override replaces every other source, even when it fails to load.
		default_certs->load(p_path);
		return;
	}
	// The system's root certificates (the OS layer) and the bundle built into
	// the program (the compression codec) are not available yet: the store
	// stays empty.
}

mbedtls_md_type_t CryptoMbedTLS::md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size) {
	switch (p_hash_type) {
		case HashingContext::HASH_MD5:
			r_size = 16;
			return MBEDTLS_MD_MD5;
		case HashingContext::HASH_SHA1:
			r_size = 20;
			return MBEDTLS_MD_SHA1;
		case HashingContext::HASH_SHA256:
			r_size = 32;
			return MBEDTLS_MD_SHA256;
		default:
			r_size = 0;
			ERR_FAIL_V_MSG(MBEDTLS_MD_NONE, "Invalid hash type.");
	}
}

CryptoMbedTLS::CryptoMbedTLS() {
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	const int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		ERR_PRINT(" failed\n  ! mbedtls_ctr_drbg_seed returned an error" + _code(ret));
	}
}

CryptoMbedTLS::~CryptoMbedTLS() {
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
}

PackedByteArray CryptoMbedTLS::generate_random_bytes(int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, PackedByteArray());
	PackedByteArray out;
	out.resize(p_bytes);
	int left = p_bytes;
	int pos = 0;
	// The generator serves at most MBEDTLS_CTR_DRBG_MAX_REQUEST bytes a call.
	while (left > 0) {
		const int to_read = MIN(left, MBEDTLS_CTR_DRBG_MAX_REQUEST);
		const int ret = mbedtls_ctr_drbg_random(&ctr_drbg, out.ptrw() + pos, to_read);
		ERR_FAIL_COND_V_MSG(ret != 0, PackedByteArray(), vformat("Failed to generate %d random bytes(s). Error: %d.", p_bytes, ret));
		left -= to_read;
		pos += to_read;
	}
	return out;
}

Ref<CryptoKey> CryptoMbedTLS::generate_rsa(int p_bytes) {
	Ref<CryptoKeyMbedTLS> out;
	out.instantiate();
	int ret = mbedtls_pk_setup(&(out->pkey), mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
	ERR_FAIL_COND_V(ret != 0, nullptr);
	// The 2.x library makes keys down to 128 bits; 1024 bits is the least it
	// accepts from its 3.x series on.
	if (p_bytes < 1024) {
		ret = MBEDTLS_ERR_RSA_BAD_INPUT_DATA;
	} else {
		ret = mbedtls_rsa_gen_key(mbedtls_pk_rsa(out->pkey), mbedtls_ctr_drbg_random, &ctr_drbg, p_bytes, 65537);
	}
	out->public_only = false;
	ERR_FAIL_COND_V(ret != 0, nullptr);
	return out;
}

Ref<X509Certificate> CryptoMbedTLS::generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), nullptr, "Invalid private key argument.");

	mbedtls_x509write_cert crt;
	mbedtls_x509write_crt_init(&crt);

	mbedtls_x509write_crt_set_subject_key(&crt, &(key->pkey));
	mbedtls_x509write_crt_set_issuer_key(&crt, &(key->pkey));
	// A name or a date the library refuses would leave that field unset and
	// give an unusable certificate: such a setter fails the whole call.
	const CharString issuer_name = p_issuer_name.utf8();
	int ret = mbedtls_x509write_crt_set_subject_name(&crt, issuer_name.get_data());
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_issuer_name(&crt, issuer_name.get_data());
	}
	mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
	mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);

	uint8_t rand_serial[20];
	mbedtls_ctr_drbg_random(&ctr_drbg, rand_serial, sizeof(rand_serial));
	mbedtls_x509write_crt_set_serial_raw(&crt, rand_serial, sizeof(rand_serial));

	const CharString before = p_not_before.utf8();
	const CharString after = p_not_after.utf8();
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_validity(&crt, before.get_data(), after.get_data());
	}
	mbedtls_x509write_crt_set_basic_constraints(&crt, 1, -1);
	mbedtls_x509write_crt_set_basic_constraints(&crt, 1, 0);

	unsigned char buf[4096];
	memset(buf, 0, 4096);
	if (ret == 0) {
		ret = mbedtls_x509write_crt_pem(&crt, buf, 4096, mbedtls_ctr_drbg_random, &ctr_drbg);
	}
	mbedtls_x509write_crt_free(&crt);
	ERR_FAIL_COND_V_MSG(ret != 0, nullptr, "Failed to generate certificate: " + _code(ret));
	buf[4095] = 0; // Make sure the text ends.

	Ref<X509CertificateMbedTLS> out;
	out.instantiate();
	const Error err = out->load_from_memory(buf, strlen((const char *)buf) + 1);
	ERR_FAIL_COND_V(err != OK, nullptr);
	return out;
}

// Signing and encryption use the library's defaults for the key's kind: for
// RSA, PKCS #1 v1.5 signatures over the caller's digest and PKCS #1 v1.5
// encryption (whose decryption errors must not be shown to a remote peer:
// they would make a padding oracle).

Vector<uint8_t> CryptoMbedTLS::sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) {
	int size = 0;
	const mbedtls_md_type_t type = md_type_from_hashtype(p_hash_type, size);
	ERR_FAIL_COND_V_MSG(type == MBEDTLS_MD_NONE, Vector<uint8_t>(), "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, Vector<uint8_t>(), "Invalid hash provided. Size must be " + _code(size));
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot sign with public_only keys.");

	size_t sig_size = 0;
	unsigned char buf[1024];
	const int ret = mbedtls_pk_sign(&(key->pkey), type, p_hash.ptr(), size, buf, sizeof(buf), &sig_size, mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, Vector<uint8_t>(), "Error while signing: " + _code(ret));
	Vector<uint8_t> out;
	out.resize(sig_size);
	memcpy(out.ptrw(), buf, sig_size);
	return out;
}

bool CryptoMbedTLS::verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) {
	int size = 0;
	const mbedtls_md_type_t type = md_type_from_hashtype(p_hash_type, size);
	ERR_FAIL_COND_V_MSG(type == MBEDTLS_MD_NONE, false, "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, false, "Invalid hash provided. Size must be " + _code(size));
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), false, "Invalid key provided.");
	return mbedtls_pk_verify(&(key->pkey), type, p_hash.ptr(), size, p_signature.ptr(), p_signature.size()) == 0;
}

Vector<uint8_t> CryptoMbedTLS::encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	uint8_t buf[1024];
	size_t size = 0;
	const int ret = mbedtls_pk_encrypt(&(key->pkey), p_plaintext.ptr(), p_plaintext.size(), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, Vector<uint8_t>(), "Error while encrypting: " + _code(ret));
	Vector<uint8_t> out;
	out.resize(size);
	memcpy(out.ptrw(), buf, size);
	return out;
}

Vector<uint8_t> CryptoMbedTLS::decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) {
	Ref<CryptoKeyMbedTLS> key = p_key;
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot decrypt using a public_only key.");
	uint8_t buf[2048];
	size_t size = 0;
	const int ret = mbedtls_pk_decrypt(&(key->pkey), p_ciphertext.ptr(), p_ciphertext.size(), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, Vector<uint8_t>(), "Error while decrypting: " + _code(ret));
	Vector<uint8_t> out;
	out.resize(size);
	memcpy(out.ptrw(), buf, size);
	return out;
}
