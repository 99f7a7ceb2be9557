// Searching, counting, prefix tests, wildcard matching, similarity and digests of String.

#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

String u(const char *p_utf8) {
	return String::utf8(p_utf8);
}

/* searching */

TEST(StringSearch, FindAndRfind) {
	struct Case {
		const char *text;
		const char *what;
		int from;
		int find;
		int rfind;
	};
	const Case cases[] = {
		{ "abcabc", "bc", 0, 1, -1 },
		{ "abcabc", "bc", -1, 4, 4 },
		{ "abcabc", "bc", 3, 4, 1 },
		{ "abcabc", "c", 6, -1, -1 },
		{ "abcabc", "abc", 10, -1, -1 }, // A start beyond the last fit is not clamped.
		{ "abcabc", "abc", 3, 3, 3 },
		{ "abcabc", "abc", -4, 0, 0 },
		{ "abcabc", "abc", -5, -1, -1 },
		{ "abcabc", "", 0, -1, -1 },
		{ "", "", 0, -1, -1 },
		{ "", "a", 0, -1, -1 },
		{ "ab", "abc", 0, -1, -1 },
		{ "abcabc", "c", -1, 5, 5 },
		{ "aaa", "aa", 0, 0, 0 },
		{ "aaa", "aa", -1, 1, 1 },
		{ "abcabc", "x", 0, -1, -1 },
		{ "abcabc", "abd", 0, -1, -1 },
		{ "abcabc", "bc", -2147483647 - 1, -1, -1 },
	};
	for (const Case &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(c.text) + " / " + c.what + " from " + std::to_string(c.from));
		EXPECT_EQ(text.find(String(c.what), c.from), c.find);
		EXPECT_EQ(text.find(c.what, c.from), c.find);
		EXPECT_EQ(text.rfind(String(c.what), c.from), c.rfind);
		EXPECT_EQ(text.rfind(c.what, c.from), c.rfind);
		// Case-insensitive forms agree on case-free text.
		EXPECT_EQ(text.findn(String(c.what), c.from), c.find);
		EXPECT_EQ(text.findn(c.what, c.from), c.find);
		EXPECT_EQ(text.rfindn(String(c.what), c.from), c.rfind);
	}
	EXPECT_FALSE(String("abc").contains(String()));
	EXPECT_TRUE(String("abc").contains(String("bc")));
}

TEST(StringSearch, CaseInsensitive) {
	EXPECT_EQ(String("abc").findn(String("B")), 1);
	EXPECT_EQ(String("abc").findn("B"), 1);
	EXPECT_EQ(String("aAa").rfindn(String("A")), 2);
	EXPECT_EQ(String("aAa").rfind(String("A")), 1);
	EXPECT_EQ(String("aAa").find(String("a"), 1), 2);
	EXPECT_EQ(u("xÉTÉ").findn(u("été")), 1);
	EXPECT_EQ(u("ÀB").findn("b"), 1);
	EXPECT_TRUE(u("Straße").containsn(u("STRAẞE")));
	EXPECT_FALSE(String("abc").containsn(String("abd")));
}

TEST(StringSearch, Count) {
	struct Case {
		const char *text;
		const char *what;
		int from;
		int to;
		int count;
		int countn;
	};
	const Case cases[] = {
		{ "aaaa", "aa", 0, 0, 2, 2 },
		{ "abcabc", "a", 1, 4, 1, 1 }, // Counts in "bca".
		{ "abcabc", "a", 2, 2, 0, 0 },
		{ "abcabc", "a", 3, 0, 1, 1 }, // 0 means the end.
		{ "abcabc", "a", 0, 100, 2, 2 }, // A range past the end is clamped.
		{ "abcabc", "a", 5, 3, 0, 0 },
		{ "abcabc", "a", -1, 0, 0, 0 },
		{ "abcabc", "a", 0, -1, 0, 0 },
		{ "abcabc", "", 0, 0, 0, 0 },
		{ "ab", "abc", 0, 0, 0, 0 },
		{ "aAaA", "a", 0, 0, 2, 4 },
		{ "abcabc", "bc", 0, 5, 1, 1 }, // The second "bc" is cut by the range.
	};
	for (const Case &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(c.text) + " / " + c.what);
		EXPECT_EQ(text.count(String(c.what), c.from, c.to), c.count);
		EXPECT_EQ(text.count(c.what, c.from, c.to), c.count);
		EXPECT_EQ(text.countn(String(c.what), c.from, c.to), c.countn);
		EXPECT_EQ(text.countn(c.what, c.from, c.to), c.countn);
	}
}

