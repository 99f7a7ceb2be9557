#include "servers/text/text_server.h"

#include "servers/text/text_algorithm_fixture.h"

namespace {

using TS = TextServer;

constexpr int A = TS::DIRECTION_AUTO;
constexpr int L = TS::DIRECTION_LTR;
constexpr int I = TS::DIRECTION_INHERITED;

class StructuredTextTest : public TextAlgorithmTest {
protected:
	std::vector<Vector3i> parse(TS::StructuredTextParser p_kind, const String &p_text, const Array &p_args = Array()) {
		const TypedArray<Vector3i> ranges = ts->parse_structured_text(p_kind, p_args, p_text);
		EXPECT_EQ(ranges.get_typed_builtin(), Variant::VECTOR3I);
		std::vector<Vector3i> out;
		for (int i = 0; i < ranges.size(); i++) {
			out.push_back(ranges[i]);
		}
		return out;
	}
};

TEST_F(StructuredTextTest, EachParserKind) {
	struct Case {
		const char *name;
		int kind;
		String text;
		std::vector<Vector3i> expected;
	};
	const Case cases[] = {
		{ "default", TS::STRUCTURED_TEXT_DEFAULT, "abc", { Vector3i(0, 3, I) } },
		{ "default, empty", TS::STRUCTURED_TEXT_DEFAULT, "", { Vector3i(0, 0, I) } },
		{ "custom", TS::STRUCTURED_TEXT_CUSTOM, "ab", { Vector3i(0, 2, I) } },
		{ "unknown kind", 99, "ab", { Vector3i(0, 2, I) } },
		{ "uri", TS::STRUCTURED_TEXT_URI, "a/b?c=d", { Vector3i(0, 1, A), Vector3i(1, 2, L), Vector3i(2, 3, A), Vector3i(3, 4, L), Vector3i(4, 5, A), Vector3i(5, 6, L), Vector3i(6, 7, A) } },
		{ "uri, every separator", TS::STRUCTURED_TEXT_URI, "&.:=@\\#x", { Vector3i(0, 1, L), Vector3i(1, 2, L), Vector3i(2, 3, L), Vector3i(3, 4, L), Vector3i(4, 5, L), Vector3i(5, 6, L), Vector3i(6, 7, L), Vector3i(7, 8, A) } },
		{ "uri, empty", TS::STRUCTURED_TEXT_URI, "", {} },
		{ "file ending with a slash", TS::STRUCTURED_TEXT_FILE, "a/b/", { Vector3i(0, 1, A), Vector3i(1, 2, L), Vector3i(2, 3, A), Vector3i(3, 4, L) } },
		{ "file, drive and backslash; a dot is text", TS::STRUCTURED_TEXT_FILE, "C:\\x.y", { Vector3i(0, 1, A), Vector3i(1, 2, L), Vector3i(2, 3, L), Vector3i(3, 6, A) } },
		{ "e-mail starting with the at sign", TS::STRUCTURED_TEXT_EMAIL, "@x.y", { Vector3i(0, 0, A), Vector3i(0, 1, L), Vector3i(1, 2, A), Vector3i(2, 3, L), Vector3i(3, 4, A) } },
		{ "e-mail: dots of the local part and a second at sign are text", TS::STRUCTURED_TEXT_EMAIL, "a.b@c.d@e", { Vector3i(0, 3, A), Vector3i(3, 4, L), Vector3i(4, 5, A), Vector3i(5, 6, L), Vector3i(6, 9, A) } },
		{ "e-mail without at sign", TS::STRUCTURED_TEXT_EMAIL, "a.b", { Vector3i(0, 3, A) } },
		{ "script: identifier, run, string, comment", TS::STRUCTURED_TEXT_OVSCRIPT, "x = \"a\" # c", { Vector3i(0, 1, A), Vector3i(1, 4, A), Vector3i(4, 5, L), Vector3i(5, 6, A), Vector3i(6, 7, L), Vector3i(7, 8, A), Vector3i(8, 11, A) } },
		{ "script: escaped quote inside a single-quoted string", TS::STRUCTURED_TEXT_OVSCRIPT, "'a\\'b'", { Vector3i(0, 1, L), Vector3i(1, 5, A), Vector3i(5, 6, L) } },
		{ "script: unterminated string", TS::STRUCTURED_TEXT_OVSCRIPT, "\"ab", { Vector3i(0, 1, L), Vector3i(1, 3, A) } },
		{ "script: comment right after a run", TS::STRUCTURED_TEXT_OVSCRIPT, "1+#z", { Vector3i(0, 2, A), Vector3i(2, 4, A) } },
		{ "script: Unicode identifiers", TS::STRUCTURED_TEXT_OVSCRIPT, String::utf8("é1+ب"), { Vector3i(0, 2, A), Vector3i(2, 3, A), Vector3i(3, 4, A) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(parse((TS::StructuredTextParser)c.kind, c.text), c.expected);
	}
}

TEST_F(StructuredTextTest, ListNeedsExactlyOneTextDelimiter) {
	Array comma;
	comma.push_back(",");
	EXPECT_EQ(parse(TS::STRUCTURED_TEXT_LIST, "a,b", comma), (std::vector<Vector3i>{ Vector3i(0, 1, I), Vector3i(1, 2, I), Vector3i(2, 3, I) }));
	// Empty items give no range of their own, their separators do.
	EXPECT_EQ(parse(TS::STRUCTURED_TEXT_LIST, ",a,", comma), (std::vector<Vector3i>{ Vector3i(0, 1, I), Vector3i(1, 2, I), Vector3i(2, 3, I) }));
	Array name;
	name.push_back(StringName(";"));
	EXPECT_EQ(parse(TS::STRUCTURED_TEXT_LIST, "ab;c", name), (std::vector<Vector3i>{ Vector3i(0, 2, I), Vector3i(2, 3, I), Vector3i(3, 4, I) }));
	// A longer delimiter keeps every range on the text.
	Array wide;
	wide.push_back(", ");
	EXPECT_EQ(parse(TS::STRUCTURED_TEXT_LIST, "a, b", wide), (std::vector<Vector3i>{ Vector3i(0, 1, I), Vector3i(1, 3, I), Vector3i(3, 4, I) }));

	Array two = comma.duplicate();
	two.push_back(",");
	Array number;
	number.push_back(1);
	for (const Array &args : { Array(), two, number }) {
		EXPECT_TRUE(parse(TS::STRUCTURED_TEXT_LIST, "a,b", args).empty());
	}
	EXPECT_TRUE(errors->errors.empty());
}

} // namespace
