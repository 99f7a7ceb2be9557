// Reading the text notation of values: streams, tokens, tags and assignments,
// the value grammar, its errors and its limits.

#include "core/variant/variant_parser.h"

#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

struct Parsed {
	Error err = OK;
	Variant value;
	String err_str;
	int line = 1;
};

Parsed parse_text(const String &p_text, bool p_allow_objects = false, bool p_readahead = true) {
	VariantParser::StreamString ss(p_readahead);
	ss.s = p_text;
	Parsed r;
	r.err = VariantParser::parse(&ss, r.value, r.err_str, r.line, nullptr, p_allow_objects);
	return r;
}

Variant parse_ok(const char *p_text) {
	Parsed r = parse_text(String::utf8(p_text));
	EXPECT_EQ(r.err, OK) << p_text << ": " << to_std(r.err_str);
	return r.value;
}

uint32_t bits(float p_f) {
	uint32_t u;
	memcpy(&u, &p_f, 4);
	return u;
}

} // namespace

TEST(VariantParser, ValuesOfEveryType) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	Transform3D t3;
	t3.basis = b;
	t3.origin = Vector3(10, 11, 12);
	Projection pr;
	for (int i = 0; i < 4; i++) {
		pr.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	Quaternion q;
	q.x = 0.5f;
	q.y = 0.25f;
	q.z = 0;
	q.w = 1;
	Array arr;
	arr.push_back(1);
	arr.push_back("a");
	arr.push_back(Variant());
	Dictionary dict;
	dict["k"] = 1;
	dict[2] = Vector2(1, 2);
	PackedVector2Array pv2;
	pv2.push_back(Vector2(1, 2));
	PackedColorArray pc;
	pc.push_back(Color(0.5f, 0.25f, 1, 1));
	PackedStringArray ps;
	ps.push_back("a");
	ps.push_back("b\"c");
	PackedByteArray bytes_num;
	bytes_num.push_back(0);
	bytes_num.push_back(255);
	bytes_num.push_back(1);
	PackedByteArray bytes_b64;
	bytes_b64.push_back('h');
	bytes_b64.push_back('i');
	PackedInt64Array pi64;
	pi64.push_back(int64_t(1) << 40);
	pi64.push_back(-1);
	PackedFloat64Array pf64;
	pf64.push_back(0.1);
	PackedVector4Array pv4;
	pv4.push_back(Vector4(1, 2, 3, 4));

	struct Case {
		const char *text;
		Variant expected;
	} cases[] = {
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "nil", Variant() },
		{ "inf", INFINITY },
		{ "-inf", -INFINITY },
		{ "inf_neg", -INFINITY },
		{ "nan", NAN },
		{ "42", 42 },
		{ "-12", -12 },
		{ "007", 7 },
		{ "9223372036854775807", INT64_MAX },
		{ "1.5e-3", 1.5e-3 },
		{ "1e5", 100000.0 },
		{ "5.", 5.0 },
		{ "0.1", 0.1 },
		{ "\"text\"", "text" },
		{ "&\"name\"", StringName("name") },
		{ "@\"name\"", StringName("name") },
		{ "#ff0000 ", Color(1, 0, 0, 1) },
		{ "Vector2(1, 2.5)", Vector2(1, 2.5) },
		{ "Vector2i(1, 2.9)", Vector2i(1, 2) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(-1, 2, 3)", Vector3i(-1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(1, 0, 0, 2)", Plane(1, 0, 0, 2) },
		{ "Quaternion(0.5, 0.25, 0, 1)", q },
		{ "Quat(0.5, 0.25, 0, 1)", q },
		{ "AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", pr },
		{ "Color(1, 0.5, 0, 1)", Color(1, 0.5, 0, 1) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", RID() },
		{ "RID(5)", RID::from_uint64(5) },
		{ "Signal()", Signal() },
		{ "Callable()", Callable() },
		{ "[1, \"a\", null]", arr },
		{ "[1, \"a\", null,]", arr },
		{ "{\"k\": 1, 2: Vector2(1, 2)}", dict },
		{ "{\n\"k\": 1,\n2: Vector2(1, 2),\n}", dict },
		{ "PackedByteArray(0, 255, 1)", bytes_num },
		{ "PoolByteArray(256, -1, 1.9)", bytes_num },
		{ "ByteArray(\"aGk=\")", bytes_b64 },
		{ "PackedByteArray(\"\")", PackedByteArray() },
		{ "PackedInt32Array(1, 2)", PackedInt32Array({ 1, 2 }) },
		{ "PackedIntArray(1, 2)", PackedInt32Array({ 1, 2 }) },
		{ "PoolIntArray()", PackedInt32Array() },
		{ "IntArray(1, 2)", PackedInt32Array({ 1, 2 }) },
		{ "PackedInt64Array(1099511627776, -1)", pi64 },
		{ "PackedFloat32Array(0.5, 1)", PackedFloat32Array({ 0.5f, 1.0f }) },
		{ "PackedRealArray(0.5, 1)", PackedFloat32Array({ 0.5f, 1.0f }) },
		{ "PoolRealArray(0.5, 1)", PackedFloat32Array({ 0.5f, 1.0f }) },
		{ "FloatArray(0.5, 1)", PackedFloat32Array({ 0.5f, 1.0f }) },
		{ "PackedFloat64Array(0.1)", pf64 },
		{ "PackedStringArray(\"a\", \"b\\\"c\")", ps },
		{ "PoolStringArray(\"a\", \"b\\\"c\",)", ps },
		{ "StringArray()", PackedStringArray() },
		{ "PackedVector2Array(1, 2, 3)", pv2 },
		{ "PoolVector2Array(1, 2)", pv2 },
		{ "Vector2Array(1, 2)", pv2 },
		{ "PackedVector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PoolVector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "Vector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PackedVector4Array(1, 2, 3, 4)", pv4 },
		{ "PoolVector4Array(1, 2, 3, 4)", pv4 },
		{ "Vector4Array(1, 2, 3, 4)", pv4 },
		{ "PackedColorArray(0.5, 0.25, 1, 1)", pc },
		{ "PoolColorArray(0.5, 0.25, 1, 1)", pc },
		{ "ColorArray(0.5, 0.25, 1, 1)", pc },
		{ "; a comment\n  1 2", 1 },
	};
	for (const Case &c : cases) {
		Variant v = parse_ok(c.text);
		EXPECT_TRUE(v.hash_compare(c.expected)) << c.text << " gave " << to_std(v.operator String());
		EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
	}

	// Non-finite constructor arguments.
	Vector3 v = parse_ok("Vector3(inf, -inf, nan)");
	EXPECT_EQ(v.x, INFINITY);
	EXPECT_EQ(v.y, -INFINITY);
	EXPECT_TRUE(std::isnan(v.z));
	EXPECT_EQ(Vector3(parse_ok("Vector3(inf_neg, 0, 0)")).x, -INFINITY);
}

TEST(VariantParser, TypedContainers) {
	Array a = parse_ok("Array[int]([1, 2])");
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(a.size(), 2);
	EXPECT_EQ(a[1], Variant(2));

	Array objs = parse_ok("Array[RefCounted]([])");
	EXPECT_EQ(objs.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(objs.get_typed_class_name(), StringName("RefCounted"));

	// A bare Resource is a type name; it needs no loading and no permission.
	Parsed res = parse_text("Array[Resource]([])");
	ASSERT_EQ(res.err, OK) << to_std(res.err_str);
	EXPECT_TRUE(res.err_str.is_empty());
	EXPECT_EQ(Array(res.value).get_typed_class_name(), StringName("Resource"));

	for (const char *untyped : { "Array[Variant]([1])", "Array[NoSuchClass]([1])" }) {
		EXPECT_FALSE(Array(parse_ok(untyped)).is_typed()) << untyped;
	}

	Dictionary d = parse_ok("Dictionary[String, int]({\"a\": 1})");
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(d["a"], Variant(1));
	Dictionary dr = parse_ok("Dictionary[Resource, Resource]({})");
	EXPECT_EQ(dr.get_typed_value_class_name(), StringName("Resource"));
}

TEST(VariantParser, FloatsReadBackToTheirBits) {
	// The nearest double of this text lies exactly halfway between two
	// floats; rounding it again would give the next float up.
	Vector2 v = parse_ok("Vector2(7.038531e-26, -0)");
	EXPECT_EQ(bits(v.x), 0x15AE43FDu);
	EXPECT_EQ(bits(v.y), 0x80000000u);
	PackedFloat64Array zeros = parse_ok("PackedFloat64Array(-0, 0, -0.0)");
	EXPECT_TRUE(std::signbit(zeros[0]) && !std::signbit(zeros[1]) && std::signbit(zeros[2]));
	PackedFloat32Array pf = parse_ok("PackedFloat32Array(7.038531e-26, -7.038531e-26)");
	EXPECT_EQ(bits(pf[0]), 0x15AE43FDu);
	EXPECT_EQ(bits(pf[1]), 0x95AE43FDu);

	// Against the C library's float reader, on random floats written with
	// nine significant digits and on the shortest form of midpoint-prone values.
	std::mt19937 rng(7);
	for (int i = 0; i < 20000; i++) {
		uint32_t u = rng();
		float f;
		memcpy(&f, &u, 4);
		if (!std::isfinite(f)) {
			continue;
		}
		char buf[64];
		snprintf(buf, sizeof(buf), (i & 1) ? "%.9g" : "%.8g", (double)f);
		const float expected = strtof(buf, nullptr);
		String text = String("PackedFloat32Array(") + buf + ")";
		PackedFloat32Array r = parse_ok(text.utf8().get_data());
		ASSERT_EQ(r.size(), 1);
		ASSERT_EQ(bits(r[0]), bits(expected)) << buf;
	}
	// Doubles keep all their bits.
	for (int i = 0; i < 2000; i++) {
		uint64_t u = (uint64_t(rng()) << 32) | rng();
		double d;
		memcpy(&d, &u, 8);
		if (!std::isfinite(d)) {
			continue;
		}
		char buf[64];
		snprintf(buf, sizeof(buf), "%.17g", d);
		Variant r = parse_ok(buf);
		ASSERT_EQ(double(r), strtod(buf, nullptr)) << buf;
	}
}

namespace {

struct Tok {
	VariantParser::TokenType type;
	Variant value;
};

std::vector<Tok> tokens(const String &p_text, int &r_line, Error *r_err = nullptr, String *r_err_str = nullptr) {
	VariantParser::StreamString ss;
	ss.s = p_text;
	std::vector<Tok> out;
	String err_str;
	while (true) {
		VariantParser::Token t;
		Error err = VariantParser::get_token(&ss, t, r_line, err_str);
		if (err != OK || t.type == VariantParser::TK_EOF) {
			if (r_err) {
				*r_err = err;
			}
			if (r_err_str) {
				*r_err_str = err_str;
			}
			if (err != OK) {
				out.push_back({ t.type, Variant() });
			}
			return out;
		}
		const bool carries = t.type == VariantParser::TK_IDENTIFIER || t.type == VariantParser::TK_STRING || t.type == VariantParser::TK_STRING_NAME || t.type == VariantParser::TK_NUMBER || t.type == VariantParser::TK_COLOR;
		out.push_back({ t.type, carries ? t.value : Variant() });
	}
}

} // namespace

TEST(VariantParser, TokenizerOnTrickyInput) {
	using VP = VariantParser;
	struct Case {
		const char *text;
		std::vector<Tok> expected;
		int lines;
	} cases[] = {
		{ "a;comment\nb", { { VP::TK_IDENTIFIER, "a" }, { VP::TK_IDENTIFIER, "b" } }, 1 },
		{ "; only a comment", {}, 0 },
		{ "1.2.3", { { VP::TK_NUMBER, 1.2 }, { VP::TK_PERIOD, Variant() }, { VP::TK_NUMBER, 3 } }, 0 },
		{ "0x1F", { { VP::TK_NUMBER, 0 }, { VP::TK_IDENTIFIER, "x1F" } }, 0 },
		{ "1abc", { { VP::TK_NUMBER, 1 }, { VP::TK_IDENTIFIER, "abc" } }, 0 },
		{ "1e+-5", { { VP::TK_NUMBER, 1.0 }, { VP::TK_NUMBER, -5 } }, 0 },
		{ "-inf _x1", { { VP::TK_IDENTIFIER, "-inf" }, { VP::TK_IDENTIFIER, "_x1" } }, 0 },
		{ "{}[]():,.=", { { VP::TK_CURLY_BRACKET_OPEN, Variant() }, { VP::TK_CURLY_BRACKET_CLOSE, Variant() }, { VP::TK_BRACKET_OPEN, Variant() }, { VP::TK_BRACKET_CLOSE, Variant() }, { VP::TK_PARENTHESIS_OPEN, Variant() }, { VP::TK_PARENTHESIS_CLOSE, Variant() }, { VP::TK_COLON, Variant() }, { VP::TK_COMMA, Variant() }, { VP::TK_PERIOD, Variant() }, { VP::TK_EQUAL, Variant() } }, 0 },
		{ "\"two\nlines\" x", { { VP::TK_STRING, "two\nlines" }, { VP::TK_IDENTIFIER, "x" } }, 1 },
		{ "\"\\u0041\\U01F600\\uD83D\\uDE00\\q\\\"\\\\\"", { { VP::TK_STRING, String::utf8("A\xF0\x9F\x98\x80\xF0\x9F\x98\x80q\"\\") } }, 0 },
		// The trail of a pair may be written with six digits.
		{ "\"\\uD83D\\U00DE00\"", { { VP::TK_STRING, String::utf8("\xF0\x9F\x98\x80") } }, 0 },
		{ "\"\\a\\v\\b\\t\\n\\f\\r\"", { { VP::TK_STRING, String::utf8("\a\v\b\t\n\f\r") } }, 0 },
		{ "\"\\u00e9\\u4e2d\"", { { VP::TK_STRING, String::utf8("\xC3\xA9\xE4\xB8\xAD") } }, 0 },
		{ "#12345 ", { { VP::TK_COLOR, Color(0, 0, 0, 1) } }, 0 },
		{ "#F0F8 ", { { VP::TK_COLOR, Color::html("#F0F8") } }, 0 },
		{ "#fff", {}, 0 },
		{ "a\001b", { { VP::TK_IDENTIFIER, "a" }, { VP::TK_IDENTIFIER, "b" } }, 0 },
	};
	ErrorCapture capture; // Color::html reports the bad code.
	for (const Case &c : cases) {
		int line = 0;
		std::vector<Tok> got = tokens(String::utf8(c.text), line);
		ASSERT_EQ(got.size(), c.expected.size()) << c.text;
		for (size_t i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i].type, c.expected[i].type) << c.text << " token " << i;
			EXPECT_TRUE(got[i].value.hash_compare(c.expected[i].value)) << c.text << " token " << i << ": " << to_std(got[i].value.operator String());
		}
		EXPECT_EQ(line, c.lines) << c.text;
	}

	// A token longer than the inline buffer comes out whole.
	String long_id;
	for (int i = 0; i < 300; i++) {
		long_id += char32_t('a' + i % 26);
	}
	int line = 0;
	std::vector<Tok> got = tokens(long_id + " 1", line);
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(String(got[0].value), long_id);

	// A NUL ends the text between tokens.
	String with_nul = "a  b";
	with_nul.ptrw()[2] = 0;
	EXPECT_EQ(tokens(with_nul, line).size(), 1u);
}

