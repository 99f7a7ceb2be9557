// Edited copies of String: insert, erase, remove, replace, repeat, indentation,
// trimming and the case styles.

#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

String u(const char *p_utf8) {
	return String::utf8(p_utf8);
}

// Whether an edit returned the receiver itself, sharing its buffer.
bool shares(const String &p_a, const String &p_b) {
	return p_a.ptr() == p_b.ptr();
}

/* insert, erase, remove */

TEST(StringEdit, InsertAndErase) {
	const String ab = "ab";
	EXPECT_EQ(ab.insert(10, "x"), "abx");
	EXPECT_EQ(ab.insert(0, "x"), "xab");
	EXPECT_EQ(ab.insert(1, "xy"), "axyb");
	EXPECT_TRUE(shares(ab.insert(-1, "x"), ab));
	EXPECT_TRUE(shares(ab.insert(1, ""), ab));
	EXPECT_EQ(String().insert(0, "x"), "x");

	ErrorCapture capture;
	const String abc = "abc";
	EXPECT_EQ(abc.erase(1, 1), "ac");
	EXPECT_EQ(abc.erase(1, 10), "a");
	EXPECT_EQ(abc.erase(0, 3), "");
	EXPECT_EQ(abc.erase(1), "ac");
	EXPECT_TRUE(shares(abc.erase(1, 0), abc));
	EXPECT_TRUE(shares(abc.erase(5, 1), abc));
	EXPECT_EQ(abc.erase(1, 2147483647), "a"); // The end of the range does not wrap.
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(abc.erase(-1, 1), "");
	EXPECT_EQ(abc.erase(0, -1), "");
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "erase");
	EXPECT_EQ(capture.errors[0].file, "core/string/ustring_edit.cpp");
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.errors[0].message, "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_chars < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.errors[1].message, "Invalid character count for `String.erase()`: -1. Character count must be positive or zero.");
}

TEST(StringEdit, RemoveAndReplaceChars) {
	const String abcab = "abcab";
	EXPECT_EQ(abcab.remove_chars(String("ab")), "c");
	EXPECT_EQ(abcab.remove_chars("ab"), "c");
	EXPECT_EQ(abcab.remove_chars("abc"), "");
	EXPECT_EQ(abcab.remove_chars(String("b")), "aca");
	EXPECT_EQ(abcab.remove_char('a'), "bcb");
	EXPECT_EQ(String("aaa").remove_char('a'), "");
	EXPECT_TRUE(shares(abcab.remove_char('x'), abcab));
	EXPECT_TRUE(shares(abcab.remove_char(0), abcab));
	EXPECT_TRUE(shares(abcab.remove_chars(""), abcab));
	EXPECT_TRUE(shares(abcab.remove_chars("xy"), abcab));

	EXPECT_EQ(abcab.replace_char('a', 'x'), "xbcxb");
	EXPECT_EQ(abcab.replace_chars(String("ab"), '-'), "--c--");
	EXPECT_EQ(abcab.replace_chars("ca", '-'), "-b--b");
	EXPECT_EQ(abcab.replace_chars("c", U'é'), u("abéab"));
	EXPECT_TRUE(shares(abcab.replace_char('x', 'y'), abcab));
	EXPECT_TRUE(shares(abcab.replace_char(0, 'y'), abcab));
	EXPECT_TRUE(shares(abcab.replace_chars("", 'y'), abcab));
	EXPECT_TRUE(shares(abcab.replace_chars("xy", 'z'), abcab));

	ErrorCapture capture;
	EXPECT_TRUE(shares(abcab.replace_char('a', 0), abcab));
	EXPECT_TRUE(shares(abcab.replace_chars("ab", 0), abcab));
	EXPECT_TRUE(shares(abcab.replace_chars(String("a"), 0), abcab));
	ASSERT_EQ(capture.errors.size(), 3u);
	const char *functions[] = { "replace_char", "_replace_chars_common", "_replace_chars_common" };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(capture.errors[i].function, functions[i]);
		EXPECT_EQ(capture.errors[i].error, "Condition \"p_with == 0\" is true. Returning: *this");
		EXPECT_EQ(capture.errors[i].message, "`with` must not be the NUL character.");
	}
}

/* replace */

