#pragma once

// Thin layer over mbedTLS for the primitives the core needs directly. Every
// operation maps the library's status to OK (zero) or FAILED (non-zero).

#include "core/error/error_list.h"
#include "core/typedefs.h"

class String;

class CryptoCore {
public:
	// A CTR-DRBG seeded from an entropy accumulator that polls the library's
	// platform source and the OS entropy source (`_entropy_poll`). Construct,
	// then `init` once to seed; drawing from a generator that was never seeded
	// fails. The library locks both contexts itself, so draws from several
	// threads are serialised there.
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;
		// Whether the OS source joined the accumulator in the constructor.
		bool source_added = false;
		bool seeded = false;

	public:
		// The entropy-source callback: fills exactly p_len bytes from the OS, or
		// delivers none and fails.
		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

		Error init();
		// At most 1024 bytes per call (the library's request limit).
		Error get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes);

		RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;
		~RandomGenerator();
	};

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

	// The AES block cipher. ECB and CBC decryption need the key installed with
	// `set_decode_key`; CFB uses the encryption schedule in both directions.
	// Input and output may be the same buffer.
	//
	// CFB-128 keeps no feedback offset between calls: every call starts at
	// offset 0 with the IV as updated by the previous call. Splitting one
	// stream over several calls therefore matches a single call only when
	// every call but the last covers a multiple of 16 bytes; any other split
	// silently produces a different (wrong) stream.
	class AESContext {
		void *ctx = nullptr;

	public:
		// Key sizes in bits: 128, 192 or 256.
		Error set_encode_key(const uint8_t *p_key, uint32_t p_bits);
		Error set_decode_key(const uint8_t *p_key, uint32_t p_bits);
		Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		// The length must be a multiple of 16; the IV is updated in place.
		Error encrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		// Any length; the IV is updated in place (see the note above).
		Error encrypt_cfb(uint64_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(uint64_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *r_dst);

		AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;
		~AESContext();
	};

	// Base64 (RFC 4648 alphabet, "=" padding, no line breaks). The text form
	// gives an empty String on failure. The buffer forms fail when the output
	// does not fit its capacity (the encoder also needs room for a closing
	// zero byte) or, when decoding, on malformed text: a character outside
	// the alphabet, misplaced padding, or digits and equals signs that do not
	// fill whole groups of four. Line breaks and spaces at line ends are
	// skipped.
	static String b64_encode_str(const uint8_t *p_src, uint64_t p_src_len);
	static Error b64_encode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len);
	static Error b64_decode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len);

	// One-shot digests; they allocate nothing.
	static Error md5(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, uint64_t p_src_len, unsigned char r_hash[32]);
};
