#include "core/io/json.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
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
#include "core/object/class_db.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

String u8(const std::string &p_text) {
	return String::utf8(p_text.data(), (int64_t)p_text.size());
}

// p_depth arrays around p_inner.
std::string nested_arrays(int p_depth, const std::string &p_inner) {
	return std::string(p_depth, '[') + p_inner + std::string(p_depth, ']');
}

Variant nested_variant(int p_depth) {
	Array root;
	Array current = root;
	for (int i = 1; i < p_depth; i++) {
		Array next;
		current.push_back(next);
		current = next;
	}
	return root;
}

// Levels of arrays below p_value (an array counts itself).
int array_depth(const Variant &p_value) {
	int depth = 0;
	Variant v = p_value;
	while (v.get_type() == Variant::ARRAY) {
		depth++;
		const Array a = v;
		if (a.is_empty()) {
			break;
		}
		v = a[0];
	}
	return depth;
}

bool same_bits(double p_a, double p_b) {
	return memcmp(&p_a, &p_b, sizeof(double)) == 0;
}

// Runs python3 with a script and arguments (no shell); true on exit status 0.
bool run_python(const std::string &p_script, const std::vector<std::string> &p_args) {
	std::vector<std::string> argv_strings = { "python3", p_script };
	argv_strings.insert(argv_strings.end(), p_args.begin(), p_args.end());
	std::vector<char *> argv;
	for (std::string &s : argv_strings) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
		return false;
	}
	int status = 0;
	if (waitpid(pid, &status, 0) != pid) {
		return false;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One line per value, the same in the Python scripts below: containers give
// their size, then their members (dictionaries in key order), strings their
// code points in hexadecimal, floats "%.17g".
void digest(const Variant &p_value, std::ostringstream &r_out) {
	char buf[64];
	switch (p_value.get_type()) {
		case Variant::NIL:
			r_out << "n\n";
			break;
		case Variant::BOOL:
			r_out << (p_value.operator bool() ? "b 1\n" : "b 0\n");
			break;
		case Variant::INT:
			r_out << "i " << p_value.operator int64_t() << "\n";
			break;
		case Variant::FLOAT:
			snprintf(buf, sizeof(buf), "f %.17g\n", p_value.operator double());
			r_out << buf;
			break;
		case Variant::STRING: {
			const String s = p_value;
			r_out << "s";
			for (int i = 0; i < s.length(); i++) {
				snprintf(buf, sizeof(buf), " %x", (unsigned)s[i]);
				r_out << buf;
			}
			r_out << "\n";
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			r_out << "[ " << a.size() << "\n";
			for (const Variant &v : a) {
				digest(v, r_out);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			LocalVector<Variant> keys = d.get_key_list();
			std::vector<String> sorted;
			for (const Variant &k : keys) {
				sorted.push_back(k);
			}
			std::sort(sorted.begin(), sorted.end(), [](const String &p_a, const String &p_b) { return p_a < p_b; });
			r_out << "{ " << d.size() << "\n";
			for (const String &k : sorted) {
				digest(k, r_out);
				digest(d[k], r_out);
			}
		} break;
		default:
			r_out << "? " << to_std(p_value) << "\n";
			break;
	}
}

std::string digest(const Variant &p_value) {
	std::ostringstream out;
	digest(p_value, out);
	return out.str();
}

const char *const PY_DIGEST = R"PY(
import json, sys

def digest(v, out, int_as_float):
    if v is None:
        out.append("n")
    elif isinstance(v, bool):
        out.append("b 1" if v else "b 0")
    elif isinstance(v, int):
        out.append("f %.17g" % float(v) if int_as_float else "i %d" % v)
    elif isinstance(v, float):
        out.append("f %.17g" % v)
    elif isinstance(v, str):
        out.append("s" + "".join(" %x" % ord(c) for c in v))
    elif isinstance(v, list):
        out.append("[ %d" % len(v))
        for e in v:
            digest(e, out, int_as_float)
    elif isinstance(v, dict):
        out.append("{ %d" % len(v))
        for k in sorted(v):
            digest(k, out, int_as_float)
            digest(v[k], out, int_as_float)
)PY";

// Reads a JSON file strictly (raw control characters refused) and writes its digest.
const char *const PY_READ = R"PY(
def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    value = json.loads(raw.decode("utf-8"))
    out = []
    digest(value, out, False)
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")
main()
)PY";

// Writes a document of awkward strings and numbers in two encodings, and
// its digest with every number as a float (the engine reads numbers so).
const char *const PY_WRITE = R"PY(
import random, struct

def main():
    rnd = random.Random(20240607)
    strings = ["", "plain", "quote \" backslash \\ slash /", "\u00e9\u4e2d\U0001f600\U0010ffff",
               "".join(chr(c) for c in range(1, 32)) + "\x7f", "\ud7ff\ue000\uffff", "tab\tnew\nline"]
    for _ in range(50):
        strings.append("".join(chr(rnd.choice([rnd.randint(1, 0x7f), rnd.randint(0x80, 0xd7ff), rnd.randint(0xe000, 0x10ffff)])) for _ in range(rnd.randint(0, 12))))
    numbers = [0.0, 1.0, -1.5, 0.1, 1e300, -1e-300, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
               123456789012345678901234567890, -9223372036854775808, 9007199254740993, 1e22, 1e23]
    for _ in range(300):
        bits = rnd.getrandbits(64)
        x = struct.unpack("<d", struct.pack("<Q", bits))[0]
        if x == x and abs(x) != float("inf"):
            numbers.append(x)
    for _ in range(100):
        numbers.append(rnd.uniform(-1000, 1000))
        numbers.append(rnd.randint(-10**20, 10**20))
    doc = {"strings": strings, "numbers": numbers, "nested": [{"k\u00e9y": [None, True, False, {}]}, [[[]]]]}
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(json.dumps(doc, ensure_ascii=True, indent=1))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(json.dumps(doc, ensure_ascii=False, separators=(",", ":")))
    out = []
    digest(doc, out, True)
    with open(sys.argv[3], "w") as f:
        f.write("\n".join(out) + "\n")
