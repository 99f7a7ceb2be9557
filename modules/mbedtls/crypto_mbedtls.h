#pragma once

// The crypto classes on mbedTLS: keys, certificate chains, the crypto facility
// and incremental HMAC. initialize_crypto fills the creation slots of the
// abstract classes with these; finalize_crypto empties them.
//
// The classes add no entry of their own to the class registry: an object
// reports the class name of its abstract class, and only casts recognise the
// concrete class (which is how the facility tells an mbedTLS key from any
// other key).

#include "core/crypto/crypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <atomic>

// A class known to casts only: no class record, no name of its own.
#define MBEDTLS_CRYPTO_SOFT_CLASS(m_class, m_inherits)                                 \
public:                                                                                \
	static void *get_class_ptr_static() {                                              \
		static int ptr;                                                                \
		return &ptr;                                                                   \
	}                                                                                  \
	virtual bool is_class_ptr(void *p_ptr) const override {                            \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);     \
	}                                                                                  \
                                                                                       \
private:

class CryptoKeyMbedTLS : public CryptoKey {
	MBEDTLS_CRYPTO_SOFT_CLASS(CryptoKeyMbedTLS, CryptoKey)

	mbedtls_pk_context pkey;
	// TLS configurations that use pkey; loads are refused while any does.
	// Configurations on several threads may share one key.
	std::atomic<int> locks{ 0 };
	bool public_only = true;

	int _parse_key(const uint8_t *p_buf, int p_size);

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);

	Error load(const String &p_path, bool p_public_only) override;
	Error save(const String &p_path, bool p_public_only) override;
	String save_to_string(bool p_public_only) override;
	Error load_from_string(const String &p_string_key, bool p_public_only) override;
	bool is_public_only() const override { return public_only; }

	// For the TLS configuration that hands pkey to the library.
	void lock() { locks++; }
	void unlock() { locks--; }
	mbedtls_pk_context *get_pkey() { return &pkey; }

	CryptoKeyMbedTLS() { mbedtls_pk_init(&pkey); }
	~CryptoKeyMbedTLS() override { mbedtls_pk_free(&pkey); }

	friend class CryptoMbedTLS;
};

class X509CertificateMbedTLS : public X509Certificate {
	MBEDTLS_CRYPTO_SOFT_CLASS(X509CertificateMbedTLS, X509Certificate)

	// The head of the chain, held by value; the others follow through its links.
	mbedtls_x509_crt cert;
	std::atomic<int> locks{ 0 };

	Error _parse(const uint8_t *p_buffer, int p_len, const String &p_file);
	// The chain as PEM blocks; false when a block cannot be written (r_ret is the library's code).
	bool _write_pem(CharString &r_text, int &r_ret) const;

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);

	Error load(const String &p_path) override;
	Error load_from_memory(const uint8_t *p_buffer, int p_len) override;
	Error save(const String &p_path) override;
	String save_to_string() override;
	Error load_from_string(const String &p_string_cert) override;

	void lock() { locks++; }
	void unlock() { locks--; }
	mbedtls_x509_crt *get_cert() { return &cert; }

	X509CertificateMbedTLS() { mbedtls_x509_crt_init(&cert); }
	~X509CertificateMbedTLS() override { mbedtls_x509_crt_free(&cert); }
};

class HMACContextMbedTLS : public HMACContext {
	MBEDTLS_CRYPTO_SOFT_CLASS(HMACContextMbedTLS, HMACContext)

	HashingContext::HashType hash_type = HashingContext::HASH_MD5;
	int hash_len = 0;
	mbedtls_md_context_t *ctx = nullptr;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);

	static bool is_md_type_allowed(mbedtls_md_type_t p_md_type);

	Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override;
	Error update(const PackedByteArray &p_data) override;
	PackedByteArray finish() override;

	HMACContextMbedTLS() {}
	~HMACContextMbedTLS() override;
};

class CryptoMbedTLS : public Crypto {
	MBEDTLS_CRYPTO_SOFT_CLASS(CryptoMbedTLS, Crypto)

	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	static X509CertificateMbedTLS *default_certs;

public:
	static Crypto *create(bool p_notify_postinitialize = true);
	static void initialize_crypto();
	static void finalize_crypto();
	// The trusted roots for clients given no chain of their own; null before
	// load_default_certificates. No reference is taken.
	static X509CertificateMbedTLS *get_default_certificates();
	static void load_default_certificates(const String &p_path);
	// The library digest for a hash type, with its size in r_size (0 and
	// MBEDTLS_MD_NONE, with a report, for a type outside the enumeration).
	static mbedtls_md_type_t md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size);

	PackedByteArray generate_random_bytes(int p_bytes) override;
	Ref<CryptoKey> generate_rsa(int p_bytes) override;
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override;
	Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) override;
	bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) override;
	Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) override;
	Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) override;

	CryptoMbedTLS();
	~CryptoMbedTLS() override;
};