TEST(VariantParser, TokenizerErrors) {
	struct Case {
		const char *text;
		const char *message;
	} cases[] = {
		{ "\"open", "Unterminated string" },
		{ "\"\\", "Unterminated string" },
		{ "\"\\u12", "Unterminated string" },
		{ "\"\\u12G4\"", "Malformed hex constant in string" },
		{ "\"\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83Dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uDE00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		// After a lead surrogate the end of the text is an unterminated string.
		{ "\"\\uD83D", "Unterminated string" },
		{ "\"\\uD83D\\", "Unterminated string" },
		{ "\"\\uD83D\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83D\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "& \"a\"", "Expected '\"' after '&'" },
		{ "- 12", "Unexpected character" },
		{ "+12", "Unexpected character" },
		{ "$", "Unexpected character" },
	};
	for (const Case &c : cases) {
		int line = 0;
		Error err;
		String err_str;
		std::vector<Tok> got = tokens(String::utf8(c.text), line, &err, &err_str);
		EXPECT_EQ(err, ERR_PARSE_ERROR) << c.text;
		ASSERT_FALSE(got.empty());
		EXPECT_EQ(got.back().type, VariantParser::TK_ERROR) << c.text;
		EXPECT_EQ(to_std(err_str), c.message) << c.text;
	}
}

TEST(VariantParser, ValueErrorsWithTheirLines) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
		int line;
	} cases[] = {
		{ "Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor", 1 },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor", 1 },
		{ "Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor", 1 },
		{ "Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor", 1 },
		{ "Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor", 1 },
		{ "Color(1, 1, 1)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor", 1 },
		{ "RID(\"x\")", ERR_PARSE_ERROR, "Expected number as argument or ')'", 1 },
		{ "Signal(1)", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "Callable(\"x\")", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "NodePath(&\"a\")", ERR_PARSE_ERROR, "Expected string as argument for NodePath()", 1 },
		{ ")", ERR_PARSE_ERROR, "Expected value, got '')''", 1 },
		{ "=", ERR_PARSE_ERROR, "Expected value, got ''=''", 1 },
		{ "TRUE", ERR_PARSE_ERROR, "Unexpected identifier 'TRUE'", 1 },
		{ "String", ERR_PARSE_ERROR, "Unexpected identifier 'String'", 1 },
		{ "[1\n2]", ERR_PARSE_ERROR, "Expected ','", 2 },
		{ "[\n1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array", 2 },
		{ "{\n\"a\": 1\n\"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','", 3 },
		{ "{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'", 1 },
		{ "{\"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary", 1 },
		{ "{key: 1}", ERR_PARSE_ERROR, "Unexpected identifier 'key'", 1 },
		{ "Array([1])", ERR_PARSE_ERROR, "Expected '['", 1 },
		{ "Array[int]({})", ERR_PARSE_ERROR, "Expected '['", 1 },
		{ "Dictionary[int, int]([])", ERR_PARSE_ERROR, "Expected '{'", 1 },
		{ "Array[1]([])", ERR_PARSE_ERROR, "Expected type identifier", 1 },
		{ "Array[int][]", ERR_PARSE_ERROR, "Expected '('", 1 },
		{ "Array[int]([]", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "Dictionary(1)", ERR_PARSE_ERROR, "Expected '['", 1 },
		{ "Dictionary[1, int]({})", ERR_PARSE_ERROR, "Expected type identifier for key", 1 },
		{ "Dictionary[int int]({})", ERR_PARSE_ERROR, "Expected ',' after key type", 1 },
		{ "Dictionary[int, 1]({})", ERR_PARSE_ERROR, "Expected type identifier for value", 1 },
		{ "Dictionary[int, int){}", ERR_PARSE_ERROR, "Expected ']'", 1 },
		{ "Dictionary[int, int]{}", ERR_PARSE_ERROR, "Expected '('", 1 },
		{ "Dictionary[int, int]({}", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string", 1 },
		{ "PackedInt32Array(1,)", ERR_PARSE_ERROR, "Expected float in constructor", 1 },
		{ "PackedByteArray(\"!!!!\")", ERR_PARSE_ERROR, "Invalid base64-encoded string", 1 },
		{ "PackedByteArray(\"QUJDQ\")", ERR_PARSE_ERROR, "Invalid base64-encoded string", 1 },
		{ "PackedByteArray([)", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor", 1 },
		{ "\"never closed\n\n", ERR_PARSE_ERROR, "Unterminated string", 3 },
	};
	for (const Case &c : cases) {
		Parsed r = parse_text(String::utf8(c.text));
		EXPECT_EQ(r.err, c.err) << c.text;
		EXPECT_EQ(to_std(r.err_str), c.message) << c.text;
		EXPECT_EQ(r.line, c.line) << c.text;
	}
	EXPECT_EQ(parse_text("").err, ERR_FILE_EOF);
	EXPECT_EQ(parse_text("  ; nothing\n ").err, ERR_FILE_EOF);
}

TEST(VariantParser, NestingDepthLimit) {
	const int max = VariantParser::MAX_NESTING_DEPTH;
	auto nested = [](int p_depth, const char *p_open, const char *p_close) {
		String s;
		for (int i = 0; i < p_depth; i++) {
			s += p_open;
		}
		s += "1";
		for (int i = 0; i < p_depth; i++) {
			s += p_close;
		}
		return s;
	};
	EXPECT_EQ(parse_text(nested(max, "[", "]")).err, OK);
	for (const String &deep : { nested(max + 1, "[", "]"), nested(max + 1, "{1:", "}"), nested(100000, "[", "]"), nested(max + 1, "Array[int]([", "])") }) {
		Parsed r = parse_text(deep);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR);
		EXPECT_EQ(to_std(r.err_str), "Maximum nesting depth of 256 exceeded");
	}
	Parsed objs = parse_text(nested(max + 1, "Object(RefCounted, \"x\": ", ")"), true);
	EXPECT_EQ(objs.err, ERR_PARSE_ERROR);
	EXPECT_EQ(to_std(objs.err_str), "Maximum nesting depth of 256 exceeded");
}

