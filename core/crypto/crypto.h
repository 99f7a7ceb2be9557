#pragma once

// The engine's crypto vocabulary: keys, certificate chains, the crypto
// facility (random bytes, RSA keys, self-signed certificates, signatures,
// public-key encryption, HMAC), incremental HMAC, and the settings of one TLS
// endpoint. Keys, certificates, the facility and HMAC are abstract: the
// mbedTLS module fills one creation slot per class when it initialises and
// empties them when it shuts down; while a slot is empty, `create` gives null.
//
// Keys and certificates are resources, loaded and saved by extension through
// ResourceFormatLoaderCrypto and ResourceFormatSaverCrypto: "crt" for a
// certificate chain, "key" for a private key, "pub" for a public key.

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

// Whole-file access for key and certificate files until the file layer
// exists. Absolute paths go through POSIX (a rewrite goes to an exclusively
// created temporary file in the same folder, then renamed over the old one);
// engine paths ("res://", "user://") and relative paths give ERR_UNAVAILABLE.
Error crypto_read_file(const String &p_path, Vector<uint8_t> &r_data);
Error crypto_write_file(const String &p_path, const uint8_t *p_data, int64_t p_size);

class CryptoKey : public Resource {
	OVCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();

public:
	static inline CryptoKey *(*create_function)(bool p_notify_postinitialize) = nullptr;
	// Null, without a report, when no implementation is registered.
	static CryptoKey *create(bool p_notify_postinitialize = true);
	// The class record's creation hook (scripts instantiate through create).
	static inline CryptoKey *(*_create_func)(bool p_notify_postinitialize) = &CryptoKey::create;

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;
};

class X509Certificate : public Resource {
	OVCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();

public:
	static inline X509Certificate *(*create_function)(bool p_notify_postinitialize) = nullptr;
	// Null, without a report, when no implementation is registered.
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static inline X509Certificate *(*_create_func)(bool p_notify_postinitialize) = &X509Certificate::create;

	virtual Error load(const String &p_path) = 0;
	// For engine code: PEM input must count its terminating zero byte in p_len.
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string_cert) = 0;
};

// The settings of one TLS or DTLS endpoint. Only the three static
// constructors fill it; it never changes afterwards, so one object may be
// shared by many connections and threads.
//
// An unsafe client checks no host name, and with no trusted chain it does not
// verify the peer's certificate at all: anyone on the path can impersonate the
// server. It exists for explicit requests (tests, self-signed development
// servers); never choose it on behalf of a caller.
class TLSOptions : public RefCounted {
	OVCLASS(TLSOptions, RefCounted);

private:
	enum TLSMode {
		TLS_MODE_CLIENT = 0,
		TLS_MODE_CLIENT_UNSAFE = 1,
		TLS_MODE_SERVER = 2,
	};

	int32_t mode = TLS_MODE_CLIENT;
	String common_name;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

	// New options of the mode, to be filled in by the named constructors.
	static Ref<TLSOptions> _of_mode(TLSMode p_mode);

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate);

	bool is_server() const { return mode == TLS_MODE_SERVER; }
	bool is_unsafe_client() const { return mode == TLS_MODE_CLIENT_UNSAFE; }
	String get_common_name_override() const { return common_name; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }
};

// Incremental HMAC. Implementations support HASH_SHA1 and HASH_SHA256, refuse
// an empty key, and refuse update with empty data.
class HMACContext : public RefCounted {
	OVCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();

public:
	static inline HMACContext *(*create_function)(bool p_notify_postinitialize) = nullptr;
	// Reports and gives null when no implementation is registered.
	static HMACContext *create(bool p_notify_postinitialize = true);
	static inline HMACContext *(*_create_func)(bool p_notify_postinitialize) = &HMACContext::create;

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;

	HMACContext() {}
	~HMACContext() override {}
};

class Crypto : public RefCounted {
	OVCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();

public:
	static inline Crypto *(*create_function)(bool p_notify_postinitialize) = nullptr;
	static inline void (*load_default_certificates_function)(const String &p_path) = nullptr;
	// Reports and gives null when no implementation is registered.
	static Crypto *create(bool p_notify_postinitialize = true);
	static inline Crypto *(*_create_func)(bool p_notify_postinitialize) = &Crypto::create;
	// Called once at start-up with the certificate bundle override path (empty
	// for the defaults); does nothing without an implementation.
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) = 0;
	virtual Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) = 0;

	// HMAC of a message through a new HMACContext; the empty message is allowed.
	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Equality whose running time depends on the lengths only.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);

	Crypto() {}
	~Crypto() override {}
};

class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	// A file that cannot be loaded gives null with its error in r_error.
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};

class ResourceFormatSaverCrypto : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverCrypto, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	bool recognize(const Ref<Resource> &p_resource) const override;
};