TEST(StringEdit, Replace) {
	struct Case {
		const char *text;
		const char *key;
		const char *with;
		const char *replace;
		const char *replacen;
		const char *first;
	};
	const Case cases[] = {
		{ "aaaa", "aa", "b", "bb", "bb", "baa" },
		{ "aaa", "aa", "b", "ba", "ba", "ba" },
		{ "aAa", "A", "x", "axa", "xxx", "axa" },
		{ "aaa", "a", "x", "xxx", "xxx", "xaa" },
		{ "abc", "abc", "", "", "", "" },
		{ "abcb", "b", "XYZ", "aXYZcXYZ", "aXYZcXYZ", "aXYZcb" },
		{ "a.b.c", ".", "", "abc", "abc", "ab.c" },
		{ "abc", "x", "y", "abc", "abc", "abc" },
		{ "abc", "", "x", "abc", "abc", "abc" },
		{ "", "a", "x", "", "", "" },
	};
	for (const Case &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(c.text) + ": " + c.key + " -> " + c.with);
		EXPECT_EQ(to_std(text.replace(String(c.key), String(c.with))), c.replace);
		EXPECT_EQ(to_std(text.replace(c.key, c.with)), c.replace);
		EXPECT_EQ(to_std(text.replacen(String(c.key), String(c.with))), c.replacen);
		EXPECT_EQ(to_std(text.replace_first(String(c.key), String(c.with))), c.first);
		EXPECT_EQ(to_std(text.replace_first(c.key, c.with)), c.first);
	}
	const String abc = "abc";
	EXPECT_TRUE(shares(abc.replace("x", "y"), abc));
	EXPECT_TRUE(shares(abc.replace(String(), String("y")), abc));
	EXPECT_TRUE(shares(abc.replacen(String("X"), String("y")), abc));
	EXPECT_TRUE(shares(abc.replace_first("x", "y"), abc));
	EXPECT_EQ(u("ÉtÉ").replacen(u("é"), "e"), "ete");
}

/* repeat and reverse */

TEST(StringEdit, RepeatAndReverse) {
	struct Case {
		const char *text;
		int count;
		const char *expect;
	};
	const Case cases[] = {
		{ "ab", 3, "ababab" },
		{ "ab", 0, "" },
		{ "ab", 1, "ab" },
		{ "x", 7, "xxxxxxx" },
		{ "abc", 5, "abcabcabcabcabc" },
		{ "", 4, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.text).repeat(c.count)), c.expect) << c.text << " x " << c.count;
	}
	const String ab = "ab";
	EXPECT_TRUE(shares(ab.repeat(1), ab));

	ErrorCapture capture;
	EXPECT_EQ(ab.repeat(-1), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "repeat");
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_count < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.errors[0].message, "Parameter count should be a positive number.");

	EXPECT_EQ(String("abc").reverse(), "cba");
	EXPECT_EQ(u("aé😀").reverse(), u("😀éa"));
	const String one = "a";
	EXPECT_TRUE(shares(one.reverse(), one));
}

// Result lengths are computed in 64 bits: a result that a String length (a
// signed 32-bit int) cannot hold is refused with a report, not built from a
// wrapped size.
TEST(StringEdit, OversizedResultsAreRefused) {
	ErrorCapture capture;
	EXPECT_EQ(String("ab").repeat(1 << 30), ""); // 2^31 code points.
	EXPECT_EQ(String("abc").repeat(2147483647), "");
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "repeat");
	EXPECT_EQ(capture.errors[0].error, "Condition \"new_length > 2147483647\" is true. Returning: \"\"");

	// 65,536 matches, each growing by 32,767: 2^31 code points in all.
	capture.clear();
	const String text = String("a").repeat(1 << 16);
	const String with = String("b").repeat(1 << 15);
	EXPECT_TRUE(shares(text.replace("a", with), text));
	EXPECT_TRUE(shares(text.replacen("A", with), text));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_replace_common");
	EXPECT_EQ(capture.errors[0].error, "Condition \"new_length > 2147483647\" is true. Returning: *this");
	EXPECT_EQ(capture.errors[1].function, "_replace_common");

	// One code point less fits the length, so the size check lets it through.
	capture.clear();
	const String shorter = text.substr(1);
	const String fits = shorter.replace("a", String("b").repeat(3));
	EXPECT_EQ(fits.length(), 3 * ((1 << 16) - 1));
	EXPECT_TRUE(capture.errors.empty());
}

/* indentation */