TEST(VariantParser, ObjectsOnlyWhereAllowed) {
	// Refused by default.
	Parsed refused = parse_text("Object(RefCounted,)");
	EXPECT_EQ(refused.err, ERR_UNAUTHORIZED);
	EXPECT_EQ(to_std(refused.err_str), "Can't create Object() of type 'RefCounted': objects are not allowed in this text");
	Parsed res_refused = parse_text("Resource(\"res://a.tres\")");
	EXPECT_EQ(res_refused.err, ERR_UNAUTHORIZED);
	EXPECT_EQ(to_std(res_refused.err_str), "Can't load Resource(): resource references are not allowed in this text");

	// Allowed.
	ErrorCapture capture; // ClassDB reports the unknown class.
	Parsed made = parse_text("Object(RefCounted, \"unknown\": 1,)", true);
	ASSERT_EQ(made.err, OK) << to_std(made.err_str);
	Object *obj = made.value.get_validated_object();
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_class(), String("RefCounted"));

	struct Case {
		const char *text;
		Error err;
		const char *message;
	} cases[] = {
		{ "Object(RefCounted)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(RefCounted, &\"a\": 1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(RefCounted, \"a\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(RefCounted, \"a\": 1 \"b\": 2)", ERR_PARSE_ERROR, "Expected ',' or ')' after property value" },
		{ "Object(RefCounted, \"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(RefCounted, \"a\": TRUE)", ERR_PARSE_ERROR, "Unexpected identifier 'TRUE'" },
		{ "Object(Object, \"a\": TRUE)", ERR_PARSE_ERROR, "Unexpected identifier 'TRUE'" },
		{ "Resource(1)", ERR_PARSE_ERROR, "Expected string as argument for Resource()" },
		{ "Resource(\"a\", 1)", ERR_PARSE_ERROR, "Expected string in Resource reference" },
		{ "Resource(\"uid://a\", \"uid://b\")", ERR_PARSE_ERROR, "Two uid:// paths in one Resource reference" },
		{ "Resource(\"a\", \"b\")", ERR_PARSE_ERROR, "Two non-uid paths in one Resource reference" },
		{ "Resource(\"uid://abc\")", ERR_PARSE_ERROR, "Can't load resource at path:  with uid: uid://abc" },
	};
	for (const Case &c : cases) {
		Parsed r = parse_text(c.text, true);
		EXPECT_EQ(r.err, c.err) << c.text;
		EXPECT_EQ(to_std(r.err_str), c.message) << c.text;
	}

	// A path that no loader takes is reported by the resource loader, and the read fails.
	UnixFileAccessScope file_access;
	capture.clear();
	Parsed by_path = parse_text("SubResource(\"res://missing.tres\")", true);
	EXPECT_EQ(by_path.err, ERR_PARSE_ERROR);
	EXPECT_EQ(to_std(by_path.err_str), "Can't load resource at path: res://missing.tres with uid: ");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0], "No loader found for resource: res://missing.tres (expected type: unknown)");
}

