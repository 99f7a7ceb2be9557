#pragma once

// Hex helpers and the published AES vectors (NIST SP 800-38A, appendix F)
// shared by the crypto tests.

#include "core/variant/variant.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string to_hex(const uint8_t *p_bytes, size_t p_count) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (size_t i = 0; i < p_count; i++) {
		s += digits[p_bytes[i] >> 4];
		s += digits[p_bytes[i] & 0xf];
	}
	return s;
}

inline std::vector<uint8_t> from_hex(const std::string &p_hex) {
	std::vector<uint8_t> out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back((uint8_t)std::stoi(p_hex.substr(i, 2), nullptr, 16));
	}
	return out;
}

inline PackedByteArray bytes(const std::vector<uint8_t> &p_data) {
	PackedByteArray out;
	out.resize(p_data.size());
	for (size_t i = 0; i < p_data.size(); i++) {
		out.set(i, p_data[i]);
	}
	return out;
}

inline std::string hex(const PackedByteArray &p_bytes) {
	return to_hex(p_bytes.ptr(), p_bytes.size());
}

// Deterministic filler bytes for cross-checks.
inline std::vector<uint8_t> pattern_bytes(size_t p_count, uint32_t p_seed) {
	std::vector<uint8_t> out(p_count);
	uint32_t x = p_seed * 2654435761u + 1;
	for (size_t i = 0; i < p_count; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		out[i] = (uint8_t)(x >> 24);
	}
	return out;
}

namespace nist {

inline const char *const PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
inline const char *const KEY128 = "2b7e151628aed2a6abf7158809cf4f3c";
inline const char *const KEY256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
inline const char *const IV = "000102030405060708090a0b0c0d0e0f";

enum Mode {
	ECB,
	CBC,
	CFB,
};

struct Vector {
	Mode mode;
	const char *key;
	const char *cipher;
};

inline const std::vector<Vector> &vectors() {
	static const std::vector<Vector> v = {
		{ ECB, KEY128, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
		{ ECB, KEY256, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7" },
		{ CBC, KEY128, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
		{ CBC, KEY256, "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
		{ CFB, KEY128, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6" },
		{ CFB, KEY256, "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407bdf10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471" },
	};
	return v;
}

} // namespace nist