TEST(StringEdit, IndentAndDedent) {
	struct Case {
		const char *text;
		const char *expect;
	};
	const Case indents[] = {
		{ "a\n\nb", ">a\n\n>b" },
		{ "a\n", ">a\n" },
		{ "  \n", ">  \n" },
		{ "\n", "\n" },
		{ "", "" },
		{ "a", ">a" },
		{ "a\r\nb", ">a\r\n>b" },
	};
	for (const Case &c : indents) {
		EXPECT_EQ(to_std(String(c.text).indent(">")), c.expect) << c.text;
	}
	const String ab = "a\nb";
	EXPECT_TRUE(shares(ab.indent(""), ab));

	const Case dedents[] = {
		{ "    a\n      b\n  c", "a\n  b\nc" },
		{ "  a\n \n  b", "a\n\nb" },
		{ "a\n  b", "a\n  b" }, // The first text line has no indentation.
		{ "\n\n  a\n  b\n", "\n\na\nb\n" },
		{ "\ta\n  b", "a\n  b" }, // A different indentation character stays.
		{ "  a\n    ", "a\n" }, // A last line of white space only is dropped.
		{ "", "" },
		{ "   ", "" },
	};
	for (const Case &c : dedents) {
		EXPECT_EQ(to_std(String(c.text).dedent()), c.expect) << c.text;
	}
}

/* trimming */

TEST(StringEdit, Strip) {
	const String s = " \t a \n";
	EXPECT_EQ(s.strip_edges(), "a");
	EXPECT_EQ(s.strip_edges(true, false), "a \n");
	EXPECT_EQ(s.strip_edges(false, true), " \t a");
	EXPECT_EQ(String("   ").strip_edges(), "");
	EXPECT_EQ(String("\x01x\x7f").strip_edges(), "x\x7f");
	const String clean = "abc";
	EXPECT_TRUE(shares(clean.strip_edges(), clean));
	EXPECT_TRUE(shares(s.strip_edges(false, false), s));

	const String abcab = "abcab";
	EXPECT_EQ(abcab.lstrip("ab"), "cab");
	EXPECT_EQ(abcab.rstrip("ab"), "abc");
	EXPECT_EQ(abcab.lstrip("abc"), "");
	EXPECT_EQ(abcab.rstrip("abc"), "");
	EXPECT_TRUE(shares(abcab.lstrip(""), abcab));
	EXPECT_TRUE(shares(abcab.lstrip("x"), abcab));
	EXPECT_TRUE(shares(abcab.rstrip("a"), abcab));

	EXPECT_EQ(String("a\tb\nc").strip_escapes(), "abc");
	EXPECT_EQ(String("\x1f" "a\x7f").strip_escapes(), "a\x7f");
}

/* case styles */

TEST(StringCaseStyle, Words) {
	struct Case {
		const char *text;
		const char *words;
		const char *capitalized;
		const char *camel;
		const char *pascal;
		const char *snake;
		const char *kebab;
	};
	const Case cases[] = {
		{ "XMLParser", "xml parser", "Xml Parser", "xmlParser", "XmlParser", "xml_parser", "xml-parser" },
		{ "mixedCASE", "mixed case", "Mixed Case", "mixedCase", "MixedCase", "mixed_case", "mixed-case" },
		{ "Node2D", "node 2d", "Node 2d", "node2d", "Node2d", "node_2d", "node-2d" },
		{ "1ab", "1 ab", "1 Ab", "1Ab", "1Ab", "1_ab", "1-ab" },
		{ "1a", "1a", "1a", "1a", "1a", "1a", "1a" },
		{ "snake_case-name", "snake case name", "Snake Case Name", "snakeCaseName", "SnakeCaseName", "snake_case_name", "snake-case-name" },
		{ "  my   var_name  ", "  my   var name  ", "My Var Name", "myVarName", "MyVarName", "__my___var_name__", "--my---var-name--" },
		{ "Hello World", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "hello_world", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "HelloWorld", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ " Hello", " hello", "Hello", "hello", "Hello", "_hello", "-hello" },
		{ "", "", "", "", "", "", "" },
		{ "a", "a", "A", "a", "A", "a", "a" },
	};
	for (const Case &c : cases) {
		const String s = c.text;
		SCOPED_TRACE(c.text);
		EXPECT_EQ(to_std(s.separate_words()), c.words);
		EXPECT_EQ(to_std(s.capitalize()), c.capitalized);
		EXPECT_EQ(to_std(s.to_camel_case()), c.camel);
		EXPECT_EQ(to_std(s.to_pascal_case()), c.pascal);
		EXPECT_EQ(to_std(s.to_snake_case()), c.snake);
		EXPECT_EQ(to_std(s.to_kebab_case()), c.kebab);
	}
	// Unicode letters, hyphens and spaces.
	EXPECT_EQ(u("ÉtéÀ\u2010b\u3000c").separate_words(), u("été à b c"));
	EXPECT_EQ(u("éCOLE").capitalize(), u("É Cole"));
}

} // namespace
