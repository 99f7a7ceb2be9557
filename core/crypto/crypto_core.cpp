#include "core/crypto/crypto_core.h"

#include "core/crypto/mbedtls_compat.h"
#include "core/os/memory.h"

// Each context class owns one library context, allocated and initialised on
// construction, wiped by the library and released on destruction.

/* MD5 */

CryptoCore::MD5Context::MD5Context() {
	ctx = Memory::alloc_static(sizeof(mbedtls_md5_context));
	mbedtls_md5_init((mbedtls_md5_context *)ctx);
}

CryptoCore::MD5Context::~MD5Context() {
	mbedtls_md5_free((mbedtls_md5_context *)ctx);
	Memory::free_static(ctx);
}

Error CryptoCore::MD5Context::start() {
	int ret = mbedtls_md5_starts((mbedtls_md5_context *)ctx);
	return ret ? FAILED : OK;
}

Error CryptoCore::MD5Context::update(const uint8_t *p_src, uint64_t p_len) {
	int ret = mbedtls_md5_update((mbedtls_md5_context *)ctx, p_src, (size_t)p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::MD5Context::finish(unsigned char r_hash[16]) {
	int ret = mbedtls_md5_finish((mbedtls_md5_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

/* SHA-1 */

CryptoCore::SHA1Context::SHA1Context() {
	ctx = Memory::alloc_static(sizeof(mbedtls_sha1_context));
	mbedtls_sha1_init((mbedtls_sha1_context *)ctx);
}

CryptoCore::SHA1Context::~SHA1Context() {
	mbedtls_sha1_free((mbedtls_sha1_context *)ctx);
	Memory::free_static(ctx);
}

Error CryptoCore::SHA1Context::start() {
	int ret = mbedtls_sha1_starts((mbedtls_sha1_context *)ctx);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA1Context::update(const uint8_t *p_src, uint64_t p_len) {
	int ret = mbedtls_sha1_update((mbedtls_sha1_context *)ctx, p_src, (size_t)p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA1Context::finish(unsigned char r_hash[20]) {
	int ret = mbedtls_sha1_finish((mbedtls_sha1_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

/* SHA-256 */

CryptoCore::SHA256Context::SHA256Context() {
	ctx = Memory::alloc_static(sizeof(mbedtls_sha256_context));
	mbedtls_sha256_init((mbedtls_sha256_context *)ctx);
}

CryptoCore::SHA256Context::~SHA256Context() {
	mbedtls_sha256_free((mbedtls_sha256_context *)ctx);
	Memory::free_static(ctx);
}

Error CryptoCore::SHA256Context::start() {
	// 0 selects SHA-256 (1 would be SHA-224).
	int ret = mbedtls_sha256_starts((mbedtls_sha256_context *)ctx, 0);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA256Context::update(const uint8_t *p_src, uint64_t p_len) {
	int ret = mbedtls_sha256_update((mbedtls_sha256_context *)ctx, p_src, (size_t)p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA256Context::finish(unsigned char r_hash[32]) {
	int ret = mbedtls_sha256_finish((mbedtls_sha256_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

/* One-shot digests */

Error CryptoCore::md5(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[16]) {
	int ret = mbedtls_md5(p_src, (size_t)p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[20]) {
	int ret = mbedtls_sha1(p_src, (size_t)p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[32]) {
	int ret = mbedtls_sha256(p_src, (size_t)p_src_len, r_hash, 0);
	return ret ? FAILED : OK;
}