namespace {

struct FakeResources {
	Ref<Resource> res;
	Error ext_result = OK;
	int calls = 0;

	static Error read_arg(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str, bool p_store) {
		FakeResources *self = (FakeResources *)p_self;
		self->calls++;
		VariantParser::Token t;
		VariantParser::get_token(p_stream, t, line, r_err_str);
		VariantParser::get_token(p_stream, t, line, r_err_str);
		if (t.type != VariantParser::TK_PARENTHESIS_CLOSE) {
			r_err_str = "fake: expected ')'";
			return ERR_PARSE_ERROR;
		}
		if (p_store) {
			r_res = self->res;
		}
		return OK;
	}
	static Error sub(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
		return read_arg(p_self, p_stream, r_res, line, r_err_str, true);
	}
	static Error ext(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
		Error err = read_arg(p_self, p_stream, r_res, line, r_err_str, true);
		return err ? err : ((FakeResources *)p_self)->ext_result;
	}
};

} // namespace

TEST(VariantParser, ResourceCallbacks) {
	FakeResources fake;
	fake.res.instantiate();
	VariantParser::ResourceParser rp;
	rp.userdata = &fake;
	rp.sub_resource_func = FakeResources::sub;
	rp.ext_resource_func = FakeResources::ext;

	auto run = [&](const char *p_text, Variant &r_value, String &r_err) {
		VariantParser::StreamString ss;
		ss.s = p_text;
		int line = 1;
		return VariantParser::parse(&ss, r_value, r_err, line, &rp);
	};

	Variant v;
	String err;
	ASSERT_EQ(run("SubResource(\"1\")", v, err), OK) << to_std(err);
	EXPECT_EQ(v.get_validated_object(), fake.res.ptr());

	fake.ext_result = ERR_FILE_NOT_FOUND;
	ASSERT_EQ(run("[ExtResource(\"2\")]", v, err), OK);
	fake.ext_result = ERR_FILE_MISSING_DEPENDENCIES;
	EXPECT_EQ(run("[ExtResource(\"2\")]", v, err), ERR_FILE_MISSING_DEPENDENCIES);
	// A dictionary keeps the key with nil.
	ASSERT_EQ(run("{\"a\": ExtResource(\"2\"), \"b\": 1}", v, err), OK);
	Dictionary d = v;
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(d["a"].get_type(), Variant::NIL);

	// With a resource parser objects are allowed.
	ASSERT_EQ(run("Object(RefCounted,)", v, err), OK);
}