main()
)PY";

// Reads the same numbers written with default and with full precision,
// writes the digest of the default-precision document, and fails unless each
// default-precision number keeps the sign and 15 significant digits.
const char *const PY_CHECK_PRECISION = R"PY(
import math

def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        compact = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        full = json.load(f)
    out = []
    digest(compact, out, False)
    with open(sys.argv[3], "w") as f:
        f.write("\n".join(out) + "\n")
    bad = [(a, b) for a, b in zip(compact, full)
           if math.copysign(1.0, a) != math.copysign(1.0, b) or abs(a - b) > 5e-15 * abs(b)]
    if len(compact) != len(full) or bad:
        sys.exit("%d numbers, %d lose digits: %r" % (len(full), len(bad), bad[:5]))
main()
)PY";

class JSONTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<JSON>();
	}
};

/* Reader */

TEST_F(JSONTest, ReadsLenientDocuments) {
	struct Case {
		const char *text;
		const char *digest;
	} cases[] = {
		{ "[1, 2,]", "[ 2\nf 1\nf 2\n" },
		{ "{\"a\": 1, \"b\": [true, false, null],}", "{ 2\ns 61\nf 1\ns 62\n[ 3\nb 1\nb 0\nn\n" },
		{ "1", "f 1\n" },
		{ "007", "f 7\n" },
		{ "1.", "f 1\n" },
		{ "-2.5e-3", "f -0.0025000000000000001\n" },
		{ "\"x\"\n\n  \r\n", "s 78\n" },
		// Every character up to code 32 is whitespace; DEL is not.
		{ "\x01[\x1f" "1\x7f]", nullptr },
		{ "\x01[\x1f" "1\x0b]", "[ 1\nf 1\n" },
		// Raw control characters and newlines stay inside strings.
		{ "\"a\tb\nc\x01\"", "s 61 9 62 a 63 1\n" },
		{ "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "s 22 5c 2f 8 c a d 9\n" },
		{ "\"\\u00e9\\u00E9\\ud83d\\ude00\\uDBFF\\uDFFF\"", "s e9 e9 1f600 10ffff\n" },
		// A repeated key keeps its first position and its last value.
		{ "{\"a\": 1, \"b\": 2, \"a\": 3}", "{ 2\ns 61\nf 3\ns 62\nf 2\n" },
	};
	for (const Case &c : cases) {
		Ref<JSON> json;
		json.instantiate();
		const Error err = json->parse(u8(c.text));
		if (c.digest == nullptr) {
			EXPECT_EQ(err, ERR_PARSE_ERROR) << c.text;
			continue;
		}
		ASSERT_EQ(err, OK) << c.text << ": " << to_std(json->get_error_message());
		EXPECT_EQ(digest(json->get_data()), c.digest) << c.text;
	}

	// Key order of the repeated-key case.
	const Dictionary d = JSON::parse_string("{\"a\": 1, \"b\": 2, \"a\": 3}");
	EXPECT_EQ(d.get_key_list()[0], Variant("a"));

	// Negative zero keeps its sign; integers read as floats.
	const Variant zero = JSON::parse_string("-0");
	EXPECT_EQ(zero.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::signbit(zero.operator double()));
}

TEST_F(JSONTest, ReportsErrorsWithLine) {
	struct Case {
		std::string text;
		Error err;
		const char *message;
		int line;
	} cases[] = {
		{ "", ERR_PARSE_ERROR, "Unknown error getting token", 0 },
		{ "   ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 0 },
		{ "[,]", ERR_PARSE_ERROR, "Expected value, got '',''", 0 },
		{ "}", ERR_PARSE_ERROR, "Expected value, got ''}''", 0 },
		{ "{,}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ ".5", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "+1", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "[\"\xc3\xa9\", \xc3\xa9]", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "-", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[-]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ "nulls_", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'nulls'", 0 },
		{ "\"a\" \"b\"", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "{\n\"a\": tru\n}", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'tru'", 1 },
		{ "\"a\nb\nc\" x", ERR_PARSE_ERROR, "Expected 'EOF'", 2 },
		{ "\"abc", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\u12G4\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\v\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\'\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\ud800\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud800\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud800\\ud800\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\udc00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		// A lead surrogate needs a \u escape at once: anything else, the end included, leaves it unpaired.
		{ "\"\\ud800", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud800\\", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud800\\x\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud800\\u00\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\U0001F600\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\": 1 \"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0 },
		{ "[1", ERR_PARSE_ERROR, "Expected ']'", 0 },
		{ "{\"a\": 1", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "{\"a\": 1,", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ nested_arrays(1025, "1"), ERR_OUT_OF_MEMORY, "JSON structure is too deep", 0 },
	};
	for (const Case &c : cases) {
		Ref<JSON> json;
		json.instantiate();
		EXPECT_EQ(json->parse(u8(c.text)), c.err) << c.text;
		EXPECT_EQ(to_std(json->get_error_message()), c.message) << c.text;
		EXPECT_EQ(json->get_error_line(), c.line) << c.text;
	}

	// At the nesting limit a value still reads, and so do empty arrays one
	// level deeper.
	EXPECT_EQ(array_depth(JSON::parse_string(u8(nested_arrays(1024, "1")))), 1024);
	EXPECT_EQ(array_depth(JSON::parse_string(u8(nested_arrays(1025, "")))), 1025);

	// An escaped zero becomes U+FFFD, with a report from the string layer.
	ErrorCapture capture;
	EXPECT_EQ(digest(JSON::parse_string("\"a\\u0000\"")), "s 61 fffd\n");
	EXPECT_EQ(capture.printed_errors.size(), 1u);
}

TEST_F(JSONTest, ParseKeepsStateAsDocumented) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	EXPECT_EQ(json->get_error_line(), 0);

	ASSERT_EQ(json->parse("[1]"), OK);
	EXPECT_EQ(json->get_parsed_text(), "");

	// A failure keeps the data, stores the text when asked, and sets the error.
	EXPECT_EQ(json->parse("{\n\n[", true), ERR_PARSE_ERROR);
	EXPECT_EQ(digest(json->get_data()), "[ 1\nf 1\n");
	EXPECT_EQ(json->get_parsed_text(), "{\n\n[");
	EXPECT_EQ(json->get_error_line(), 2);
	EXPECT_EQ(json->get_error_message(), "Expected key");

	// Extra text after a whole value drops the value.
	EXPECT_EQ(json->parse("\"a\" \"b\""), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	EXPECT_EQ(json->get_parsed_text(), "{\n\n[");

	// Success resets the line, not the message.
	EXPECT_EQ(json->parse("true"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(json->get_error_message(), "Expected 'EOF'");
	EXPECT_EQ(json->get_data(), Variant(true));

	EXPECT_EQ(json->parse("2", true), OK);
	EXPECT_EQ(json->get_parsed_text(), "2");
	json->set_data(3);
	EXPECT_EQ(json->get_parsed_text(), "");
	EXPECT_EQ(json->get_data(), Variant(3));

	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string("[1,\n?]").get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "parse_string");
	EXPECT_EQ(capture.errors[0].error, "Condition \"error != Error::OK\" is true. Returning: Variant()");
	EXPECT_EQ(capture.errors[0].message, "Parse JSON failed. Error at line 1: Unexpected character");
}

/* Writer */

TEST_F(JSONTest, WritesScalars) {
	struct Case {
		Variant value;
		const char *compact;
		const char *full;
	} cases[] = {
		{ Variant(), "null", "null" },
		{ true, "true", "true" },
		{ 1, "1", "1" },
		{ (int64_t)INT64_MIN, "-9223372036854775808", "-9223372036854775808" },
		{ 1.0, "1.0", "1.0" },
		{ 0.1, "0.1", "0.1" },
		{ 0.0, "0.0", "0.0" },
		// The reader keeps the sign of zero, and so does the writer.
		{ -0.0, "-0.0", "-0.0" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 0.1 + 0.2, "0.3", "0.30000000000000004" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		// 15 significant digits at every magnitude: fixed point while the
		// 15th digit is within 32 decimals, exponent form below.
		{ 1.2345678901234566e-18, "0.00000000000000000123456789012346", "1.2345678901234566e-18" },
		{ 1.2345678901234568e-19, "1.23456789012346e-19", "1.2345678901234568e-19" },
		{ 1e-40, "1e-40", "1e-40" },
		{ -1e-78, "-1e-78", "-1e-78" },
		{ -2.5e-300, "-2.5e-300", "-2.5e-300" },
		{ 5e-324, "4.94065645841247e-324", "5e-324" },
		{ 123456.789, "123456.789", "123456.789" },
		{ INFINITY, "1e99999", "1e99999" },
		{ -INFINITY, "-1e99999", "-1e99999" },
		{ "a\"b\\c/d", "\"a\\\"b\\\\c/d\"", "\"a\\\"b\\\\c/d\"" },
		{ u8("\b\f\n\r\t\x01\x0b\x1f\x7f\xc3\xa9\xf0\x9f\x98\x80"), "\"\\b\\f\\n\\r\\t\\u0001\\u000b\\u001f\x7f\xc3\xa9\xf0\x9f\x98\x80\"", nullptr },
		{ StringName("sn"), "\"sn\"", "\"sn\"" },
		{ Vector2(1, 2), nullptr, nullptr },
		{ PackedByteArray({ 1, 2 }), nullptr, nullptr },
		{ PackedInt32Array({ 1, 2 }), "[1,2]", "[1,2]" },
		{ PackedFloat64Array({ 0.5 }), "[0.5]", "[0.5]" },
		{ PackedStringArray({ "x" }), "[\"x\"]", "[\"x\"]" },
	};
	for (const Case &c : cases) {
		// Other types write their text form as a string.
		const std::string text_form = "\"" + to_std(String(c.value)) + "\"";
		const std::string compact = c.compact ? c.compact : text_form;
		const std::string full = c.full ? c.full : compact;
		EXPECT_EQ(to_std(JSON::stringify(c.value)), compact) << compact;
		EXPECT_EQ(to_std(JSON::stringify(c.value, "", true, true)), full) << full;
	}

	// Infinity reads back, with the number reader's warning.
	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string("1e99999").operator double(), INFINITY);
}

TEST_F(JSONTest, NaNIsWrittenAsNullWithOneWarning) {
	ErrorCapture capture;
	EXPECT_EQ(JSON::stringify(NAN), "null");
	EXPECT_EQ(JSON::stringify(Array({ NAN, NAN })), "[null,null]");
	// Printed once in the life of the process.
	EXPECT_LE(capture.errors.size(), 1u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.type, ERROR_TYPE_WARNING);
		EXPECT_EQ(e.function, "_stringify");
	}
	capture.clear();
	EXPECT_EQ(JSON::stringify(NAN), "null");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(JSONTest, WritesContainers) {
	Dictionary d;
	d["b"] = 1;
	d[10] = Array({ 1, "x" });
	d[2] = Dictionary();
	d[StringName("a")] = Array();
	d[0.5] = false;

	// Sorted: ints first in numeric order, then floats, then texts by code point.
	EXPECT_EQ(to_std(JSON::stringify(d)), "{\"2\":{},\"10\":[1,\"x\"],\"0.5\":false,\"a\":[],\"b\":1}");
	EXPECT_EQ(to_std(JSON::stringify(d, "", false)), "{\"b\":1,\"10\":[1,\"x\"],\"2\":{},\"a\":[],\"0.5\":false}");
	EXPECT_EQ(to_std(JSON::stringify(d, "\t", false)),
			"{\n"
			"\t\"b\": 1,\n"
			"\t\"10\": [\n"
			"\t\t1,\n"
			"\t\t\"x\"\n"
			"\t],\n"
			"\t\"2\": {\n"
			"\n"
			"\t},\n"
			"\t\"a\": [],\n"
			"\t\"0.5\": false\n"
			"}");
	EXPECT_EQ(to_std(JSON::stringify(Dictionary(), "\t")), "{\n\n}");
	EXPECT_EQ(to_std(JSON::stringify(Array(), "  ")), "[]");

	// A shared container written twice side by side is no cycle.
	ErrorCapture capture;
	Array shared = { 1 };
	EXPECT_EQ(to_std(JSON::stringify(Array({ shared, shared }))), "[[1],[1]]");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(JSONTest, WriterReportsCyclesDepthAndKeyCollisions) {
	ErrorCapture capture;

	Array a = { 1 };
	a.push_back(a);
	EXPECT_EQ(to_std(JSON::stringify(a)), "[1,\"[...]\"]");
	Dictionary d;
	d["self"] = d;
	EXPECT_EQ(to_std(JSON::stringify(d)), "{\"self\":\"{...}\"}");
	ASSERT_EQ(capture.errors.size(), 2u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.function, "_stringify");
		EXPECT_EQ(e.error, "Method/function failed.");
		EXPECT_EQ(e.message, "Converting circular structure to JSON.");
	}
	a.clear();
	d.clear();

	// Past the nesting limit the value is written as three dots.
	capture.clear();
	const String deep = JSON::stringify(nested_variant(1026));
	EXPECT_EQ(to_std(deep), nested_arrays(1025, "..."));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "JSON structure is too deep. Bailing.");
	capture.clear();
	EXPECT_EQ(array_depth(JSON::parse_string(JSON::stringify(nested_variant(1025)))), 1025);
	EXPECT_TRUE(capture.errors.empty());

	// Keys that write the same text: both members are written, and the loss
	// on reading is reported.
	Dictionary colliding;
	colliding[1] = "int";
	colliding["1"] = "text";
	EXPECT_EQ(to_std(JSON::stringify(colliding)), "{\"1\":\"int\",\"1\":\"text\"}");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_stringify");
	EXPECT_NE(capture.errors[0].error.find("\"1\""), std::string::npos);
}

TEST_F(JSONTest, FullPrecisionRoundTripsEveryDouble) {
	std::mt19937_64 rng(42);
	PackedFloat64Array values = { 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 9007199254740993.0, 0.1, -1e-300 };
	while (values.size() < 3000) {
		const uint64_t bits = rng();
		double x;
		memcpy(&x, &bits, sizeof(x));
		if (std::isfinite(x) && x != 0.0) {
			values.push_back(x);
		}
	}
	const Array back = JSON::parse_string(JSON::stringify(values, "", true, true));
	ASSERT_EQ(back.size(), values.size());
	for (int i = 0; i < values.size(); i++) {
		ASSERT_TRUE(same_bits(back[i], values[i])) << values[i] << " " << to_std(JSON::stringify(values[i], "", true, true));
	}
}

/* Against Python's json module */

TEST_F(JSONTest, PythonReadsWhatTheWriterWrites) {
	TempDir dir("orvex-json");
	write_file(dir.file("read.py"), std::string(PY_DIGEST) + PY_READ);

	Array strings;
	String controls;
	for (char32_t c = 1; c < 32; c++) {
		controls += c;
	}
	strings.push_back(controls);
	strings.push_back(u8("quote \" backslash \\ slash / del \x7f"));
	strings.push_back(u8("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\xef\xbf\xbf"));
	strings.push_back("");
	Array numbers = { 0.5, -1.0, 1e300, -1e-300, 5e-324, 1.7976931348623157e308, 0.1 + 0.2, 1.0 / 3.0, INFINITY, -INFINITY,
		(int64_t)INT64_MAX, (int64_t)INT64_MIN, 0, 9007199254740993LL, true, false, Variant() };
	std::mt19937_64 rng(7);
	for (int i = 0; i < 200; i++) {
		const uint64_t bits = rng();
		double x;
		memcpy(&x, &bits, sizeof(x));
		if (std::isfinite(x) && x != 0.0) {
			numbers.push_back(x);
		}
	}
	Dictionary doc;
	doc["strings"] = strings;
	doc["numbers"] = numbers;
	Dictionary keys;
	keys[u8("k\xc3\xa9y\n\x01")] = Array({ Dictionary(), Array() });
	keys[u8("\xf0\x9f\x98\x80")] = 1;
	doc["keys"] = keys;

	for (const char *indent : { "", "\t" }) {
		const String text = JSON::stringify(doc, indent, true, true);
		const CharString utf = text.utf8();
		write_file(dir.file("doc.json"), std::string(utf.get_data(), utf.length()));
		ASSERT_TRUE(run_python(dir.file("read.py"), { dir.file("doc.json"), dir.file("digest.txt") })) << to_std(text).substr(0, 200);
		EXPECT_EQ(read_file(dir.file("digest.txt")), digest(doc)) << "indent '" << indent << "'";
	}
}

TEST_F(JSONTest, DefaultPrecisionKeepsFifteenDigitsAtEveryMagnitude) {
	TempDir dir("orvex-json");
	write_file(dir.file("check.py"), std::string(PY_DIGEST) + PY_CHECK_PRECISION);

	Array numbers = { -0.0, 0.0, 5e-324, -4.9406564584124654e-324, 2.2250738585072014e-308, 1.7976931348623157e308 };
	for (int e = -323; e <= 308; e++) {
		numbers.push_back(std::pow(10.0, e));
		numbers.push_back(-1.2345678901234567 * std::pow(10.0, e));
	}
	std::mt19937_64 rng(11);
	while (numbers.size() < 3000) {
		const uint64_t bits = rng();
		double x;
		memcpy(&x, &bits, sizeof(x));
		if (std::isfinite(x)) {
			numbers.push_back(x);
		}
	}
	const String compact = JSON::stringify(numbers);
	write_file(dir.file("compact.json"), to_std(compact));
	write_file(dir.file("full.json"), to_std(JSON::stringify(numbers, "", true, true)));
	ASSERT_TRUE(run_python(dir.file("check.py"), { dir.file("compact.json"), dir.file("full.json"), dir.file("digest.txt") }));
	// The engine reads the text to the same values as Python.
	EXPECT_EQ(digest(JSON::parse_string(compact)), read_file(dir.file("digest.txt")));
}

TEST_F(JSONTest, ReaderReadsWhatPythonWrites) {
	TempDir dir("orvex-json");
	write_file(dir.file("write.py"), std::string(PY_DIGEST) + PY_WRITE);
	ASSERT_TRUE(run_python(dir.file("write.py"), { dir.file("ascii.json"), dir.file("utf8.json"), dir.file("digest.txt") }));
	const std::string expected = read_file(dir.file("digest.txt"));
	for (const char *name : { "ascii.json", "utf8.json" }) {
		Ref<JSON> json;
		json.instantiate();
		ASSERT_EQ(json->parse(u8(read_file(dir.file(name)))), OK) << name << ": " << to_std(json->get_error_message()) << " line " << json->get_error_line();
		EXPECT_EQ(digest(json->get_data()), expected) << name;
	}
}

/* Resource format */

class JSONFiles : public JSONTest {
protected:
	UnixFileAccessScope unix_files;
	TempDir dir{ "orvex-json" };
	Ref<ResourceFormatLoaderJSON> loader;
	Ref<ResourceFormatSaverJSON> saver;

	void SetUp() override {
		JSONTest::SetUp();
		loader.instantiate();
		saver.instantiate();
	}
	String path(const char *p_name) { return u8(dir.file(p_name)); }
};

TEST_F(JSONFiles, LoaderQueries) {
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "json");
	EXPECT_TRUE(loader->handles_type("JSON"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(loader->get_resource_type("res://data.JSON"), "JSON");
	EXPECT_EQ(loader->get_resource_type("res://data.txt"), "");
	EXPECT_EQ(loader->get_resource_uid("res://data.json"), -1);
	EXPECT_TRUE(loader->has_custom_uid_support());

	Ref<JSON> json;
	json.instantiate();
	Ref<Resource> other;
	other.instantiate();
	EXPECT_TRUE(saver->recognize(json));
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
	List<String> save_extensions;
	saver->get_recognized_extensions(other, &save_extensions);
	EXPECT_EQ(save_extensions.size(), 0);
	saver->get_recognized_extensions(json, &save_extensions);
	ASSERT_EQ(save_extensions.size(), 1);
	EXPECT_EQ(save_extensions.front()->get(), "json");
}

TEST_F(JSONFiles, LoadsFilesAndReportsParseErrors) {
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(loader->load(path("missing.json"), "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.errors.empty());

	struct Case {
		const char *content;
		const char *report;
	} cases[] = {
		{ "", "on line 0: Unknown error getting token" },
		{ "tru\n", "on line 0: Expected 'true', 'false', or 'null', got 'tru'" },
		{ "{\n\"a\": [1, 2", "on line 1: Expected ']'" },
	};
	for (const Case &c : cases) {
		write_file(dir.file("bad.json"), c.content);
		capture.clear();
		EXPECT_TRUE(loader->load(path("bad.json"), "", &err).is_null());
		EXPECT_EQ(err, ERR_PARSE_ERROR);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "load");
		EXPECT_EQ(capture.errors[0].error, "Error parsing JSON file at '" + dir.file("bad.json") + "', " + c.report);
	}

	// A byte-order mark is skipped.
	write_file(dir.file("good.json"), "\xef\xbb\xbf{\"caf\xc3\xa9\": [1, {\"x\": null}]}");
	capture.clear();
	Ref<JSON> json = loader->load(path("good.json"), "", &err);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(json->get_parsed_text(), "");
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(to_std(JSON::stringify(json->get_data())), "{\"caf\xc3\xa9\":[1.0,{\"x\":null}]}");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(JSONFiles, SavesTextOrCanonicalForm) {
	Ref<JSON> json;
	json.instantiate();
	Dictionary d;
	d["zeta"] = Array({ 1.0, 0.1, 3 });
	d["alpha"] = 1.0 / 3.0;
	json->set_data(d);
	ASSERT_EQ(saver->save(json, path("a.json")), OK);
	// Insertion order, one member per line, shortest exact floats, no final newline.
	EXPECT_EQ(read_file(dir.file("a.json")),
			"{\n"
			"\t\"zeta\": [\n"
			"\t\t1.0,\n"
			"\t\t0.1,\n"
			"\t\t3\n"
			"\t],\n"
			"\t\"alpha\": 0.3333333333333333\n"
			"}");

	// Loading and saving again gives the same bytes.
	Ref<JSON> loaded = loader->load(path("a.json"));
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_EQ(saver->save(loaded, path("b.json")), OK);
	EXPECT_EQ(read_file(dir.file("b.json")), "{\n\t\"zeta\": [\n\t\t1.0,\n\t\t0.1,\n\t\t3.0\n\t],\n\t\"alpha\": 0.3333333333333333\n}");

	// Kept text is written back as it was, until the data is replaced.
	const char *text = "{ \"b\" : 1,\n  \"a\": [2,],\n \"\xc3\xa9\": 1e2 }";
	ASSERT_EQ(json->parse(u8(text), true), OK);
	ASSERT_EQ(saver->save(json, path("c.json")), OK);
	EXPECT_EQ(read_file(dir.file("c.json")), text);
	json->set_data(Array({ 1 }));
	ASSERT_EQ(saver->save(json, path("c.json")), OK);
	EXPECT_EQ(read_file(dir.file("c.json")), "[\n\t1\n]");
}

TEST_F(JSONFiles, SaveFailures) {
	ErrorCapture capture;
	Ref<Resource> other;
	other.instantiate();
	EXPECT_EQ(saver->save(other, path("x.json")), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "save");
	EXPECT_EQ(capture.errors[0].error, "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");

	capture.clear();
	Ref<JSON> json;
	json.instantiate();
	const Error err = saver->save(json, path("no/such/folder/x.json"));
	EXPECT_NE(err, OK);
	bool reported = false;
	for (const CapturedError &e : capture.errors) {
		if (e.error == "Condition \"err\" is true. Returning: err") {
			reported = true;
			EXPECT_EQ(e.message, "Cannot save json '" + dir.file("no/such/folder/x.json") + "'.");
		}
	}
	EXPECT_TRUE(reported);

	// The text fits the file's buffer: the full disk shows only when the file is closed.
	json->parse("{\"a\": 1, \"b\": \"more than sixteen bytes\"}");
	ScopedFileSizeLimit limit(16);
	EXPECT_EQ(saver->save(json, path("full.json")), ERR_CANT_CREATE);
}

/* Native values */

// An object with two stored properties and one that is not stored.
class JSONProbe : public RefCounted {
	OVCLASS(JSONProbe, RefCounted);

public:
	Variant count;
	Variant label;
	Variant shown;

protected:
	static void _bind_methods() {}
	bool _set(const StringName &p_name, const Variant &p_value) {
		Variant *slot = _slot(p_name);
		if (slot) {
			*slot = p_value;
		}
		return slot != nullptr;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		Variant *slot = const_cast<JSONProbe *>(this)->_slot(p_name);
		if (slot) {
			r_ret = *slot;
		}
		return slot != nullptr;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "count"));
		p_list->push_back(PropertyInfo(Variant::STRING, "label"));
		p_list->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	}
	Variant *_slot(const StringName &p_name) {
		const String name = p_name;
		return name == "count" ? &count : name == "label" ? &label : name == "shown" ? &shown : nullptr;
	}
};

class JSONNative : public JSONTest {
protected:
	void SetUp() override {
		JSONTest::SetUp();
		ClassDB::register_class<JSONProbe>();
	}

	// Through the text form, as a file or a peer would carry it.
	static Variant through_text(const Variant &p_value) {
		return JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(p_value))));
	}
};

TEST_F(JSONNative, EncodesEveryTypeAndBack) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(4);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING_NAME, StringName(), Variant(), Variant::VECTOR2I, StringName(), Variant());
	typed_dict[StringName("at")] = Vector2i(1, -2);
	Dictionary mixed_keys;
	mixed_keys[StringName("name")] = 1;
	mixed_keys[7] = "seven";
	mixed_keys[Vector2(1, 2)] = Array({ Variant(), true, 2.5 });

	const Variant values[] = {
		Variant(), true, 5, (int64_t)INT64_MIN, 1.5, -0.25, INFINITY, -INFINITY, "abc", u8("\xc3\xa9\n"), StringName("sn"), NodePath("a/b:c"),
		Vector2(1.5, -2), Vector2i(1, 2), Rect2(1, 2, 3, 4), Rect2i(-1, -2, 3, 4), Vector3(1, 2, 3), Vector3i(1, 2, 3),
		Transform2D(1, 2, 3, 4, 5, 6), Vector4(1, 2, 3, 4), Vector4i(1, 2, 3, 4), Plane(1, 0, 0, 2.5), Quaternion(0.5, 0.5, 0.5, 0.5),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
		Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)), Color(0.25, 0.5, 0.75, 1),
		PackedByteArray({ 0, 255 }), PackedInt32Array({ -1, 2 }), PackedInt64Array({ (int64_t)1 << 40 }), PackedFloat32Array({ 0.5 }),
		PackedFloat64Array({ 0.125 }), PackedStringArray({ "a", "" }), PackedVector2Array({ Vector2(1, 2) }),
		PackedVector3Array({ Vector3(1, 2, 3) }), PackedColorArray({ Color(1, 0, 0, 0.5) }), PackedVector4Array({ Vector4(1, 2, 3, 4) }),
		Array({ 1, "x", Array({ 2 }) }), typed_ints, typed_dict, mixed_keys,
	};
	for (const Variant &value : values) {
		const Variant encoded = JSON::from_native(value);
		const String text = JSON::stringify(encoded);
		const Variant direct = JSON::to_native(encoded);
		const Variant carried = through_text(value);
		for (const Variant &back : { direct, carried }) {
			EXPECT_EQ(back.get_type(), value.get_type()) << to_std(text);
			EXPECT_TRUE(back.hash_compare(value)) << to_std(text) << " -> " << to_std(String(back));
		}
	}

	// Typing and key types survive.
	const Array ints_back = through_text(typed_ints);
	EXPECT_EQ(ints_back.get_typed_builtin(), (uint32_t)Variant::INT);
	const Dictionary dict_back = through_text(typed_dict);
	EXPECT_EQ(dict_back.get_typed_key_builtin(), (uint32_t)Variant::STRING_NAME);
	EXPECT_EQ(dict_back.get_typed_value_builtin(), (uint32_t)Variant::VECTOR2I);
	const Dictionary mixed_back = through_text(mixed_keys);
	const LocalVector<Variant> keys = mixed_back.get_key_list();
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(keys[1].get_type(), Variant::INT);
	EXPECT_EQ(keys[2].get_type(), Variant::VECTOR2);
}

TEST_F(JSONNative, EncodingTextsAndLosses) {
	struct Case {
		Variant value;
		const char *json;
	} cases[] = {
		{ 5, "\"i:5\"" },
		{ 1.0, "\"f:1.0\"" },
		{ "abc", "\"s:abc\"" },
		{ StringName("n"), "\"sn:n\"" },
		{ NodePath("/root"), "\"np:/root\"" },
		{ Vector2i(1, 2), "{\"type\":\"Vector2i\",\"args\":[1,2]}" },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "{\"type\":\"Basis\",\"args\":[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,9.0]}" },
		{ PackedByteArray({ 7 }), "{\"type\":\"PackedByteArray\",\"args\":[7]}" },
		{ PackedVector2Array({ Vector2(1, 2) }), "{\"type\":\"PackedVector2Array\",\"args\":[1.0,2.0]}" },
		{ Array({ 1, 2 }), "[\"i:1\",\"i:2\"]" },
		{ ::RID(), "{\"type\":\"RID\"}" },
		{ Callable(), "{\"type\":\"Callable\"}" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(c.value), "", false)), c.json);
	}
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	typed_dict[1] = 2;
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(typed_dict), "", false)), "{\"type\":\"Dictionary\",\"key_type\":\"int\",\"args\":[\"i:1\",\"i:2\"]}");

	// After the text form, numbers are floats; the math types convert them back.
	const Dictionary carried = JSON::parse_string(JSON::stringify(JSON::from_native(Vector2i(3, 4))));
	EXPECT_EQ(Array(carried["args"])[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(JSON::to_native(carried), Variant(Vector2i(3, 4)));

	// Floats keep at most 14 decimals; 64-bit ints above 2^53 survive only
	// without the text form.
	EXPECT_EQ(JSON::to_native(JSON::from_native(0.1 + 0.2)).operator double(), 0.3);
	const PackedInt64Array big = { ((int64_t)1 << 53) + 1 };
	EXPECT_EQ(JSON::to_native(JSON::from_native(big)), Variant(big));
	EXPECT_NE(JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(big)))), Variant(big));

	// Values that only encode their type.
	EXPECT_EQ(JSON::to_native(JSON::from_native(::RID::from_uint64(5))), Variant(::RID()));
	EXPECT_TRUE(std::isnan(JSON::to_native("f:nan").operator double()));
}

