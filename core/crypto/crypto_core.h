#pragma once

// Thin layer over mbedTLS for the primitives the core needs directly. Every
// operation maps the library's status to OK (zero) or FAILED (non-zero).

#include "core/error/error_list.h"
#include "core/typedefs.h"

class CryptoCore {
public:
	// Incremental digests. Each owns one library context on the heap; the
	// library wipes the state in finish, so start again before reuse.
	class MD5Context {
		void *ctx = nullptr;

	public:
		static constexpr int DIGEST_SIZE = 16;

		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(unsigned char r_hash[16]);

		MD5Context();
		MD5Context(const MD5Context &) = delete;
		MD5Context &operator=(const MD5Context &) = delete;
		~MD5Context();
	};

	class SHA1Context {
		void *ctx = nullptr;

	public:
		static constexpr int DIGEST_SIZE = 20;

		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(unsigned char r_hash[20]);

		SHA1Context();
		SHA1Context(const SHA1Context &) = delete;
		SHA1Context &operator=(const SHA1Context &) = delete;
		~SHA1Context();
	};

	class SHA256Context {
		void *ctx = nullptr;

	public:
		static constexpr int DIGEST_SIZE = 32;

		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(unsigned char r_hash[32]);

		SHA256Context();
		SHA256Context(const SHA256Context &) = delete;
		SHA256Context &operator=(const SHA256Context &) = delete;
		~SHA256Context();
	};

	// One-shot digests; they allocate nothing.
	static Error md5(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[32]);
};
