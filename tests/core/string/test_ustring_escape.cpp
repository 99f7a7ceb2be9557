// Escaping, URI encoding, validation predicates, padding and sizes.

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

String u32(const char32_t *p_text) {
	return String(p_text);
}

String random_text(std::mt19937 &p_rng, const std::vector<char32_t> &p_alphabet, int p_max_len) {
	String s;
	const int len = p_rng() % (p_max_len + 1);
	for (int i = 0; i < len; i++) {
		s += p_alphabet[p_rng() % p_alphabet.size()];
	}
	return s;
}

/* C escapes */

TEST(StringEscape, CEscapeAndUnescape) {
	const struct {
		const char32_t *text;
		const char32_t *escaped;
	} cases[] = {
		{ U"plain", U"plain" },
		{ U"a\\b", U"a\\\\b" },
		{ U"\a\b\f\n\r\t\v", U"\\a\\b\\f\\n\\r\\t\\v" },
		{ U"'\"", U"\\'\\\"" },
		{ U"\\n", U"\\\\n" },
		{ U"\x01", U"\x01" },
		{ U"", U"" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u32(c.text).c_escape(), u32(c.escaped)) << to_std(u32(c.text));
		EXPECT_EQ(u32(c.escaped).c_unescape(), u32(c.text)) << to_std(u32(c.escaped));
	}

	// An escaped backslash is not read again as the start of a sequence.
	EXPECT_EQ(u32(U"\\\\n").c_unescape(), u32(U"\\n"));
	EXPECT_EQ(u32(U"\\\\\\n").c_unescape(), u32(U"\\\n"));
	// Unknown sequences and a lone trailing backslash stay as they are.
	EXPECT_EQ(u32(U"\\q\\x41\\").c_unescape(), u32(U"\\q\\x41\\"));

	const String same = "nothing to do";
	EXPECT_EQ(same.c_escape().ptr(), same.ptr());
	EXPECT_EQ(same.c_unescape().ptr(), same.ptr());
}

TEST(StringEscape, CUnescapeUndoesCEscape) {
	std::mt19937 rng(42);
	const std::vector<char32_t> alphabet = { '\\', '\\', 'a', 'b', 'f', 'n', 'r', 't', 'v', 'x', '\'', '"', '\a', '\b', '\f', '\n', '\r', '\t', '\v', 0x01, 0xe9, 0x1F600 };
	for (int i = 0; i < 5000; i++) {
		const String s = random_text(rng, alphabet, 12);
		ASSERT_EQ(s.c_escape().c_unescape(), s) << to_std(s);
	}
}

/* JSON */

// Decodes the body of a JSON string by the strict grammar of RFC 8259;
// false when the text is not a valid body.
bool json_string_body_decode(const String &p_body, String &r_decoded) {
	r_decoded = String();
	const char32_t *s = p_body.get_data();
	const int len = p_body.length();
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		if (c < 0x20 || c == '"') {
			return false;
		}
		if (c != '\\') {
			r_decoded += c;
			continue;
		}
		if (++i >= len) {
			return false;
		}
		switch (s[i]) {
			case '"':
				r_decoded += U'"';
				break;
			case '\\':
				r_decoded += U'\\';
				break;
			case '/':
				r_decoded += U'/';
				break;
			case 'b':
				r_decoded += U'\b';
				break;
			case 'f':
				r_decoded += U'\f';
				break;
			case 'n':
				r_decoded += U'\n';
				break;
			case 'r':
				r_decoded += U'\r';
				break;
			case 't':
				r_decoded += U'\t';
				break;
			case 'u': {
				if (i + 4 >= len) {
					return false;
				}
				char32_t v = 0;
				for (int k = 1; k <= 4; k++) {
					const char32_t h = s[i + k];
					if (!is_hex_digit(h)) {
						return false;
					}
					v = v * 16 + (is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
				}
				if (v == 0 || (v >= 0xd800 && v <= 0xdfff)) {
					return false; // Not needed for the texts tested here.
				}
				r_decoded += v;
				i += 4;
			} break;
			default:
				return false;
		}
	}
	return true;
}

