#include "os_unix_core_fixture.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using OSUnixMultibyteTest = OSUnixCoreTest;

std::string bytes_of(const Vector<uint8_t> &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), (size_t)p_bytes.size());
}

Vector<uint8_t> vector_of(const std::string &p_bytes) {
	Vector<uint8_t> ret;
	ret.resize((int64_t)p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(ret.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return ret;
}

// What the system's iconv tool makes of the bytes, converted between the two
// encodings; its exit status goes to r_status.
std::string iconv_tool(const std::string &p_input, const char *p_from, const char *p_to, int &r_status) {
	char path[] = "/tmp/orvex_iconv_XXXXXX";
	const int fd = mkstemp(path);
	EXPECT_GE(fd, 0);
	EXPECT_EQ(write(fd, p_input.data(), p_input.size()), (ssize_t)p_input.size());
	close(fd);
	const std::string command = std::string("iconv -f ") + p_from + " -t " + p_to + " " + path + " 2>/dev/null";
	FILE *f = popen(command.c_str(), "r");
	std::string out;
	char buf[4096];
	size_t got;
	while ((got = fread(buf, 1, sizeof(buf), f)) > 0) {
		out.append(buf, got);
	}
	r_status = pclose(f);
	unlink(path);
	return out;
}

} // namespace

TEST_F(OSUnixMultibyteTest, RoundTripsMatchTheIconvTool) {
	struct Case {
		const char *encoding;
		const char *text; // UTF-8.
		size_t terminator; // Bytes of the encoded terminating zero.
	};
	const Case cases[] = {
		{ "UTF-8", "abc", 1 },
		{ "UTF-8", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", 1 },
		{ "ISO-8859-1", "caf\xC3\xA9 \xC3\x9F\xC3\xBF", 1 },
		{ "UTF-16LE", "abc", 2 },
		{ "UTF-16LE", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", 2 },
		{ "SHIFT_JIS", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 abc", 1 },
		// A byte-order mark comes first, before any input byte is consumed.
		{ "UTF-16", "a", 2 },
		{ "UTF-32", "a", 4 },
		// A stateful encoding: the terminator shifts back to ASCII.
		{ "ISO-2022-JP", "\xE6\x97\xA5\xE6\x9C\xAC", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.encoding) + ": " + c.text);
		const String text = String::utf8(c.text);

		ErrorCapture capture;
		const Vector<uint8_t> encoded = os->string_to_multibyte(c.encoding, text);
		int status = -1;
		const std::string expected = iconv_tool(std::string(c.text, strlen(c.text) + 1), "UTF-8", c.encoding, status);
		ASSERT_EQ(status, 0);
		EXPECT_EQ(bytes_of(encoded), expected);
		ASSERT_GE(encoded.size(), (int64_t)c.terminator);
		for (size_t i = 0; i < c.terminator; i++) {
			EXPECT_EQ(encoded[encoded.size() - 1 - i], 0);
		}

		// Decoding the bytes without their terminator gives the text back.
		Vector<uint8_t> body = encoded;
		body.resize(encoded.size() - (int64_t)c.terminator);
		EXPECT_EQ(to_std(os->multibyte_to_string(c.encoding, body)), c.text);
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST_F(OSUnixMultibyteTest, TerminatorAndGrowth) {
	ErrorCapture capture;
	// The converted text ends with its encoded terminator; an empty text is the terminator alone.
	EXPECT_EQ(bytes_of(os->string_to_multibyte("ISO-8859-1", "abc")), std::string("abc\0", 4));
	EXPECT_EQ(bytes_of(os->string_to_multibyte("ISO-8859-1", "")), std::string("\0", 1));
	EXPECT_EQ(bytes_of(os->string_to_multibyte("UTF-16LE", "")), std::string("\0\0", 2));

	// Four input bytes become five output bytes: the buffer has to grow.
	EXPECT_EQ(to_std(os->multibyte_to_string("ISO-8859-1", vector_of("caf\xE9"))), "caf\xC3\xA9");
	EXPECT_EQ(os->multibyte_to_string("ISO-8859-1", Vector<uint8_t>()), String());

	// Long inputs that grow to twice and four times their size.
	const std::string latin(100000, '\xE9');
	std::string utf8;
	for (size_t i = 0; i < latin.size(); i++) {
		utf8 += "\xC3\xA9";
	}
	EXPECT_EQ(to_std(os->multibyte_to_string("ISO-8859-1", vector_of(latin))), utf8);
	const Vector<uint8_t> wide = os->string_to_multibyte("UTF-32LE", String::utf8(utf8.c_str()));
	EXPECT_EQ(wide.size(), 4 * 100001);
	int status = -1;
	EXPECT_EQ(bytes_of(wide), iconv_tool(latin + '\0', "ISO-8859-1", "UTF-32LE", status));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(OSUnixMultibyteTest, EmptyEncodingNameUsesTheLocaleEncoding) {
	ErrorCapture capture;
	const String text = "plain ascii";
	const Vector<uint8_t> by_locale = os->string_to_multibyte("", text);
	EXPECT_EQ(bytes_of(by_locale), std::string("plain ascii\0", 12));
	EXPECT_EQ(bytes_of(by_locale), bytes_of(os->string_to_multibyte(nl_langinfo(CODESET), text)));
	EXPECT_EQ(os->multibyte_to_string("", vector_of("plain ascii")), text);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(OSUnixMultibyteTest, UnknownEncodingIsReported) {
	ErrorCapture capture;
	EXPECT_TRUE(os->multibyte_to_string("NO-SUCH-ENCODING", vector_of("abc")).is_empty());
	EXPECT_TRUE(os->string_to_multibyte("NO-SUCH-ENCODING", "abc").is_empty());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "multibyte_to_string");
	EXPECT_EQ(capture.errors[0].error, "Condition \"ctx == (ov_iconv_t)(-1)\" is true. Returning: String()");
	EXPECT_EQ(capture.errors[0].message, "Conversion failed: Unknown encoding");
	EXPECT_EQ(capture.errors[1].function, "string_to_multibyte");
	EXPECT_EQ(capture.errors[1].error, "Condition \"ctx == (ov_iconv_t)(-1)\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.errors[1].message, "Conversion failed: Unknown encoding");
}

TEST_F(OSUnixMultibyteTest, InvalidInputIsReportedNotReplaced) {
	struct Case {
		const char *encoding;
		std::string bytes;
		int error;
	};
	const Case cases[] = {
		{ "UTF-8", std::string("ab\xFF") + "cd", EILSEQ },
		{ "UTF-8", "ab\xC3", EINVAL }, // Cut inside a character.
		{ "UTF-16LE", std::string("a\0b", 3), EINVAL }, // Odd length.
		{ "SHIFT_JIS", "a\x82", EINVAL }, // Lead byte without its trail.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.encoding);
		ErrorCapture capture;
		EXPECT_EQ(os->multibyte_to_string(c.encoding, vector_of(c.bytes)), String());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: String()");
		EXPECT_EQ(capture.errors[0].message, std::string("Conversion failed: ") + std::to_string(c.error) + " - " + strerror(c.error));
	}

	// A character that the target encoding cannot hold.
	ErrorCapture capture;
	EXPECT_TRUE(os->string_to_multibyte("ISO-8859-1", String::utf8("caf\xC3\xA9 \xE6\x97\xA5")).is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "string_to_multibyte");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: PackedByteArray()");
	EXPECT_EQ(capture.errors[0].message, std::string("Conversion failed: ") + std::to_string(EILSEQ) + " - " + strerror(EILSEQ));
}