TEST(StringSearch, PrefixesAndSuffixes) {
	struct Case {
		const char *text;
		const char *what;
		bool begins;
		bool ends;
	};
	const Case cases[] = {
		{ "", "", true, true },
		{ "abc", "", true, true },
		{ "ab", "abc", false, false },
		{ "abc", "ab", true, false },
		{ "abc", "bc", false, true },
		{ "abc", "abc", true, true },
		{ "", "a", false, false },
	};
	for (const Case &c : cases) {
		const String text = c.text;
		SCOPED_TRACE(std::string(c.text) + " / " + c.what);
		EXPECT_EQ(text.begins_with(String(c.what)), c.begins);
		EXPECT_EQ(text.ends_with(String(c.what)), c.ends);
		EXPECT_EQ(text.ends_with(c.what), c.ends);
		EXPECT_EQ(text.begins_and_ends_with(String(c.what)), c.begins && c.ends);
	}
	EXPECT_FALSE(String("abc").ends_with((const char *)nullptr));
	EXPECT_TRUE(u("café").ends_with("caf\xe9")); // Latin-1 bytes.

	struct Quote {
		const char *text;
		bool enclosed;
	};
	const Quote quotes[] = { { "\"", true }, { "'", true }, { "\"a\"", true }, { "'a'", true }, { "\"a'", false }, { "a", false }, { "", false } };
	for (const Quote &q : quotes) {
		EXPECT_EQ(String(q.text).is_enclosed_in_quotes(), q.enclosed) << q.text;
	}
	EXPECT_TRUE(String("//host/share").is_unc_share_path());
	EXPECT_TRUE(String("\\\\host\\share").is_unc_share_path());
	EXPECT_FALSE(String("/\\host").is_unc_share_path());
	EXPECT_FALSE(String("/").is_unc_share_path());
}

TEST(StringSearch, FirstOfKeys) {
	const Vector<String> keys = { "cd", "b", "bc", "" };
	int key = -7;
	EXPECT_EQ(String("abcd").find_first_of_keys({ "cd", "bc", "b" }, 0, &key), 1);
	EXPECT_EQ(key, 1); // Same position: the earliest key in the list.
	EXPECT_EQ(String("abcd").find_first_of_keys({ "cd", "b" }, 2, &key), 2);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(String("abcd").find_first_of_keys(keys, 0, &key), 0); // The empty key matches at once.
	EXPECT_EQ(key, 3);
	EXPECT_EQ(String("abcd").find_first_of_keys({ "de", "x" }, 0), -1); // "de" does not fit at the end.
	EXPECT_EQ(String("abcd").find_first_of_keys({ "b" }, -1), -1);
	EXPECT_EQ(String("abcd").find_first_of_keys({ "b" }, 4), -1);
	EXPECT_EQ(String("abcd").find_first_of_keys({}, 0), -1);
	EXPECT_EQ(String().find_first_of_keys({ "" }, 0), -1);
	EXPECT_EQ(String("abcd").find_first_of_keys({ "b" }, 0), 1); // No out parameter.
}

