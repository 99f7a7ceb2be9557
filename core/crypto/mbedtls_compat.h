#pragma once

// The crypto code is written against the mbedTLS 3 names of the hash
// functions, which return a status. mbedTLS 2.x offers the same functions with
// a "_ret" suffix (its unsuffixed names return nothing); map them here.
// The AES, Base64, entropy and CTR-DRBG functions have the same names and
// results in both versions and need no mapping.

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/version.h>

#if MBEDTLS_VERSION_NUMBER < 0x03000000

#define mbedtls_md5_starts mbedtls_md5_starts_ret
#define mbedtls_md5_update mbedtls_md5_update_ret
#define mbedtls_md5_finish mbedtls_md5_finish_ret
#define mbedtls_md5 mbedtls_md5_ret

#define mbedtls_sha1_starts mbedtls_sha1_starts_ret
#define mbedtls_sha1_update mbedtls_sha1_update_ret
#define mbedtls_sha1_finish mbedtls_sha1_finish_ret
#define mbedtls_sha1 mbedtls_sha1_ret

#define mbedtls_sha256_starts mbedtls_sha256_starts_ret
#define mbedtls_sha256_update mbedtls_sha256_update_ret
#define mbedtls_sha256_finish mbedtls_sha256_finish_ret
#define mbedtls_sha256 mbedtls_sha256_ret

#endif

// Public keys and certificates: the mbedTLS 3 signatures over the 2.x
// functions.
#include <mbedtls/bignum.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#if MBEDTLS_VERSION_NUMBER < 0x03000000

// 3.x hands the private-key parser a random generator (for blinding); 2.x needs none.
static inline int _compat_mbedtls_pk_parse_key(mbedtls_pk_context *p_ctx, const unsigned char *p_key, size_t p_keylen, const unsigned char *p_pwd, size_t p_pwdlen, int (*p_rng)(void *, unsigned char *, size_t), void *p_rng_data) {
	return mbedtls_pk_parse_key(p_ctx, p_key, p_keylen, p_pwd, p_pwdlen);
}
#define mbedtls_pk_parse_key _compat_mbedtls_pk_parse_key

// 3.x bounds the signature by the buffer size; 2.x assumes room for the
// largest signature.
static inline int _compat_mbedtls_pk_sign(mbedtls_pk_context *p_ctx, mbedtls_md_type_t p_md_alg, const unsigned char *p_hash, size_t p_hash_len, unsigned char *r_sig, size_t p_sig_size, size_t *r_sig_len, int (*p_rng)(void *, unsigned char *, size_t), void *p_rng_data) {
	if (p_sig_size < MBEDTLS_PK_SIGNATURE_MAX_SIZE) {
		return MBEDTLS_ERR_PK_BAD_INPUT_DATA;
	}
	return mbedtls_pk_sign(p_ctx, p_md_alg, p_hash, p_hash_len, r_sig, r_sig_len, p_rng, p_rng_data);
}
#define mbedtls_pk_sign _compat_mbedtls_pk_sign

// 3.x takes the serial number as raw big-endian bytes, 2.x as a number.
static inline int mbedtls_x509write_crt_set_serial_raw(mbedtls_x509write_cert *p_ctx, const unsigned char *p_serial, size_t p_serial_len) {
	mbedtls_mpi serial;
	mbedtls_mpi_init(&serial);
	int ret = mbedtls_mpi_read_binary(&serial, p_serial, p_serial_len);
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_serial(p_ctx, &serial);
	}
	mbedtls_mpi_free(&serial);
	return ret;
}

#endif