namespace {

struct TagFile : ::testing::Test {
	TempDir tmp{ "orvex-vparser" };
	UnixFileAccessScope unix_files;

	Ref<FileAccess> open_file(const std::string &p_name, const std::string &p_content) {
		write_file(tmp.file(p_name), p_content);
		Error err;
		Ref<FileAccess> f = FileAccess::open(String::utf8(tmp.file(p_name).c_str()), FileAccess::READ, &err);
		EXPECT_EQ(err, OK);
		return f;
	}
};

struct Item {
	std::string tag;
	std::string key;
	Variant value;
	int line;
};

std::vector<Item> read_items(VariantParser::Stream *p_stream, bool p_simple, Error &r_end, String &r_err, int &r_line) {
	std::vector<Item> items;
	r_line = 1;
	while (true) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		r_end = VariantParser::parse_tag_assign_eof(p_stream, r_line, r_err, tag, assign, value, nullptr, p_simple);
		if (r_end != OK) {
			return items;
		}
		if (!assign.is_empty()) {
			items.push_back({ "", to_std(assign), value, r_line });
		} else {
			items.push_back({ to_std(tag.name), "", tag.fields.size() ? Variant(tag.fields.begin()->value) : Variant(), r_line });
		}
	}
}

const char *const k_settings =
		"; settings\n"
		"[section]\n"
		"\n"
		"key = 5\n"
		"a/b:c.d = \"text\"\n"
		"\"quoted key\" = Vector2(1, 2)\n"
		"a b = 1 ; trailing comment\n"
		"a[0] = [1,\n 2]\n"
		"[  my section ]\n"
		"caf\xC3\xA9 = \"caf\xC3\xA9\"\n";

} // namespace