TEST(StringSearch, Subsequence) {
	struct Case {
		const char *self;
		const char *text;
		bool cased;
		bool nocase;
	};
	const Case cases[] = {
		{ "", "xyz", true, true },
		{ "", "", true, true },
		{ "ace", "abcde", true, true },
		{ "aec", "abcde", false, false },
		{ "AC", "abc", false, true },
		{ "abcd", "abc", false, false },
		{ "aa", "a", false, false },
		{ "aa", "aba", true, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.self).is_subsequence_of(String(c.text)), c.cased) << c.self << " in " << c.text;
		EXPECT_EQ(String(c.self).is_subsequence_ofn(String(c.text)), c.nocase) << c.self << " in " << c.text;
	}
}

/* wildcard matching */

TEST(StringMatch, Table) {
	struct Case {
		const char *text;
		const char *pattern;
		bool match;
		bool matchn;
	};
	const Case cases[] = {
		{ "abc", "a*", true, true },
		{ "abc", "a?c", true, true },
		{ "abc", "*", true, true },
		{ "a.c", "a?c", false, false }, // "?" never matches a dot.
		{ "a.c", "a*c", true, true }, // "*" does.
		{ "abc", "", false, false },
		{ "", "*", false, false },
		{ "", "", false, false },
		{ "ABC", "a*", false, true },
		{ "abc", "A?C", false, true },
		{ "abc", "ab", false, false },
		{ "ab", "abc", false, false },
		{ "ab", "ab*", true, true },
		{ "ab", "ab?", false, false },
		{ "abcbd", "a*b?", true, true },
		{ "abcbc", "a*b?", true, true },
		{ "abcb", "a*b?", false, false },
		{ "abb", "a*b?", true, true },
		{ "ab", "a*b?", false, false },
		{ "file.tar.gz", "*.gz", true, true },
		{ "file.tar.gz", "*.?z", true, true },
		{ "file.tar.gz", "*?gz", false, false },
		{ "file.tar.gz", "file?tar*", false, false },
		{ "mississippi", "m*iss*ppi", true, true },
		{ "mississippi", "m*iss*x*", false, false },
		{ "aaa", "***a", true, true },
		{ "*", "*", true, true },
		{ "?", "?", true, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).match(String(c.pattern)), c.match) << c.text << " ~ " << c.pattern;
		EXPECT_EQ(String(c.text).matchn(String(c.pattern)), c.matchn) << c.text << " ~ " << c.pattern;
	}
	EXPECT_TRUE(u("ÉTÉ").matchn(u("é?é")));
	EXPECT_FALSE(u("ÉTÉ").match(u("é?é")));
}

// The definition of the match, literally: a pattern position against a text
// position, where "*" takes any run and "?" any character but a dot.
bool reference_match(const std::u32string &p_pattern, const std::u32string &p_text, bool p_case_sensitive) {
	const size_t pl = p_pattern.size();
	const size_t tl = p_text.size();
	if (pl == 0 || tl == 0) {
		return false;
	}
	// ok[i][j]: pattern from i matches text from j.
	std::vector<std::vector<char>> ok(pl + 1, std::vector<char>(tl + 1, 0));
	ok[pl][tl] = 1;
	for (size_t i = pl; i-- > 0;) {
		for (size_t j = tl + 1; j-- > 0;) {
			const char32_t pc = p_pattern[i];
			if (pc == '*') {
				ok[i][j] = ok[i + 1][j] || (j < tl && ok[i][j + 1]);
			} else if (j == tl) {
				ok[i][j] = 0;
			} else if (pc == '?') {
				ok[i][j] = p_text[j] != '.' && ok[i + 1][j + 1];
			} else {
				const bool same = p_case_sensitive ? pc == p_text[j] : char_to_upper(pc) == char_to_upper(p_text[j]);
				ok[i][j] = same && ok[i + 1][j + 1];
			}
		}
	}
	return ok[0][0];
}

