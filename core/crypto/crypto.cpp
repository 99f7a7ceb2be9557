#include "core/crypto/crypto.h"

#include "core/object/class_db_binding.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* Whole-file access until the file layer exists */

// The loaders pass lengths as 32-bit integers and add one byte.
static constexpr int64_t CRYPTO_FILE_MAX_SIZE = INT_MAX - 1;

static bool _crypto_file_path_supported(const String &p_path) {
	// Engine paths need the file layer to resolve; relative paths would depend
	// on the working folder.
	return p_path.begins_with("/");
}

Error crypto_read_file(const String &p_path, Vector<uint8_t> &r_data) {
	r_data.clear();
	if (!_crypto_file_path_supported(p_path)) {
		return ERR_UNAVAILABLE;
	}
	const CharString path = p_path.utf8();
	const int fd = ::open(path.get_data(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return ERR_FILE_CANT_OPEN;
	}
	struct stat st;
	if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		::close(fd);
		return ERR_FILE_CANT_OPEN;
	}
	if (st.st_size > CRYPTO_FILE_MAX_SIZE) {
		::close(fd);
		return ERR_OUT_OF_MEMORY;
	}
	r_data.resize(st.st_size);
	int64_t done = 0;
	while (done < (int64_t)st.st_size) {
		const ssize_t n = ::read(fd, r_data.ptrw() + done, st.st_size - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n < 0) {
			::close(fd);
			r_data.clear();
			return ERR_FILE_CANT_READ;
		}
		if (n == 0) {
			break; // The file shrank meanwhile.
		}
		done += n;
	}
	::close(fd);
	r_data.resize(done);
	return OK;
}

Error crypto_write_file(const String &p_path, const uint8_t *p_data, int64_t p_size) {
	if (!_crypto_file_path_supported(p_path)) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	const CharString path = p_path.utf8();
	CharString temp = (p_path + ".XXXXXX").utf8();
	const int fd = ::mkstemp(temp.ptrw());
	if (fd < 0) {
		return ERR_FILE_CANT_OPEN;
	}
	int64_t done = 0;
	while (done < p_size) {
		const ssize_t n = ::write(fd, p_data + done, p_size - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			break;
		}
		done += n;
	}
	const bool written = done == p_size && ::fsync(fd) == 0;
	const bool closed = ::close(fd) == 0;
	if (!written || !closed || ::rename(temp.get_data(), path.get_data()) != 0) {
		::unlink(temp.get_data());
		return ERR_FILE_CANT_WRITE;
	}
	return OK;
}

/* CryptoKey */

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
	if (create_function) {
		return create_function(p_notify_postinitialize);
	}
	return nullptr;
}

void CryptoKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "path", "public_only"), &CryptoKey::save, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("load", "path", "public_only"), &CryptoKey::load, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_public_only"), &CryptoKey::is_public_only);
	ClassDB::bind_method(D_METHOD("save_to_string", "public_only"), &CryptoKey::save_to_string, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("load_from_string", "string_key", "public_only"), &CryptoKey::load_from_string, DEFVAL(false));
}

/* X509Certificate */

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
	if (create_function) {
		return create_function(p_notify_postinitialize);
	}
	return nullptr;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "path"), &X509Certificate::save);
	ClassDB::bind_method(D_METHOD("load", "path"), &X509Certificate::load);
	ClassDB::bind_method(D_METHOD("save_to_string"), &X509Certificate::save_to_string);
	ClassDB::bind_method(D_METHOD("load_from_string", "string"), &X509Certificate::load_from_string);
}

/* TLSOptions */

Ref<TLSOptions> TLSOptions::_of_mode(TLSMode p_mode) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->mode = p_mode;
	return opts;
}

Ref<TLSOptions> TLSOptions::client(Ref<X509Certificate> p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> opts = _of_mode(TLS_MODE_CLIENT);
	opts->trusted_ca_chain = p_trusted_chain;
	opts->common_name = p_common_name_override;
	return opts;
}

Ref<TLSOptions> TLSOptions::client_unsafe(Ref<X509Certificate> p_trusted_chain) {
	Ref<TLSOptions> opts = _of_mode(TLS_MODE_CLIENT_UNSAFE);
	opts->trusted_ca_chain = p_trusted_chain;
	return opts;
}

Ref<TLSOptions> TLSOptions::server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate) {
	Ref<TLSOptions> opts = _of_mode(TLS_MODE_SERVER);
	opts->own_certificate = p_own_certificate;
	opts->private_key = p_own_key;
	return opts;
}

void TLSOptions::_bind_methods() {
	ClassDB::bind_static_method("TLSOptions", D_METHOD("client", "trusted_chain", "common_name_override"), &TLSOptions::client, DEFVAL(Variant()), DEFVAL(String()));
	ClassDB::bind_static_method("TLSOptions", D_METHOD("client_unsafe", "trusted_chain"), &TLSOptions::client_unsafe, DEFVAL(Variant()));
	ClassDB::bind_static_method("TLSOptions", D_METHOD("server", "key", "certificate"), &TLSOptions::server);

	ClassDB::bind_method(D_METHOD("is_server"), &TLSOptions::is_server);
	ClassDB::bind_method(D_METHOD("is_unsafe_client"), &TLSOptions::is_unsafe_client);
	ClassDB::bind_method(D_METHOD("get_common_name_override"), &TLSOptions::get_common_name_override);
	ClassDB::bind_method(D_METHOD("get_trusted_ca_chain"), &TLSOptions::get_trusted_ca_chain);
	ClassDB::bind_method(D_METHOD("get_private_key"), &TLSOptions::get_private_key);
	ClassDB::bind_method(D_METHOD("get_own_certificate"), &TLSOptions::get_own_certificate);
}

