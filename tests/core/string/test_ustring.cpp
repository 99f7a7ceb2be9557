#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A string whose buffer holds only the terminator: the empty text in another form.
String terminator_only() {
	String s;
	s.resize(1);
	s.ptrw()[0] = 0;
	return s;
}

} // namespace

TEST(String, EmptyForms) {
	const String forms[] = { String(), String(""), String((const char *)nullptr), terminator_only() };
	for (const String &s : forms) {
		EXPECT_EQ(s.length(), 0);
		EXPECT_TRUE(s.is_empty());
		EXPECT_EQ(s.get_data()[0], 0u);
		EXPECT_EQ(s, String());
		EXPECT_EQ(s.hash(), 5381u);
		EXPECT_TRUE(s < String("a"));
		EXPECT_EQ(s[s.length()], 0u);
	}
	EXPECT_EQ(String().ptr(), nullptr);
	EXPECT_EQ(String("").ptr(), nullptr);
}

TEST(String, Latin1ConstructionAndComparison) {
	const char bytes[] = { 0x63, 0x61, 0x66, (char)0xE9, 0 };
	String s(bytes);
	ASSERT_EQ(s.length(), 4);
	EXPECT_EQ(s[3], 0xE9u);
	EXPECT_TRUE(s == bytes);
	EXPECT_TRUE(bytes == s);
	EXPECT_FALSE(s != bytes);
	EXPECT_TRUE(s == L"caf\u00e9");
	EXPECT_TRUE(String(L"\U0001F600") == String::chr(0x1F600));
}

TEST(String, InvalidCodeUnitsAreReplacedAndReported) {
	ErrorCapture capture;
	String a;
	const char latin[] = { 'a', 0, 'b' };
	a.append_latin1(latin, 3);
	EXPECT_EQ(a, String::chr('a') + String::chr(0xFFFD) + String::chr('b'));

	String b;
	const char32_t bad[] = { 0x41, 0xD800, 0x110000 };
	EXPECT_EQ(b.append_utf32(bad, 3), ERR_PARSE_ERROR);
	EXPECT_EQ(b, String("A") + String::chr(0xFFFD) + String::chr(0xFFFD));
	const char32_t good[] = { 0x41 };
	EXPECT_EQ(b.append_utf32(good, 1), OK);
	EXPECT_EQ(b.append_utf32(good, 0), OK);

	// Printed as error lines through print_error; the error printer sees nothing.
	EXPECT_TRUE(capture.errors.empty());
}

TEST(String, UnicodeErrorLines) {
	testing::internal::CaptureStdout();
	String s;
	const char32_t bad[] = { 0xD800, 0x110000, 0 };
	s.append_utf32(bad, 3);
	std::string out = testing::internal::GetCapturedStdout();
	const std::string prefix = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
	EXPECT_EQ(out, prefix + "Unpaired surrogate (d800)\n" + prefix + "Invalid unicode codepoint (110000)\n" + prefix + "Unexpected NUL character\n");
}

TEST(String, AppendingSharesWhenEmpty) {
	String other = "shared";
	String empty;
	empty += other;
	EXPECT_EQ(empty.ptr(), other.ptr());
	String t = terminator_only();
	t += other;
	EXPECT_EQ(t.ptr(), other.ptr());

	String text = "abc";
	const char32_t *before = text.ptr();
	text += String();
	EXPECT_EQ(text.ptr(), before);
	EXPECT_EQ(text, "abc");

	text += text; // Appending itself.
	EXPECT_EQ(text, "abcabc");
	EXPECT_EQ(String("x") + "y" + U'z', "xyz");
	EXPECT_EQ("left" + String("right"), "leftright");
	String n;
	n += (const char *)nullptr;
	EXPECT_TRUE(n.is_empty());
}

