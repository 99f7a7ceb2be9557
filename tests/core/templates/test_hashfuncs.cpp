#include "core/templates/hashfuncs.h"

#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(HashFuncs, FixedValues) {
	// Values that every run and platform must reproduce.
	EXPECT_EQ(hash_murmur3_buffer("abc", 3), 456045467u);
	EXPECT_EQ(hash_murmur3_buffer("abcd", 4), 3887497617u);
	EXPECT_EQ(hash_murmur3_buffer("", 0), 2743165359u);
	EXPECT_EQ(hash_murmur3_buffer("", 0), hash_fmix32(HASH_MURMUR3_SEED));
	EXPECT_EQ(hash_murmur3_one_32(0), 873697370u);
	EXPECT_EQ(hash_fmix32(0), 0u);
	EXPECT_EQ(hash_one_uint64(0), 720020139u);
	EXPECT_EQ(hash_one_uint64(1), 357654460u);
	EXPECT_EQ(HASH_MURMUR3_SEED, 133200997u);

	// The two djb2 forms differ.
	EXPECT_EQ(String("ab").hash(), 5863208u);
	EXPECT_EQ(hash_djb2_xor("ab"), 5860902u);
	EXPECT_EQ(hash_djb2_xor(""), 5381u);
	EXPECT_EQ(String().hash(), 5381u);
	// Bytes are read unsigned.
	EXPECT_EQ(hash_djb2_xor("\xff"), (5381u * 33u) ^ 0xFFu);
}

TEST(HashFuncs, MurmurHash3ReferenceVectors) {
	// Published test vectors of MurmurHash3 x86 32-bit.
	struct Case {
		std::string data;
		uint32_t seed;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "", 0, 0 },
		{ "", 1, 0x514E28B7 },
		{ "", 0xFFFFFFFF, 0x81F16F39 },
		{ std::string("\0\0\0\0", 4), 0, 0x2362F9DE },
		{ std::string("\0\0\0", 3), 0, 0x85F0B427 },
		{ std::string("\0\0", 2), 0, 0x30F4C306 },
		{ std::string("\0", 1), 0, 0x514E28B7 },
		{ "\xff\xff\xff\xff", 0, 0x76293B50 },
		{ "\x21\x43\x65\x87", 0, 0xF55B516B },
		{ "\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE },
		{ "\x21\x43\x65", 0, 0x7E4A8634 },
		{ "\x21\x43", 0, 0xA0F7B07A },
		{ "\x21", 0, 0x72661CF4 },
		{ "aaaa", 0x9747B28C, 0x5A97808A },
		{ "aaa", 0x9747B28C, 0x283E0130 },
		{ "aa", 0x9747B28C, 0x5D211726 },
		{ "a", 0x9747B28C, 0x7FA09EA6 },
		{ "abcd", 0x9747B28C, 0xF0478627 },
		{ "abc", 0x9747B28C, 0xC84A62DD },
		{ "ab", 0x9747B28C, 0x74875592 },
		{ "Hello, world!", 0x9747B28C, 0x24884CBA },
		{ "\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80", 0x9747B28C, 0xD58063C1 },
		{ std::string(256, 'a'), 0x9747B28C, 0x37405BDC },
		{ "abc", 0, 0xB3DD93FA },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 0, 0xEE925B90 },
		{ "The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "length " << c.data.size() << " seed " << c.seed);
		EXPECT_EQ(hash_murmur3_buffer(c.data.data(), (int)c.data.size(), c.seed), c.expected);
	}

	// The verification value of the SMHasher suite: keys 0, 0..1, ..., 0..254
	// hashed with seeds 256 - length, then the 1024 bytes of hashes hashed with seed 0.
	uint8_t key[256];
	uint8_t hashes[256 * 4];
	for (int i = 0; i < 256; i++) {
		key[i] = (uint8_t)i;
		const uint32_t h = hash_murmur3_buffer(key, i, 256 - i);
		for (int b = 0; b < 4; b++) {
			hashes[i * 4 + b] = (uint8_t)(h >> (8 * b));
		}
	}
	EXPECT_EQ(hash_murmur3_buffer(hashes, sizeof(hashes), 0), 0xB0F57EE3u);
}