/* HMACContext */

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
	if (create_function) {
		return create_function(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "hash_type", "key"), &HMACContext::start);
	ClassDB::bind_method(D_METHOD("update", "data"), &HMACContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HMACContext::finish);
}

/* Crypto */

Crypto *Crypto::create(bool p_notify_postinitialize) {
	if (create_function) {
		return create_function(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

void Crypto::load_default_certificates(const String &p_path) {
	if (load_default_certificates_function) {
		load_default_certificates_function(p_path);
	}
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
	Error err = ctx->start(p_hash_type, p_key);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	// The context refuses empty data, but the HMAC of an empty message is well
	// defined: it is the finish of a started context.
	if (!p_msg.is_empty()) {
		err = ctx->update(p_msg);
		ERR_FAIL_COND_V(err != OK, PackedByteArray());
	}
	return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
	const uint8_t *t = p_trusted.ptr();
	const uint8_t *r = p_received.ptr();
	const int64_t tlen = p_trusted.size();
	const int64_t rlen = p_received.size();
	// The length is not secret.
	if (tlen != rlen) {
		return false;
	}
	// No early exit: every byte pair is looked at. The volatile accumulator
	// keeps the compiler from adding one.
	volatile uint8_t v = 0;
	for (int64_t i = 0; i < tlen; i++) {
		v = v | (uint8_t)(t[i] ^ r[i]);
	}
	return v == 0;
}

void Crypto::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate_random_bytes", "size"), &Crypto::generate_random_bytes);
	ClassDB::bind_method(D_METHOD("generate_rsa", "size"), &Crypto::generate_rsa);
	ClassDB::bind_method(D_METHOD("generate_self_signed_certificate", "key", "issuer_name", "not_before", "not_after"), &Crypto::generate_self_signed_certificate, DEFVAL("CN=myserver,O=myorganisation,C=IT"), DEFVAL("20140101000000"), DEFVAL("20340101000000"));
	ClassDB::bind_method(D_METHOD("sign", "hash_type", "hash", "key"), &Crypto::sign);
	ClassDB::bind_method(D_METHOD("verify", "hash_type", "hash", "signature", "key"), &Crypto::verify);
	ClassDB::bind_method(D_METHOD("encrypt", "key", "plaintext"), &Crypto::encrypt);
	ClassDB::bind_method(D_METHOD("decrypt", "key", "ciphertext"), &Crypto::decrypt);
	ClassDB::bind_method(D_METHOD("hmac_digest", "hash_type", "key", "msg"), &Crypto::hmac_digest);
	ClassDB::bind_method(D_METHOD("constant_time_compare", "trusted", "received"), &Crypto::constant_time_compare);
}

/* ResourceFormatLoaderCrypto */

Ref<Resource> ResourceFormatLoaderCrypto::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	const String el = p_path.get_extension().to_lower();
	Ref<Resource> res;
	Error err = ERR_FILE_UNRECOGNIZED;
	if (el == "crt") {
		Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
		if (cert.is_valid()) {
			err = cert->load(p_path);
			res = cert;
		} else {
			err = ERR_UNAVAILABLE;
		}
	} else if (el == "key" || el == "pub") {
		Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
		if (key.is_valid()) {
			err = key->load(p_path, el == "pub");
			res = key;
		} else {
			err = ERR_UNAVAILABLE;
		}
	}
	// A failed load is a failure: no empty object is handed out (or cached).
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return res;
}

void ResourceFormatLoaderCrypto::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("crt");
	p_extensions->push_back("key");
	p_extensions->push_back("pub");
}

bool ResourceFormatLoaderCrypto::handles_type(const String &p_type) const {
	return p_type == "X509Certificate" || p_type == "CryptoKey";
}

String ResourceFormatLoaderCrypto::get_resource_type(const String &p_path) const {
	const String el = p_path.get_extension().to_lower();
	if (el == "crt") {
		return "X509Certificate";
	} else if (el == "key" || el == "pub") {
		return "CryptoKey";
	}
	return "";
}

/* ResourceFormatSaverCrypto */

Error ResourceFormatSaverCrypto::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Error err;
	Ref<X509Certificate> cert = p_resource;
	Ref<CryptoKey> key = p_resource;
	if (cert.is_valid()) {
		err = cert->save(p_path);
	} else if (key.is_valid()) {
		err = key->save(p_path, p_path.get_extension().to_lower() == "pub");
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save Crypto resource to file '%s'.", p_path));
	return OK;
}

void ResourceFormatSaverCrypto::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const X509Certificate *cert = Object::cast_to<X509Certificate>(p_resource.ptr());
	const CryptoKey *key = Object::cast_to<CryptoKey>(p_resource.ptr());
	if (cert) {
		p_extensions->push_back("crt");
	}
	if (key) {
		if (!key->is_public_only()) {
			p_extensions->push_back("key");
		}
		p_extensions->push_back("pub");
	}
}

bool ResourceFormatSaverCrypto::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<X509Certificate>(p_resource.ptr()) || Object::cast_to<CryptoKey>(p_resource.ptr());
}
