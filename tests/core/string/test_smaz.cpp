#include "core/string/smaz.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Decodes into a buffer of the given capacity plus a guard byte; unwritten
// bytes start as 0xAA so that stale memory would show.
struct Decoded {
	int result = 0;
	std::string bytes; // The whole capacity.
	bool guard_intact = false;
};

Decoded decode(const std::vector<uint8_t> &p_in, int p_in_len, int p_capacity) {
	std::vector<uint8_t> out(p_capacity + 1, 0xAA);
	Decoded d;
	d.result = smaz_decompress(p_in.data(), p_in_len, out.data(), p_capacity);
	d.bytes.assign(out.begin(), out.begin() + p_capacity);
	d.guard_intact = out[p_capacity] == 0xAA;
	return d;
}

Decoded decode(const std::vector<uint8_t> &p_in, int p_capacity) {
	return decode(p_in, (int)p_in.size(), p_capacity);
}

} // namespace

TEST(Smaz, Decompress) {
	struct Case {
		const char *what;
		std::vector<uint8_t> in;
		int capacity;
		int result;
		std::string bytes;
	};
	const std::string z3(3, '\0');
	const Case cases[] = {
		{ "entry, verbatim byte, verbatim run", { 1, 254, 88, 255, 1, 52, 50 }, 6, 6, "theX42" },
		{ "room to spare", { 1, 254, 88, 255, 1, 52, 50 }, 9, 6, std::string("theX42") + z3 },
		{ "empty input", {}, 4, 0, std::string(4, '\0') },
		{ "escapes in entries", { 21, 67, 101, 253, 167 }, 17, 17, "\r\nhttp://\".com\n\r\n" },
		{ "entry of three with room for two", { 1 }, 2, 3, std::string(2, '\0') },
		{ "earlier codes stay", { 0, 1 }, 3, 4, std::string(" ") + std::string(2, '\0') },
		{ "verbatim byte without room", { 254, 65 }, 0, 1, "" },
		{ "run without room", { 255, 2, 'a', 'b', 'c' }, 2, 3, std::string(2, '\0') },
		// Input that ends inside a code is refused like an overflow.
		{ "lone 254", { 1, 254 }, 5, 6, std::string("the") + std::string(2, '\0') },
		{ "lone 255", { 255 }, 5, 6, std::string(5, '\0') },
		{ "run cut short", { 255, 3, 'a', 'b' }, 5, 6, std::string(5, '\0') },
	};
	for (const Case &c : cases) {
		const Decoded d = decode(c.in, c.capacity);
		EXPECT_EQ(d.result, c.result) << c.what;
		EXPECT_EQ(d.bytes, c.bytes) << c.what;
		EXPECT_TRUE(d.guard_intact) << c.what;
	}

	// The decoder stops at the given length even when more bytes follow in memory.
	const Decoded cut = decode({ 255, 3, 'a', 'b', 'c', 'd' }, 4, 8);
	EXPECT_EQ(cut.result, 9);
	EXPECT_EQ(cut.bytes, std::string(8, '\0'));
}

TEST(Smaz, LongestRun) {
	std::vector<uint8_t> in = { 255, 255 };
	std::string expected;
	for (int i = 0; i < 256; i++) {
		in.push_back((uint8_t)i);
		expected.push_back((char)i);
	}
	const Decoded fits = decode(in, 256);
	EXPECT_EQ(fits.result, 256);
	EXPECT_EQ(fits.bytes, expected);
	EXPECT_TRUE(fits.guard_intact);
	EXPECT_EQ(decode(in, 255).result, 256);
}

TEST(Smaz, Codebook) {
	// Every entry in code order, checked as a whole against the table.
	std::vector<uint8_t> in;
	for (int code = 0; code < 254; code++) {
		in.push_back((uint8_t)code);
	}
	const Decoded d = decode(in, 593);
	ASSERT_EQ(d.result, 593);
	uint32_t hash = 0x811C9DC5; // FNV-1a
	for (unsigned char c : d.bytes) {
		hash = (hash ^ c) * 0x01000193;
	}
	EXPECT_EQ(hash, 0x003DB878u);
	EXPECT_EQ(d.bytes.substr(0, 12), " theetaofoan");
	EXPECT_EQ(d.bytes.substr(589), ".com");
}

TEST(Smaz, DecompressExact) {
	const std::vector<uint8_t> in = { 1, 254, 88, 255, 1, 52, 50 };
	uint8_t out[8];
	memset(out, 0xAA, sizeof(out));

	ErrorCapture capture;
	EXPECT_TRUE(smaz_decompress_exact(in.data(), (int)in.size(), out, 6));
	EXPECT_EQ(std::string((const char *)out, 6), "theX42");
	EXPECT_TRUE(capture.errors.empty());

	// Data that expands to fewer or more bytes than stored is corrupt: it is
	// reported, and what was not decoded reads as zeros.
	struct Case {
		int in_length;
		int length;
		std::string bytes;
	};
	const Case cases[] = {
		{ 7, 7, std::string("theX42") + '\0' },
		{ 7, 5, std::string("theX") + '\0' },
		{ 5, 6, std::string("theX") + std::string(2, '\0') }, // Truncated input.
	};
	for (const Case &c : cases) {
		capture.clear();
		memset(out, 0xAA, sizeof(out));
		EXPECT_FALSE(smaz_decompress_exact(in.data(), c.in_length, out, c.length)) << c.length;
		EXPECT_EQ(std::string((const char *)out, c.length), c.bytes) << c.length;
		EXPECT_EQ(out[c.length], 0xAA) << c.length;
		ASSERT_EQ(capture.errors.size(), 1u) << c.length;
		EXPECT_EQ(capture.errors[0].error, "Condition \"decoded != p_length\" is true. Returning: false");
		EXPECT_EQ(capture.errors[0].message, "Corrupt compressed text: it does not expand to its stored length.");
	}
}