TEST(String, Ordering) {
	struct Case {
		const char *a;
		const char *b;
		bool less;
	};
	const Case cases[] = {
		{ "ab", "abc", true },
		{ "", "a", true },
		{ "b", "abc", false },
		{ "abc", "b", true },
		{ "abc", "abc", false },
		{ "\xE9", "z", false }, // Code points compare unsigned.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " < " + c.b);
		String a(c.a), b(c.b);
		EXPECT_EQ(a < b, c.less);
		EXPECT_EQ(a >= b, !c.less);
		EXPECT_EQ(b > a, c.less);
		EXPECT_EQ(b <= a, !c.less);
	}
	String x = "same";
	EXPECT_TRUE(x <= String("same"));
	EXPECT_TRUE(x >= String("same"));
}

TEST(String, Hashes) {
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String("a").hash64(), 177670u);
	EXPECT_EQ(String("ab").hash(), 5863208u);
	EXPECT_EQ(String::hash("ab"), 5863208u);
	EXPECT_EQ(String::hash(""), 5381u);
	// 64-bit arithmetic differs once the 32-bit value wraps.
	String longer = "a long enough text to overflow";
	EXPECT_NE((uint64_t)longer.hash(), longer.hash64());
	EXPECT_EQ((uint32_t)longer.hash64(), longer.hash());
}

TEST(String, SubstrAndCStringQueries) {
	const String hello = "hello";
	EXPECT_EQ(hello.substr(0, -1).ptr(), hello.ptr());
	EXPECT_EQ(hello.substr(0, 99).ptr(), hello.ptr());
	struct Sub {
		int from;
		int count;
		const char *expected;
	};
	const Sub subs[] = { { 1, 3, "ell" }, { 3, 10, "lo" }, { 5, 1, "" }, { -1, 2, "" }, { 1, 0, "" }, { 2, -1, "llo" } };
	for (const Sub &s : subs) {
		EXPECT_EQ(hello.substr(s.from, s.count), s.expected) << s.from << "," << s.count;
	}

	EXPECT_EQ(hello.find("lo"), 3);
	EXPECT_EQ(hello.find("l", -1), -1);
	EXPECT_EQ(hello.find("l", -3), 2);
	EXPECT_EQ(hello.find(""), -1);
	EXPECT_EQ(hello.find("hello!"), -1);
	EXPECT_EQ(hello.find_char('l', -2), 3);
	EXPECT_EQ(hello.find_char('l', -9), -1);
	EXPECT_EQ(hello.find_char('l', 5), -1);
	EXPECT_EQ(hello.rfind_char('l', 10), -1);
	EXPECT_EQ(hello.rfind_char('l', -1), 3);
	EXPECT_EQ(hello.rfind_char('h', 0), 0);
	EXPECT_EQ(String().find_char('a'), -1);

	EXPECT_TRUE(String().begins_with(""));
	EXPECT_TRUE(String("abc").begins_with(""));
	EXPECT_TRUE(String("abc").begins_with("ab"));
	EXPECT_FALSE(String("abc").begins_with("abcd"));
	EXPECT_FALSE(String("abc").begins_with((const char *)nullptr));
	EXPECT_FALSE(String().begins_with("a"));

	EXPECT_EQ(String("a,b,,c").get_slice_count(","), 4);
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("a,b").get_slice_count(""), 0);
	EXPECT_EQ(String("aaaa").get_slice_count("aa"), 3);
}

TEST(String, QuoteAndUnquote) {
	EXPECT_EQ(String("ab").quote(), "\"ab\"");
	EXPECT_EQ(String("ab").quote("'"), "'ab'");
	EXPECT_EQ(String("\"ab\"").unquote(), "ab");
	EXPECT_EQ(String("'ab'").unquote(), "ab");
	EXPECT_EQ(String("\"ab'").unquote(), "\"ab'");
	EXPECT_EQ(String("ab").unquote(), "ab");
}

TEST(StringDeathTest, ReadingPastTheTerminatorIsFatal) {
	String s = "abc";
	EXPECT_EQ(s[3], 0u); // The stored terminator.
	EXPECT_EQ(s[4], 0u); // Position equal to the buffer size.
	EXPECT_DEATH((void)s[5], "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 4\\)");
}