TEST_F(JSONNative, DecodingErrors) {
	struct Case {
		const char *json;
		const char *error;
		const char *message;
	} cases[] = {
		{ "\"x:1\"", "Method/function failed. Returning: Variant()", "Invalid string, the type prefix is not recognized." },
		{ "{\"args\":[]}", "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"bool\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ "{\"type\":\"int\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ "{\"type\":\"Vector3\"}", "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Vector3\",\"args\":[1,2]}", "Condition \"args.size() != (3)\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"PackedColorArray\",\"args\":[1,2]}", "Condition \"args.size() % (4) != 0\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Dictionary\",\"args\":[\"i:1\"]}", "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Array\",\"elem_type\":\"Nope\",\"args\":[]}", "Method/function failed. Returning: false", "Invalid type \"Nope\"." },
		{ "{\"type\":\"Array\",\"elem_type\":\"JSONProbe\",\"args\":[]}", "Condition \"!p_allow_objects\" is true. Returning: false", "" },
		{ "{\"type\":\"Nope\"}", "Method/function failed. Returning: Variant()", "Invalid type \"Nope\"." },
		{ "{\"type\":\"JSONProbe\",\"props\":[]}", "Condition \"!p_allow_objects\" is true. Returning: Variant()", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(JSON::parse_string(c.json)).get_type(), Variant::NIL) << c.json;
		ASSERT_EQ(capture.errors.size(), 1u) << c.json;
		EXPECT_EQ(capture.errors[0].error, c.error) << c.json;
		EXPECT_EQ(capture.errors[0].message, c.message) << c.json;
	}

	// Bare numbers, as the parser gives them, are refused.
	ErrorCapture capture;
	EXPECT_EQ(JSON::to_native(1.0).get_type(), Variant::NIL);
	EXPECT_EQ(capture.errors.back().message, "Variant type \"float\" is not JSON-compliant.");
	EXPECT_EQ(capture.errors.back().function, "_to_native");

	// A failing element becomes nil; its siblings are still converted.
	capture.clear();
	EXPECT_EQ(JSON::to_native(JSON::parse_string("[\"i:1\",\"?\",\"s:a\"]")), Variant(Array({ 1, Variant(), "a" })));
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(JSONNative, ObjectsOnlyWhenAsked) {
	ErrorCapture capture;
	Ref<JSONProbe> probe;
	probe.instantiate();
	probe->count = 3;
	probe->label = "x";
	probe->shown = 9;

	const Variant probe_value(probe.ptr());
	EXPECT_EQ(JSON::from_native(probe_value).get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_from_native");
	EXPECT_EQ(capture.errors[0].error, "Condition \"!p_full_objects\" is true. Returning: Variant()");

	capture.clear();
	const Dictionary encoded = JSON::from_native(probe_value, true);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(encoded["type"], Variant("JSONProbe"));
	const Array props = encoded["props"];
	// Names and values alternate; the unstored property is left out.
	std::vector<std::string> names;
	for (int i = 0; i < props.size(); i += 2) {
		names.push_back(to_std(props[i]));
	}
	EXPECT_NE(std::find(names.begin(), names.end(), "count"), names.end());
	EXPECT_NE(std::find(names.begin(), names.end(), "label"), names.end());
	EXPECT_EQ(std::find(names.begin(), names.end(), "shown"), names.end());

	const Variant text_form = JSON::parse_string(JSON::stringify(encoded));
	EXPECT_EQ(JSON::to_native(text_form).get_type(), Variant::NIL);
	capture.clear();
	const Variant rebuilt_value = JSON::to_native(text_form, true);
	const Ref<JSONProbe> rebuilt = Object::cast_to<JSONProbe>(rebuilt_value.get_validated_object());
	ASSERT_TRUE(rebuilt.is_valid());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_NE(rebuilt.ptr(), probe.ptr());
	EXPECT_EQ(rebuilt->count, Variant(3));
	EXPECT_EQ(rebuilt->label, Variant("x"));
	EXPECT_EQ(rebuilt->shown, Variant());

	// Without a script loader no script path is accepted, and the object is dropped.
	capture.clear();
	Dictionary scripted = encoded.duplicate(true);
	Array scripted_props = scripted["props"];
	scripted_props.push_back("script");
	scripted_props.push_back("s:res://missing.gd");
	EXPECT_EQ(JSON::to_native(scripted, true).get_type(), Variant::NIL);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().message, "Invalid script path \"res://missing.gd\".");

	// A freed object encodes as nil without a report.
	capture.clear();
	Object *freed = memnew(Object);
	const Variant stale = freed;
	memdelete(freed);
	EXPECT_EQ(JSON::from_native(stale, true).get_type(), Variant::NIL);
	EXPECT_TRUE(capture.errors.empty());

	// A typed array of objects needs full objects.
	Array objects;
	objects.set_typed(Variant::OBJECT, "JSONProbe", Variant());
	EXPECT_EQ(JSON::from_native(objects).get_type(), Variant::NIL);
	EXPECT_EQ(capture.errors.back().error, "Condition \"!p_full_objects\" is true. Returning: false");
	const Array objects_back = JSON::to_native(JSON::from_native(objects, true), true);
	EXPECT_EQ(objects_back.get_typed_class_name(), StringName("JSONProbe"));
}

TEST_F(JSONNative, NestingLimit) {
	ErrorCapture capture;
	// Arrays at depths 0 to 1024 keep their elements; the one below them is empty.
	const Variant encoded = JSON::from_native(nested_variant(1100));
	EXPECT_EQ(array_depth(encoded), 1026);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ret");
	EXPECT_EQ(capture.errors[0].message, "Variant is too deep. Bailing.");

	capture.clear();
	EXPECT_EQ(array_depth(JSON::to_native(nested_variant(1100))), 1026);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: Array()");
}

// Every recursive walk fits in a worker thread's 1 MiB stack at the limit.
// The sanitizers make frames several times larger, so their builds check
// against a larger stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t JSON_WORKER_STACK_SIZE = 4 << 20;
#else
constexpr size_t JSON_WORKER_STACK_SIZE = 1 << 20;
#endif

TEST_F(JSONNative, DeepestDocumentsFitWorkerStacks) {
	struct Work {
		bool ok = false;
		static void *run(void *p_self) {
			Work *self = (Work *)p_self;
			const String text = u8(nested_arrays(1024, "\"i:1\""));
			const Variant parsed = JSON::parse_string(text);
			const String written = JSON::stringify(parsed, "\t", true, true);
			const Variant native = JSON::to_native(parsed);
			const Variant encoded = JSON::from_native(native);
			self->ok = array_depth(parsed) == 1024 && JSON::stringify(encoded) == JSON::stringify(JSON::parse_string(written)) && JSON::stringify(encoded) == text.replace(" ", "");
			return nullptr;
		}
	} work;
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, JSON_WORKER_STACK_SIZE);
	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attr, &Work::run, &work), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
	EXPECT_TRUE(work.ok);
}