TEST(StringEscape, JsonEscape) {
	const struct {
		const char32_t *text;
		const char32_t *escaped;
	} cases[] = {
		{ U"a/b'c", U"a/b'c" },
		{ U"\"\\", U"\\\"\\\\" },
		{ U"\b\f\n\r\t", U"\\b\\f\\n\\r\\t" },
		{ U"\v", U"\\u000b" },
		{ U"\x01\x1f\x7f", U"\\u0001\\u001f\x7f" },
		{ U"\x1b[0m", U"\\u001b[0m" },
		{ U"caf\u00e9 \U0001F600", U"caf\u00e9 \U0001F600" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u32(c.text).json_escape(), u32(c.escaped)) << to_std(u32(c.text));
	}
}

// Every output is a valid JSON string body that decodes to the input.
TEST(StringEscape, JsonEscapeIsValidJson) {
	std::vector<char32_t> alphabet = { '\\', '"', '/', '\'', 'a', 0x7f, 0xe9, 0x2028, 0x1F600 };
	for (char32_t c = 1; c < 0x20; c++) {
		alphabet.push_back(c);
	}
	std::mt19937 rng(7);
	for (int i = 0; i < 5000; i++) {
		const String s = random_text(rng, alphabet, 10);
		const String escaped = s.json_escape();
		String decoded;
		ASSERT_TRUE(json_string_body_decode(escaped, decoded)) << to_std(escaped);
		ASSERT_EQ(decoded, s) << to_std(escaped);
	}
}

/* XML */

TEST(StringEscape, XmlEscape) {
	EXPECT_EQ(String("a<b>&'\"").xml_escape(), String("a&lt;b&gt;&amp;'\""));
	EXPECT_EQ(String("a<b>&'\"").xml_escape(true), String("a&lt;b&gt;&amp;&apos;&quot;"));
	const String same = "'plain\"";
	EXPECT_EQ(same.xml_escape().ptr(), same.ptr());
}

TEST(StringEscape, XmlUnescape) {
	ErrorCapture printed;
	const struct {
		const char *text;
		const char32_t *unescaped;
	} cases[] = {
		{ "&lt;a&gt; &amp;&#65;&#x42;&unknown;", U"<a> &AB&unknown;" },
		{ "&apos;&quot;", U"'\"" },
		{ "&#0;", U"&#0;" },
		{ "&lt", U"&lt" },
		{ "&", U"&" },
		{ "&amp", U"&amp" },
		{ "&#x;&#;&#X41;", U"&#x;&#;&#X41;" },
		{ "&#x6a;&#x6A;", U"jj" },
		{ "&#x00000041;", U"A" },
		{ "&#x000000041;", U"&#x000000041;" }, // nine digits
		{ "&#0000000065;", U"A" },
		{ "&#65", U"&#65" },
		{ "&#4294967296;", U"&#4294967296;" },
		{ "&#x1F600;", U"\U0001F600" },
		{ "&&lt;", U"&<" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).xml_unescape(), u32(c.unescaped)) << c.text;
	}
	EXPECT_TRUE(printed.printed_errors.empty());

	const String same = "no entities & none here";
	EXPECT_EQ(same.xml_unescape().ptr(), same.ptr());
}

// Entities that name no character are replaced and reported like any other
// invalid input of a String.
TEST(StringEscape, XmlUnescapeRefusesNonCharacters) {
	const char *prefix = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
	const struct {
		const char *text;
		const char *report;
	} cases[] = {
		{ "&#xD800;", "Unpaired surrogate (d800)" },
		{ "&#57343;", "Unpaired surrogate (dfff)" },
		{ "&#x110000;", "Invalid unicode codepoint (110000)" },
		{ "&#4294967295;", "Invalid unicode codepoint (ffffffff)" },
		{ "&#xFFFFFFFF;", "Invalid unicode codepoint (ffffffff)" },
	};
	for (const auto &c : cases) {
		ErrorCapture printed;
		const String result = String(c.text).xml_unescape();
		EXPECT_EQ(result, u32(U"\uFFFD")) << c.text;
		ASSERT_EQ(printed.printed_errors.size(), 1u) << c.text;
		EXPECT_EQ(printed.printed_errors[0], std::string(prefix) + c.report);
	}
}