TEST_F(TagFile, AssignmentsAndSimpleTagsOverFilesAndStrings) {
	struct Expect {
		const char *tag;
		const char *key;
		int line;
	} expected[] = {
		{ "section", "", 2 },
		{ "", "key", 4 },
		{ "", "a/b:c.d", 5 },
		{ "", "quoted key", 6 },
		{ "", "ab", 7 },
		{ "", "a[0]", 9 },
		{ "my section", "", 10 },
		{ "", "caf\xC3\xA9", 11 },
	};
	for (int kind = 0; kind < 3; kind++) {
		SCOPED_TRACE(kind);
		VariantParser::StreamFile sf(kind != 1);
		VariantParser::StreamString ss(kind == 2 ? false : true);
		VariantParser::Stream *stream;
		if (kind < 2) {
			sf.f = open_file("settings.cfg", k_settings);
			stream = &sf;
		} else {
			ss.s = String::utf8(k_settings);
			stream = &ss;
		}
		Error end;
		String err;
		int line;
		std::vector<Item> items = read_items(stream, true, end, err, line);
		EXPECT_EQ(end, ERR_FILE_EOF) << to_std(err);
		ASSERT_EQ(items.size(), std::size(expected));
		for (size_t i = 0; i < items.size(); i++) {
			EXPECT_EQ(items[i].tag, expected[i].tag) << i;
			if (i == 7 && kind < 2) {
				// Unquoted keys from a file keep their bytes undecoded.
				EXPECT_EQ(items[i].key, "caf\xC3\x83\xC2\xA9");
			} else {
				EXPECT_EQ(items[i].key, expected[i].key) << i;
			}
			EXPECT_EQ(items[i].line, expected[i].line) << i;
		}
		EXPECT_EQ(items[1].value, Variant(5));
		EXPECT_EQ(items[3].value, Variant(Vector2(1, 2)));
		EXPECT_EQ(String(items[7].value), String::utf8("caf\xC3\xA9"));
	}
}