TEST(HashFuncs, ChainedAndFloatForms) {
	const uint64_t v = 0x0123456789ABCDEFULL;
	EXPECT_EQ(hash_murmur3_one_64(v, 7), hash_murmur3_one_32(0x01234567, hash_murmur3_one_32(0x89ABCDEF, 7)));

	// One step of the body equals the four-byte buffer hash before its finaliser.
	const uint32_t word = 0xDEADBEEF;
	EXPECT_EQ(hash_fmix32(hash_murmur3_one_32(word, 99) ^ 4u), hash_murmur3_buffer(&word, 4, 99));

	const float fnan = std::numeric_limits<float>::quiet_NaN();
	const float fnan_other = std::bit_cast<float>(0xFFC12345u);
	ASSERT_TRUE(std::isnan(fnan_other));
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(-0.0f));
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_32(0));
	EXPECT_EQ(hash_murmur3_one_float(fnan), hash_murmur3_one_float(fnan_other));
	EXPECT_EQ(hash_murmur3_one_float(fnan), hash_murmur3_one_32(0x7FC00000));
	EXPECT_EQ(hash_murmur3_one_float(1.5f, 3), hash_murmur3_one_32(0x3FC00000, 3));

	const double dnan = std::numeric_limits<double>::quiet_NaN();
	const double dnan_other = std::bit_cast<double>(0xFFF0000000000001ULL);
	ASSERT_TRUE(std::isnan(dnan_other));
	EXPECT_EQ(hash_murmur3_one_double(0.0), hash_murmur3_one_double(-0.0));
	EXPECT_EQ(hash_murmur3_one_double(0.0), hash_murmur3_one_64(0));
	EXPECT_EQ(hash_murmur3_one_double(dnan), hash_murmur3_one_double(dnan_other));
	EXPECT_EQ(hash_murmur3_one_double(dnan), hash_murmur3_one_64(0x7FF8000000000000ULL));
	EXPECT_EQ(hash_murmur3_one_double(1.5), hash_murmur3_one_64(0x3FF8000000000000ULL));
}

namespace {
struct SelfHashing {
	uint32_t h;
	uint32_t hash() const { return h; }
	bool operator==(const SelfHashing &p_other) const { return h == p_other.h; }
};
enum SmallEnum : uint8_t {
	SMALL_A = 200,
};
} // namespace

TEST(HashFuncs, DefaultHasherPerKeyType) {
	EXPECT_EQ(HashMapHasherDefault::hash(String("ab")), 5863208u);
	EXPECT_EQ(HashMapHasherDefault::hash(CharString("ab")), 5860902u);
	EXPECT_EQ(HashMapHasherDefault::hash(CharString()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash((int32_t)-7), hash_fmix32((uint32_t)-7));
	EXPECT_EQ(HashMapHasherDefault::hash((uint32_t)123456), hash_fmix32(123456));
	EXPECT_EQ(HashMapHasherDefault::hash((int64_t)-7), hash_one_uint64((uint64_t)-7));
	EXPECT_EQ(HashMapHasherDefault::hash((uint64_t)1), 357654460u);
	EXPECT_EQ(HashMapHasherDefault::hash(SMALL_A), hash_fmix32(200));
	int x = 0;
	EXPECT_EQ(HashMapHasherDefault::hash(&x), hash_one_uint64((uint64_t)(uintptr_t)&x));
	EXPECT_EQ(HashMapHasherDefault::hash(SelfHashing{ 42 }), 42u);
	// The hashed containers replace 0 themselves; the hasher passes it through.
	EXPECT_EQ(HashMapHasherDefault::hash(SelfHashing{ 0 }), 0u);
	EXPECT_EQ(HashMapHasherDefault::hash(0), 0u);

	EXPECT_EQ(HashMapHasherDefault::hash(StringName()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash(NodePath("a/b:c")), NodePath("a/b:c").hash());

	EXPECT_EQ(HashMapHasherDefault::hash(-0.0f), HashMapHasherDefault::hash(0.0f));
	EXPECT_TRUE(HashMapComparatorDefault<float>::compare(NAN, NAN));
	EXPECT_TRUE(HashMapComparatorDefault<double>::compare(0.0, -0.0));
	EXPECT_FALSE(HashMapComparatorDefault<double>::compare(1.0, NAN));
	EXPECT_TRUE(HashMapComparatorDefault<String>::compare(String("a"), String("a")));
}

TEST(HashFuncs, FastModuloMatchesDivision) {
	// The reciprocal table and the fast modulo against plain division.
	uint64_t state = 0x9E3779B97F4A7C15ULL;
	for (int idx = 0; idx < HASH_TABLE_SIZE_MAX; idx++) {
		const uint32_t p = hash_table_size_primes[idx];
		EXPECT_EQ(hash_table_size_primes_inv[idx], UINT64_MAX / p + 1);
		const uint32_t edge[] = { 0, 1, p - 1, p, p + 1, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF };
		for (uint32_t n : edge) {
			ASSERT_EQ(fastmod(n, hash_table_size_primes_inv[idx], p), n % p) << n << " mod " << p;
		}
		for (int i = 0; i < 2000; i++) {
			state = state * 6364136223846793005ULL + 1442695040888963407ULL;
			const uint32_t n = (uint32_t)(state >> 32);
			ASSERT_EQ(fastmod(n, hash_table_size_primes_inv[idx], p), n % p) << n << " mod " << p;
		}
	}
	EXPECT_EQ(hash_table_size_primes[0], 5u);
	EXPECT_EQ(hash_table_size_primes[HASH_TABLE_SIZE_MAX - 1], 1610612741u);
}