TEST(StringEscape, XmlUnescapeUndoesXmlEscape) {
	std::mt19937 rng(3);
	const std::vector<char32_t> alphabet = { '&', '<', '>', '\'', '"', '#', 'x', ';', 'a', '1', 0xe9, 0x1F600 };
	for (int i = 0; i < 3000; i++) {
		const String s = random_text(rng, alphabet, 12);
		ASSERT_EQ(s.xml_escape(true).xml_unescape(), s) << to_std(s);
	}
}

TEST(StringEscape, BackslashesQuotesAndKeys) {
	EXPECT_EQ(u32(U"a\\b\"c'").escape_backslashes_and_quotes(), u32(U"a\\\\b\\\"c'"));
	const struct {
		const char32_t *key;
		const char32_t *quoted;
	} cases[] = {
		{ U"plain_key/x.y", U"plain_key/x.y" },
		{ U"", U"" },
		{ U"a b", U"\"a b\"" },
		{ U"a=b", U"\"a=b\"" },
		{ U"a;b", U"\"a;b\"" },
		{ U"a[0]", U"\"a[0]\"" },
		{ U"say \"hi\"\\", U"\"say \\\"hi\\\"\\\\\"" },
		{ U"caf\u00e9", U"\"caf\u00e9\"" },
		{ U"del\x7f", U"\"del\x7f\"" },
		{ U"back\\slash", U"back\\slash" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u32(c.key).quote_key_if_needed(), u32(c.quoted)) << to_std(u32(c.key));
	}
}

/* URI */

