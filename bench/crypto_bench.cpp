// Throughput of the crypto core against the library underneath and OpenSSL,
// on the same 64 KiB buffer: MD5, SHA-1 and SHA-256 (start, update, finish),
// AES-256 in CFB-128, and Base64 encoding and decoding.
//
// "Core" goes through CryptoCore, "MbedTLS" calls the same mbedTLS functions
// directly (the difference is the wrapper's cost), "OpenSSL" uses the EVP
// interface of libcrypto.

#include "core/crypto/crypto_core.h"
#include "core/crypto/mbedtls_compat.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>
#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t SIZE = 64 * 1024;

const std::vector<uint8_t> &input() {
	static const std::vector<uint8_t> data = [] {
		std::vector<uint8_t> d(SIZE);
		uint32_t x = 12345;
		for (uint8_t &b : d) {
			x = x * 1664525u + 1013904223u;
			b = (uint8_t)(x >> 24);
		}
		return d;
	}();
	return data;
}

const uint8_t KEY[32] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 };

/* Digests */

template <typename Ctx, int N>
void BM_Core_Digest(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	Ctx ctx;
	unsigned char out[N];
	for (auto _ : state) {
		ctx.start();
		ctx.update(data.data(), data.size());
		ctx.finish(out);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_MD5(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	mbedtls_md5_context ctx;
	mbedtls_md5_init(&ctx);
	unsigned char out[16];
	for (auto _ : state) {
		mbedtls_md5_starts(&ctx);
		mbedtls_md5_update(&ctx, data.data(), data.size());
		mbedtls_md5_finish(&ctx, out);
		benchmark::DoNotOptimize(out);
	}
	mbedtls_md5_free(&ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_SHA1(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	mbedtls_sha1_context ctx;
	mbedtls_sha1_init(&ctx);
	unsigned char out[20];
	for (auto _ : state) {
		mbedtls_sha1_starts(&ctx);
		mbedtls_sha1_update(&ctx, data.data(), data.size());
		mbedtls_sha1_finish(&ctx, out);
		benchmark::DoNotOptimize(out);
	}
	mbedtls_sha1_free(&ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_SHA256(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	mbedtls_sha256_context ctx;
	mbedtls_sha256_init(&ctx);
	unsigned char out[32];
	for (auto _ : state) {
		mbedtls_sha256_starts(&ctx, 0);
		mbedtls_sha256_update(&ctx, data.data(), data.size());
		mbedtls_sha256_finish(&ctx, out);
		benchmark::DoNotOptimize(out);
	}
	mbedtls_sha256_free(&ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_OpenSSL_Digest(benchmark::State &state, const EVP_MD *p_md) {
	const std::vector<uint8_t> &data = input();
	EVP_MD_CTX *ctx = EVP_MD_CTX_new();
	unsigned char out[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	for (auto _ : state) {
		EVP_DigestInit_ex(ctx, p_md, nullptr);
		EVP_DigestUpdate(ctx, data.data(), data.size());
		EVP_DigestFinal_ex(ctx, out, &len);
		benchmark::DoNotOptimize(out);
	}
	EVP_MD_CTX_free(ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

BENCHMARK(BM_Core_Digest<CryptoCore::MD5Context, 16>)->Name("MD5/Core");
BENCHMARK(BM_MbedTLS_MD5)->Name("MD5/MbedTLS");
BENCHMARK_CAPTURE(BM_OpenSSL_Digest, md5, EVP_md5())->Name("MD5/OpenSSL");
BENCHMARK(BM_Core_Digest<CryptoCore::SHA1Context, 20>)->Name("SHA1/Core");
BENCHMARK(BM_MbedTLS_SHA1)->Name("SHA1/MbedTLS");
BENCHMARK_CAPTURE(BM_OpenSSL_Digest, sha1, EVP_sha1())->Name("SHA1/OpenSSL");
BENCHMARK(BM_Core_Digest<CryptoCore::SHA256Context, 32>)->Name("SHA256/Core");
BENCHMARK(BM_MbedTLS_SHA256)->Name("SHA256/MbedTLS");
BENCHMARK_CAPTURE(BM_OpenSSL_Digest, sha256, EVP_sha256())->Name("SHA256/OpenSSL");

/* AES-256-CFB128, encrypting in place as the encrypted-file writer does */

void BM_Core_AES_CFB(benchmark::State &state) {
	std::vector<uint8_t> buf = input();
	CryptoCore::AESContext aes;
	aes.set_encode_key(KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		aes.encrypt_cfb(buf.size(), iv, buf.data(), buf.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_AES_CFB(benchmark::State &state) {
	std::vector<uint8_t> buf = input();
	mbedtls_aes_context aes;
	mbedtls_aes_init(&aes);
	mbedtls_aes_setkey_enc(&aes, KEY, 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		size_t iv_off = 0;
		mbedtls_aes_crypt_cfb128(&aes, MBEDTLS_AES_ENCRYPT, buf.size(), &iv_off, iv, buf.data(), buf.data());
		benchmark::ClobberMemory();
	}
	mbedtls_aes_free(&aes);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_OpenSSL_AES_CFB(benchmark::State &state) {
	std::vector<uint8_t> buf = input();
	EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
	uint8_t iv[16] = {};
	EVP_EncryptInit_ex(ctx, EVP_aes_256_cfb128(), nullptr, KEY, iv);
	int len = 0;
	for (auto _ : state) {
		EVP_EncryptUpdate(ctx, buf.data(), &len, buf.data(), (int)buf.size());
		benchmark::ClobberMemory();
	}
	EVP_CIPHER_CTX_free(ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

BENCHMARK(BM_Core_AES_CFB)->Name("AES256CFB/Core");
BENCHMARK(BM_MbedTLS_AES_CFB)->Name("AES256CFB/MbedTLS");
BENCHMARK(BM_OpenSSL_AES_CFB)->Name("AES256CFB/OpenSSL");

/* Base64; bytes counted on the binary side */

void BM_Core_B64Encode(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	std::vector<uint8_t> out(SIZE / 3 * 4 + 5);
	uint64_t len = 0;
	for (auto _ : state) {
		CryptoCore::b64_encode(out.data(), out.size(), &len, data.data(), data.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

// The text form also allocates its buffer and builds a String.
void BM_Core_B64EncodeStr(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	for (auto _ : state) {
		String text = CryptoCore::b64_encode_str(data.data(), data.size());
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_B64Encode(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	std::vector<uint8_t> out(SIZE / 3 * 4 + 5);
	size_t len = 0;
	for (auto _ : state) {
		mbedtls_base64_encode(out.data(), out.size(), &len, data.data(), data.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_OpenSSL_B64Encode(benchmark::State &state) {
	const std::vector<uint8_t> &data = input();
	std::vector<uint8_t> out(SIZE / 3 * 4 + 5);
	for (auto _ : state) {
		EVP_EncodeBlock(out.data(), data.data(), (int)data.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

const std::vector<uint8_t> &encoded() {
	static const std::vector<uint8_t> text = [] {
		std::vector<uint8_t> t(SIZE / 3 * 4 + 5);
		int len = EVP_EncodeBlock(t.data(), input().data(), (int)SIZE);
		t.resize(len);
		return t;
	}();
	return text;
}

void BM_Core_B64Decode(benchmark::State &state) {
	const std::vector<uint8_t> &text = encoded();
	std::vector<uint8_t> out(SIZE + 3);
	uint64_t len = 0;
	for (auto _ : state) {
		CryptoCore::b64_decode(out.data(), out.size(), &len, text.data(), text.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_MbedTLS_B64Decode(benchmark::State &state) {
	const std::vector<uint8_t> &text = encoded();
	std::vector<uint8_t> out(SIZE + 3);
	size_t len = 0;
	for (auto _ : state) {
		mbedtls_base64_decode(out.data(), out.size(), &len, text.data(), text.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void BM_OpenSSL_B64Decode(benchmark::State &state) {
	const std::vector<uint8_t> &text = encoded();
	std::vector<uint8_t> out(SIZE + 3);
	for (auto _ : state) {
		EVP_DecodeBlock(out.data(), text.data(), (int)text.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

BENCHMARK(BM_Core_B64Encode)->Name("B64Encode/Core");
BENCHMARK(BM_Core_B64EncodeStr)->Name("B64Encode/CoreStr");
BENCHMARK(BM_MbedTLS_B64Encode)->Name("B64Encode/MbedTLS");
BENCHMARK(BM_OpenSSL_B64Encode)->Name("B64Encode/OpenSSL");
BENCHMARK(BM_Core_B64Decode)->Name("B64Decode/Core");
BENCHMARK(BM_MbedTLS_B64Decode)->Name("B64Decode/MbedTLS");
BENCHMARK(BM_OpenSSL_B64Decode)->Name("B64Decode/OpenSSL");

} // namespace

BENCHMARK_MAIN();
