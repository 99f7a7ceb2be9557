#include "core/crypto/crypto_core.h"

#include "core/crypto/mbedtls_compat.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>

// Each context class owns one library context, allocated and initialised on
// construction, wiped by the library and released on destruction.

/* Random generator */

CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = Memory::alloc_static(sizeof(mbedtls_entropy_context));
	mbedtls_entropy_init((mbedtls_entropy_context *)entropy);
	ctx = Memory::alloc_static(sizeof(mbedtls_ctr_drbg_context));
	mbedtls_ctr_drbg_init((mbedtls_ctr_drbg_context *)ctx);
	// A generator without the OS source would seed from less entropy than
	// intended: report it here, and `init` refuses to seed.
	int ret = mbedtls_entropy_add_source((mbedtls_entropy_context *)entropy, &CryptoCore::RandomGenerator::_entropy_poll, nullptr, 256, MBEDTLS_ENTROPY_SOURCE_STRONG);
	ERR_FAIL_COND_MSG(ret, " failed\n  ! mbedtls_entropy_add_source returned an error " + String::num_int64(ret) + ".");
	source_added = true;
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_free((mbedtls_ctr_drbg_context *)ctx);
	Memory::free_static(ctx);
	mbedtls_entropy_free((mbedtls_entropy_context *)entropy);
	Memory::free_static(entropy);
}

int CryptoCore::RandomGenerator::_entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	*r_len = 0;
	// Without an OS there is no entropy source: seeding fails instead of crashing.
	ERR_FAIL_NULL_V(OS::get_singleton(), MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	Error err = OS::get_singleton()->get_entropy(r_buffer, (int)p_len);
	ERR_FAIL_COND_V(err, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	*r_len = p_len;
	return 0;
}

Error CryptoCore::RandomGenerator::init() {
	ERR_FAIL_COND_V_MSG(!source_added, FAILED, "The OS entropy source could not be added; the generator stays unseeded.");
	int ret = mbedtls_ctr_drbg_seed((mbedtls_ctr_drbg_context *)ctx, mbedtls_entropy_func, (mbedtls_entropy_context *)entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, " failed\n  ! mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret) + ".");
	seeded = true;
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	// An unseeded DRBG runs on an all-zero key: its output is predictable.
	ERR_FAIL_COND_V_MSG(!seeded, ERR_UNCONFIGURED, "The random generator is not seeded. Call 'init' first.");
	int ret = mbedtls_ctr_drbg_random((mbedtls_ctr_drbg_context *)ctx, r_buffer, (size_t)p_bytes);
	ERR_FAIL_COND_V(ret, FAILED);
	return OK;
}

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

/* AES */

CryptoCore::AESContext::AESContext() {
	ctx = Memory::alloc_static(sizeof(mbedtls_aes_context));
	mbedtls_aes_init((mbedtls_aes_context *)ctx);
}

CryptoCore::AESContext::~AESContext() {
	mbedtls_aes_free((mbedtls_aes_context *)ctx);
	Memory::free_static(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, uint32_t p_bits) {
	int ret = mbedtls_aes_setkey_enc((mbedtls_aes_context *)ctx, p_key, p_bits);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, uint32_t p_bits) {
	int ret = mbedtls_aes_setkey_dec((mbedtls_aes_context *)ctx, p_key, p_bits);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	int ret = mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	int ret = mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	int ret = mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, (size_t)p_length, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	int ret = mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, (size_t)p_length, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_cfb(uint64_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0; // Not kept between calls.
	int ret = mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, (size_t)p_length, &iv_off, p_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_cfb(uint64_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0; // Not kept between calls.
	int ret = mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, (size_t)p_length, &iv_off, p_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

/* Base64 */

String CryptoCore::b64_encode_str(const uint8_t *p_src, uint64_t p_src_len) {
	// Room for the padded output of any length plus its closing zero.
	const uint64_t size = p_src_len / 3 * 4 + 5;
	uint8_t *buf = (uint8_t *)Memory::alloc_static(size);
	size_t len = 0;
	String text;
	if (mbedtls_base64_encode(buf, (size_t)size, &len, p_src, (size_t)p_src_len) == 0) {
		buf[len] = 0;
		text = String((const char *)buf);
	}
	Memory::free_static(buf);
	return text;
}

Error CryptoCore::b64_encode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len) {
	size_t len = 0;
	int ret = mbedtls_base64_encode(r_dst, (size_t)p_dst_len, &len, p_src, (size_t)p_src_len);
	*r_len = len;
	return ret ? FAILED : OK;
}

Error CryptoCore::b64_decode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len) {
	// mbedTLS 2.28 decodes a last group of two or three digits, or drops a
	// lone digit, without complaint: the digits and equals signs (everything
	// but the spaces and line breaks that it skips) must fill whole groups
	// of four. Other stray characters are still refused by the decoder.
	uint64_t symbols = 0;
	for (uint64_t i = 0; i < p_src_len; i++) {
		symbols += p_src[i] != ' ' && p_src[i] != '\r' && p_src[i] != '\n';
	}
	if (symbols % 4 != 0) {
		*r_len = 0;
		return FAILED;
	}
	size_t len = 0;
	int ret = mbedtls_base64_decode(r_dst, (size_t)p_dst_len, &len, p_src, (size_t)p_src_len);
	*r_len = len;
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