/* Bindings */

TEST_F(JSONTest, ScriptBindings) {
	Dictionary d;
	d["b"] = 1;
	d["a"] = Array({ 0.5 });
	EXPECT_EQ(call_bound("JSON", nullptr, "stringify", { d }), Variant("{\"a\":[0.5],\"b\":1}"));
	EXPECT_EQ(call_bound("JSON", nullptr, "stringify", { d, "", false }), Variant("{\"b\":1,\"a\":[0.5]}"));
	EXPECT_EQ(call_bound("JSON", nullptr, "stringify", { 0.1 + 0.2, "", true, true }), Variant("0.30000000000000004"));
	EXPECT_EQ(call_bound("JSON", nullptr, "parse_string", { "[1]" }), Variant(Array({ 1.0 })));
	EXPECT_EQ(call_bound("JSON", nullptr, "from_native", { 5 }), Variant("i:5"));
	EXPECT_EQ(call_bound("JSON", nullptr, "to_native", { "i:5" }), Variant(5));

	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(call_bound("JSON", json.ptr(), "parse", { "{\"k\": 1}", true }), Variant(OK));
	EXPECT_EQ(call_bound("JSON", json.ptr(), "get_parsed_text"), Variant("{\"k\": 1}"));
	EXPECT_EQ(call_bound("JSON", json.ptr(), "parse", { "[" }), Variant(ERR_PARSE_ERROR));
	EXPECT_EQ(call_bound("JSON", json.ptr(), "get_error_message"), Variant("Expected ']'"));
	EXPECT_EQ(call_bound("JSON", json.ptr(), "get_error_line"), Variant(0));

	// The data property takes any value.
	json->set("data", Vector2(1, 2));
	EXPECT_EQ(json->get("data"), Variant(Vector2(1, 2)));
	EXPECT_EQ(call_bound("JSON", json.ptr(), "get_data"), Variant(Vector2(1, 2)));
	List<PropertyInfo> props;
	json->get_property_list(&props);
	bool found = false;
	for (const PropertyInfo &pi : props) {
		if (pi.name == "data") {
			found = true;
			EXPECT_EQ(pi.type, Variant::NIL);
			EXPECT_EQ(pi.usage, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
		}
	}
	EXPECT_TRUE(found);

	// A value's JSON text is the sorted compact form.
	EXPECT_EQ(Variant(d).to_json_string(), JSON::stringify(d));
}

} // namespace