std::string reference_uri_encode(const std::string &p_utf8) {
	static const char hex[] = "0123456789ABCDEF";
	std::string out;
	for (unsigned char c : p_utf8) {
		if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
			out += (char)c;
		} else {
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

// The same encoding with lower-case hexadecimal digits in the escapes.
String lower_case_escapes(const String &p_encoded) {
	String s = p_encoded;
	for (int i = 0; i < s.length(); i++) {
		if (s[i] == '%') {
			s.set(i + 1, char_to_lower(s[i + 1]));
			s.set(i + 2, char_to_lower(s[i + 2]));
		}
	}
	return s;
}

TEST(StringEscape, UriEncodeAndDecode) {
	EXPECT_EQ(u32(U"a b/\u00e9").uri_encode(), String("a%20b%2F%C3%A9"));
	EXPECT_EQ(String("AZaz09-._~").uri_encode(), String("AZaz09-._~"));
	EXPECT_EQ(String("+&=?#%").uri_encode(), String("%2B%26%3D%3F%23%25"));

	const struct {
		const char *text;
		const char32_t *decoded;
		const char32_t *file_decoded;
	} cases[] = {
		{ "a%20b+c", U"a b c", U"a b+c" },
		{ "100%", U"100%", U"100%" },
		{ "%zz", U"%zz", U"%zz" },
		{ "%2", U"%2", U"%2" },
		{ "%2f%2F", U"//", U"//" },
		{ "%c3%A9", U"\u00e9", U"\u00e9" },
		{ "%%41", U"%A", U"%A" },
		{ "%4", U"%4", U"%4" },
		{ "a%41", U"aA", U"aA" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).uri_decode(), u32(c.decoded)) << c.text;
		EXPECT_EQ(String(c.text).uri_file_decode(), u32(c.file_decoded)) << c.text;
	}

	const String same = "nothing-to_do";
	EXPECT_EQ(same.uri_encode().ptr(), same.ptr());
	EXPECT_EQ(same.uri_decode().ptr(), same.ptr());
}

// Round trips over random texts, checked against an independent encoder;
// lower- and upper-case escapes decode alike.
TEST(StringEscape, UriRoundTrips) {
	std::mt19937 rng(99);
	for (int iter = 0; iter < 3000; iter++) {
		// Random Latin-1 bytes (no NUL) as code points, plus a few wider ones.
		String s;
		const int len = rng() % 16;
		for (int i = 0; i < len; i++) {
			const uint32_t pick = rng() % 20;
			s += pick == 0 ? (char32_t)0x1F600 : (pick == 1 ? (char32_t)0x4e2d : (char32_t)(1 + rng() % 255));
		}
		const String encoded = s.uri_encode();
		ASSERT_EQ(to_std(encoded), reference_uri_encode(to_std(s)));
		ASSERT_EQ(encoded.uri_decode(), s) << to_std(encoded);
		ASSERT_EQ(encoded.uri_file_decode(), s) << to_std(encoded);
		ASSERT_EQ(lower_case_escapes(encoded).uri_decode(), s) << to_std(encoded);
	}
}

/* validation */

TEST(StringValidation, Identifiers) {
	const struct {
		const char32_t *text;
		bool ascii;
		bool unicode;
		const char32_t *repaired;
	} cases[] = {
		{ U"_a1", true, true, U"_a1" },
		{ U"1a", false, false, U"_1a" },
		{ U"", false, false, U"_" },
		{ U"\u00e9", false, true, U"\u00e9" },
		{ U"1a b", false, false, U"_1a_b" },
		{ U"a-b", false, false, U"a_b" },
		{ U"\u0661x", false, false, U"_\u0661x" }, // Arabic-Indic digit one: continue, not start
		{ U"x\u0661", false, true, U"x\u0661" },
	};
	for (const auto &c : cases) {
		const String s = u32(c.text);
		EXPECT_EQ(s.is_valid_ascii_identifier(), c.ascii) << to_std(s);
		EXPECT_EQ(s.is_valid_identifier(), c.ascii) << to_std(s);
		EXPECT_EQ(s.is_valid_unicode_identifier(), c.unicode) << to_std(s);
		EXPECT_EQ(s.to_valid_identifier(), u32(c.repaired)) << to_std(s);
		EXPECT_TRUE(s.to_valid_identifier().is_valid_unicode_identifier()) << to_std(s);
	}
}

TEST(StringValidation, Numbers) {
	const struct {
		const char *text;
		bool hex;
		bool hex_prefixed;
	} hex_cases[] = {
		{ "0x1F", false, true },
		{ "-0xff", false, true },
		{ "+0x0", false, true },
		{ "0X1F", false, false },
		{ "abc", true, false },
		{ "-abc", true, false },
		{ "f", true, false },
		{ "g", false, false },
		{ "-", false, false },
		{ "", false, false },
		{ "0x", false, false },
		{ "-0x", false, false },
		{ "12 ", false, false },
	};
	for (const auto &c : hex_cases) {
		EXPECT_EQ(String(c.text).is_valid_hex_number(false), c.hex) << c.text;
		EXPECT_EQ(String(c.text).is_valid_hex_number(true), c.hex_prefixed) << c.text;
	}

	const struct {
		const char *text;
		bool valid;
	} float_cases[] = {
		{ "1e5", true }, { "1.5e-3", true }, { ".5", true }, { "5.", true }, { "1e", true }, { "1e+", true },
		{ "-1.5", true }, { "+3", true }, { "e5", false }, { "1.2.3", false }, { "1e5.0", false }, { ".", false },
		{ "", false }, { "-", false }, { "1e+-5", false }, { "1e5+", false }, { "1 ", false }, { "inf", false },
	};
	for (const auto &c : float_cases) {
		EXPECT_EQ(String(c.text).is_valid_float(), c.valid) << c.text;
	}
}

TEST(StringValidation, ColoursAndAddresses) {
	for (const char *text : { "#fff", "ffff", "#a0a0a0", "a0a0a0ff", "#ABCDEF" }) {
		EXPECT_TRUE(String(text).is_valid_html_color()) << text;
	}
	for (const char *text : { "#ff", "#fffff", "", "#", "#ggg", "red" }) {
		EXPECT_FALSE(String(text).is_valid_html_color()) << text;
	}
	for (const char *text : { "127.0.0.1", "::1", "::ffff:10.0.0.1", "fe80::1:2" }) {
		EXPECT_TRUE(String(text).is_valid_ip_address()) << text;
	}
	for (const char *text : { "", "*", "256.0.0.1", "1::2::3", "[::1]", "localhost" }) {
		EXPECT_FALSE(String(text).is_valid_ip_address()) << text;
	}
}

TEST(StringValidation, NodeNames) {
	EXPECT_EQ(String("a.b:c").validate_node_name(), String("a_b_c"));
	EXPECT_EQ(String("@/\"%x").validate_node_name(), String("____x"));
	const String same = "Node 2_x";
	EXPECT_EQ(same.validate_node_name().ptr(), same.ptr());
}

/* padding and trimming */

TEST(StringPadding, DecimalsAndZeros) {
	const struct {
		const char *text;
		int digits;
		const char *decimals;
		const char *zeros;
	} cases[] = {
		{ "3", 2, "3.00", "03" },
		{ "3.14159", 2, "3.14", "03.14159" },
		{ "2.5", 2, "2.50", "02.5" },
		{ "3.7", 0, "3", "3.7" },
		{ "3", 0, "3", "3" },
		{ "7.5", 3, "7.500", "007.5" },
		{ "-7", 3, "-7.000", "-007" },
		{ "1234", 3, "1234.000", "1234" },
		{ ".5", 3, ".500", ".5" },
		{ "1.999", 1, "1.9", "1.999" },
		{ "", 2, ".00", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(String(c.text).pad_decimals(c.digits)), c.decimals) << c.text << " " << c.digits;
		EXPECT_EQ(to_std(String(c.text).pad_zeros(c.digits)), c.zeros) << c.text << " " << c.digits;
	}
}

TEST(StringPadding, PadAndTrim) {
	EXPECT_EQ(String("42").lpad(5, "0"), String("00042"));
	EXPECT_EQ(String("42").rpad(4), String("42  "));
	EXPECT_EQ(String("x").rpad(3, "ab"), String("xabab"));
	const String long_text = "long";
	EXPECT_EQ(long_text.lpad(2).ptr(), long_text.ptr());

	const String png = "a.png";
	EXPECT_EQ(png.trim_suffix(".png"), String("a"));
	EXPECT_EQ(png.trim_suffix(String(".png")), String("a"));
	EXPECT_EQ(png.trim_prefix("a."), String("png"));
	EXPECT_EQ(png.trim_prefix(String("a.")), String("png"));
	EXPECT_EQ(png.trim_prefix("").ptr(), png.ptr());
	EXPECT_EQ(png.trim_prefix(String()).ptr(), png.ptr());
	EXPECT_EQ(png.trim_suffix((const char *)nullptr).ptr(), png.ptr());
	EXPECT_EQ(png.trim_prefix("b"), png);
	EXPECT_EQ(png.trim_suffix("a.png.x"), png);
	EXPECT_EQ(u32(U"\u00e9x").trim_prefix("\xe9"), String("x"));
}

TEST(StringSizes, HumanizeSize) {
	const struct {
		uint64_t size;
		const char *text;
	} cases[] = {
		{ 0, "0 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 153600, "150.0 KiB" },
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ (uint64_t)5 << 30, "5.00 GiB" },
		{ (uint64_t)3 << 40, "3.00 TiB" },
		{ (uint64_t)1 << 50, "1024 TiB" },
		{ ((uint64_t)1 << 50) + 1, "1.00 PiB" },
		{ UINT64_MAX, "16.00 EiB" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(to_std(String::humanize_size(c.size)), c.text) << c.size;
	}
}

} // namespace