TEST_F(TagFile, FullTagsAndTheirErrors) {
	const char *text =
			"[node name=\"A\" parent=\".\"]\n"
			"[a.b:c x=1\n"
			"  y = [1,\n2]]\n"
			"[a . b]\n";
	for (bool readahead : { true, false }) {
		VariantParser::StreamFile sf(readahead);
		sf.f = open_file("scene.tscn", text);
		int line = 1;
		String err;
		VariantParser::Tag tag;
		ASSERT_EQ(VariantParser::parse_tag(&sf, line, err, tag), OK) << to_std(err);
		EXPECT_EQ(to_std(tag.name), "node");
		ASSERT_EQ(tag.fields.size(), 2u);
		EXPECT_EQ(tag.fields.begin()->key, String("name"));
		EXPECT_EQ(tag.fields["parent"], Variant("."));
		ASSERT_EQ(VariantParser::parse_tag(&sf, line, err, tag), OK) << to_std(err);
		EXPECT_EQ(to_std(tag.name), "a.b:c");
		EXPECT_EQ(tag.fields["x"], Variant(1));
		EXPECT_EQ(Array(tag.fields["y"]).size(), 2);
		EXPECT_EQ(line, 4);
		ASSERT_EQ(VariantParser::parse_tag(&sf, line, err, tag), OK) << to_std(err);
		EXPECT_EQ(to_std(tag.name), "a.b");
		tag.name = "untouched";
		EXPECT_EQ(VariantParser::parse_tag(&sf, line, err, tag), ERR_FILE_EOF);
		EXPECT_EQ(to_std(tag.name), "untouched");
		EXPECT_EQ(line, 6);
	}

	struct Case {
		const char *text;
		bool simple;
		Error err;
		const char *message;
	} cases[] = {
		{ "[a x=1 .b]", false, ERR_PARSE_ERROR, "Expected identifier" },
		{ "[2d]", false, ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[a x 1]", false, ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[a x=1", false, ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'a'" },
		{ "[a x=\"s\"", false, ERR_PARSE_ERROR, "Expected identifier" },
		{ "x", false, ERR_PARSE_ERROR, "Expected '['" },
		{ "[never closed", true, ERR_PARSE_ERROR, "Unexpected EOF while parsing simple tag" },
	};
	for (const Case &c : cases) {
		VariantParser::StreamString ss;
		ss.s = c.text;
		int line = 1;
		String err;
		VariantParser::Tag tag;
		EXPECT_EQ(VariantParser::parse_tag(&ss, line, err, tag, nullptr, c.simple), c.err) << c.text;
		EXPECT_EQ(to_std(err), c.message) << c.text;
	}

	// Simple tags keep backslashes; an escaped ']' does not end them.
	for (const char *t : { "[a\\]b]", "[a\\\\]b]" }) {
		VariantParser::StreamString ss;
		ss.s = t;
		int line = 1;
		String err;
		VariantParser::Tag tag;
		ASSERT_EQ(VariantParser::parse_tag(&ss, line, err, tag, nullptr, true), OK);
		EXPECT_EQ(to_std(tag.name), std::string(t).substr(1, strlen(t) - 2));
	}
}

TEST_F(TagFile, FileStreamsDeliverBytesAndStopAtTheEnd) {
	// Read-ahead off: the file position stays just past each character.
	VariantParser::StreamFile sf(false);
	sf.f = open_file("bytes.txt", "\"\xC3\xA9\" 12 x");
	int line = 1;
	String err;
	VariantParser::Token t;
	ASSERT_EQ(VariantParser::get_token(&sf, t, line, err), OK);
	EXPECT_EQ(String(t.value), String::utf8("\xC3\xA9"));
	EXPECT_EQ(sf.f->get_position(), 4u);
	ASSERT_EQ(VariantParser::get_token(&sf, t, line, err), OK);
	EXPECT_EQ(t.value, Variant(12));
	EXPECT_EQ(sf.f->get_position(), 8u); // The space after 12 waits in `saved`.
	ASSERT_EQ(VariantParser::get_token(&sf, t, line, err), OK);
	EXPECT_EQ(t.type, VariantParser::TK_IDENTIFIER);
	EXPECT_EQ(VariantParser::get_token(&sf, t, line, err), OK);
	EXPECT_EQ(t.type, VariantParser::TK_EOF);

	// Read-ahead on: the end is seen only after the last character.
	VariantParser::StreamFile ra(true);
	ra.f = open_file("ab.txt", "ab");
	EXPECT_EQ(ra.get_char(), U'a');
	EXPECT_EQ(ra.get_char(), U'b');
	EXPECT_FALSE(ra.is_eof());
	EXPECT_EQ(ra.get_char(), 0u);
	EXPECT_TRUE(ra.is_eof());
	// A byte from 0x80 up outside a string starts no token.
	VariantParser::StreamFile bom(true);
	bom.f = open_file("bom.txt", "\xEF\xBB\xBF" "1");
	EXPECT_EQ(VariantParser::get_token(&bom, t, line, err), ERR_PARSE_ERROR);
	EXPECT_EQ(to_std(err), "Unexpected character");
}

TEST(VariantParser, StringStreamsWithoutReadAheadEnd) {
	// Each of these would wait forever for the end of a string stream that
	// never reports it.
	const char *texts[] = { "key", "[open", "a = 1\n\n  ", "" };
	for (const char *text : texts) {
		VariantParser::StreamString ss(false);
		ss.s = text;
		int line = 1;
		String err;
		VariantParser::Tag tag;
		String assign;
		Variant value;
		Error e = OK;
		int guard = 0;
		while (e == OK && guard++ < 10) {
			e = VariantParser::parse_tag_assign_eof(&ss, line, err, tag, assign, value, nullptr, true);
		}
		EXPECT_NE(e, OK) << text;
		EXPECT_LT(guard, 10) << text;
	}
	Parsed r = parse_text("[1, \"two\", Vector2(3, 4)] rest", false, false);
	ASSERT_EQ(r.err, OK) << to_std(r.err_str);
	EXPECT_EQ(Array(r.value).size(), 3);

	// Exactly one read-ahead buffer of text, then the end.
	String full;
	for (int i = 0; i < 2048; i++) {
		full += 'x';
	}
	VariantParser::StreamString ss;
	ss.s = full;
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(ss.get_char(), U'x');
	}
	EXPECT_FALSE(ss.is_eof());
	EXPECT_EQ(ss.get_char(), 0u);
	EXPECT_TRUE(ss.is_eof());
}