TEST(StringMatch, AgreesWithReferenceOnRandomInput) {
	std::mt19937 rng(12345);
	const char32_t text_alphabet[] = { 'a', 'b', 'A', '.' };
	const char32_t pattern_alphabet[] = { 'a', 'b', 'B', '.', '*', '?', '*' };
	int matches = 0;
	for (int iter = 0; iter < 20000; iter++) {
		std::u32string text;
		std::u32string pattern;
		const int tl = rng() % 9;
		const int pl = rng() % 8;
		for (int i = 0; i < tl; i++) {
			text += text_alphabet[rng() % 4];
		}
		for (int i = 0; i < pl; i++) {
			pattern += pattern_alphabet[rng() % 7];
		}
		const String s(text.c_str());
		const String p(pattern.c_str());
		const bool expect = reference_match(pattern, text, true);
		const bool expectn = reference_match(pattern, text, false);
		matches += expect;
		ASSERT_EQ(s.match(p), expect) << to_std(s) << " ~ " << to_std(p);
		ASSERT_EQ(s.matchn(p), expectn) << to_std(s) << " ~ " << to_std(p);
	}
	EXPECT_GT(matches, 500); // The sample holds both outcomes in number.
}

TEST(StringMatch, PathologicalPatternsFinishFast) {
	const auto start = std::chrono::steady_clock::now();

	const String as = String("a").repeat(20000);
	EXPECT_FALSE(as.match("*a*a*a*a*a*a*a*a*b"));
	EXPECT_TRUE((as + "b").match("*a*a*a*a*a*a*a*a*b"));
	EXPECT_FALSE(as.matchn("*A*A*A*A*A*A*A*A*B"));

	// Many stars: no recursion per star, so no deep stack.
	const String stars = String("*a").repeat(100000);
	EXPECT_TRUE(as.repeat(5).match(stars));
	EXPECT_FALSE(as.match(stars + "b"));

	// A backtracking matcher never finishes these. The bound leaves room for
	// sanitizers on a loaded machine; bench/string_bench.cpp times them.
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_LT(seconds, 120.0);
}

/* bigrams and similarity */

TEST(StringSimilarity, BigramsAndScores) {
	const Vector<String> abc = String("abc").bigrams();
	ASSERT_EQ(abc.size(), 2);
	EXPECT_EQ(abc[0], "ab");
	EXPECT_EQ(abc[1], "bc");
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());

	struct Case {
		const char *a;
		const char *b;
		float score;
	};
	const Case cases[] = {
		{ "", "", 1.0f },
		{ "abc", "abc", 1.0f },
		{ "a", "b", 0.0f },
		{ "a", "ab", 0.0f },
		{ "", "ab", 0.0f },
		{ "ab", "", 0.0f },
		{ "night", "nacht", 0.25f },
		{ "abcd", "abce", 2.0f * 2 / 6 },
		// The receiver's repeated bigrams all match the other's one bigram:
		// the score is capped at 1 instead of 1.5.
		{ "aaaa", "aa", 1.0f },
		{ "aa", "aaaa", 0.5f },
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(String(c.a).similarity(String(c.b)), c.score) << c.a << " / " << c.b;
	}
}

/* digests */

TEST(StringDigest, KnownDigests) {
	struct Case {
		String text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ String(), "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ String("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// Non-ASCII text is hashed as its UTF-8 bytes.
		{ u("héllo €"), "6a1950b864488746748ba6312d3ce712", "144bed3790b0177516d8ea116d60f267a163fe62", "9cb52b6d1cfc1eae34c63c2b0ff0d49ed8ef2c82482b3c455747594c83754098" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(c.text.md5_text()), c.md5);
		EXPECT_EQ(to_std(c.text.sha1_text()), c.sha1);
		EXPECT_EQ(to_std(c.text.sha256_text()), c.sha256);

		const Vector<uint8_t> buffers[] = { c.text.md5_buffer(), c.text.sha1_buffer(), c.text.sha256_buffer() };
		const char *texts[] = { c.md5, c.sha1, c.sha256 };
		const int sizes[] = { 16, 20, 32 };
		for (int k = 0; k < 3; k++) {
			ASSERT_EQ(buffers[k].size(), sizes[k]);
			EXPECT_EQ(to_std(String::hex_encode_buffer(buffers[k].ptr(), sizes[k])), texts[k]);
		}
	}
}

} // namespace