TEST_F(TagFile, EscapesFromAFileGiveTheirCodePoints) {
	// Literal UTF-8 bytes and escapes above U+007F mix in one string.
	VariantParser::StreamFile sf;
	sf.f = open_file("escapes.txt", "\"\xC3\xA9\\u00e9\\u4e2d\\U01F600\\a\\v\xE4\xB8\xAD\"");
	int line = 1;
	String err;
	VariantParser::Token t;
	ASSERT_EQ(VariantParser::get_token(&sf, t, line, err), OK) << to_std(err);
	EXPECT_EQ(to_std(t.value), "\xC3\xA9\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\a\v\xE4\xB8\xAD");
}

TEST(VariantParser, WrittenValuesReadBackUnchanged) {
	std::mt19937 rng(19);
	PackedFloat32Array floats;
	PackedFloat64Array doubles;
	for (int i = 0; i < 5000; i++) {
		uint32_t u = rng();
		float f;
		memcpy(&f, &u, 4);
		if (std::isfinite(f)) {
			floats.push_back(f);
		}
		uint64_t u64 = (uint64_t(rng()) << 32) | rng();
		double d;
		memcpy(&d, &u64, 8);
		if (std::isfinite(d)) {
			doubles.push_back(d);
		}
	}
	floats.push_back(7.0385307e-26f);
	floats.push_back(-0.0f);
	doubles.push_back(-0.0);
	Array values;
	values.push_back(floats);
	values.push_back(doubles);
	values.push_back(StringName(String::utf8("bell\a tab\v caf\xC3\xA9 \xF0\x9F\x98\x80")));
	values.push_back(String::utf8("line\nquote\" back\\ \a\v caf\xC3\xA9"));
	values.push_back(NodePath(String::utf8("a/b\a:c\xC3\xA9")));

	String text;
	ASSERT_EQ(VariantWriter::write_to_string(values, text), OK);
	Parsed r = parse_text(text);
	ASSERT_EQ(r.err, OK) << to_std(r.err_str);
	Array back = r.value;
	ASSERT_EQ(back.size(), values.size());
	PackedFloat32Array fb = back[0];
	ASSERT_EQ(fb.size(), floats.size());
	for (int i = 0; i < fb.size(); i++) {
		ASSERT_EQ(bits(fb[i]), bits(floats[i])) << i;
	}
	PackedFloat64Array db = back[1];
	ASSERT_EQ(db.size(), doubles.size());
	for (int i = 0; i < db.size(); i++) {
		ASSERT_EQ(db[i], doubles[i]) << i;
	}
	for (int i = 2; i < values.size(); i++) {
		EXPECT_EQ(back[i], values[i]) << i << ": " << to_std(text);
		EXPECT_EQ(back[i].get_type(), values[i].get_type()) << i;
	}
}
