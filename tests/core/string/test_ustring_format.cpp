#include "core/string/ustring.h"

#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

#include "core/object/test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

struct SprintfCase {
	const char *format;
	Array values;
	const char *expected;
	bool error = false;
};

TEST(StringSprintf, Conversions) {
	const SprintfCase cases[] = {
		{ "%d", { 5 }, "5" },
		{ "%5d", { 5 }, "    5" },
		{ "%-5d|", { 5 }, "5    |" },
		{ "%05d", { -42 }, "-0042" },
		{ "%5d", { -42 }, "  -42" },
		{ "%+d", { 5 }, "+5" },
		{ "%+05d", { 3 }, "+0003" },
		{ "%x", { 255 }, "ff" },
		{ "%X", { 255 }, "FF" },
		{ "%o", { 8 }, "10" },
		{ "%ux", { -1 }, "ffffffff" },
		{ "%ud %d", { -1, -1 }, "18446744073709551615 -1" },
		{ "%d", { 3.9 }, "3" },
		{ "%d", { INT64_MIN }, "-9223372036854775808" },
		{ "%f", { 1.5 }, "1.500000" },
		{ "%08.3f", { -3.14159 }, "-003.142" },
		{ "%f", { -0.0 }, "-0.000000" },
		{ "%5.1f", { INFINITY }, "  inf" },
		{ "%05.1f", { -INFINITY }, "- inf" },
		{ "%v", { Vector2(1, -2) }, "(1.000000, -2.000000)" },
		{ "%.1v", { Vector3i(1, 2, 3) }, "(1.0, 2.0, 3.0)" },
		{ "%+.0v", { Vector2(1, -0.0) }, "(1, 0)" },
		{ "%*d", { 4, 7 }, "   7" },
		{ "%.*f", { 2, 1.0 }, "1.00" },
		{ "%s|%-4s|%4s", { "a", "b", "c" }, "a|b   |   c" },
		{ "%c", { 65 }, "A" },
		{ "%c", { String::utf8("\xC3\xA9") }, "\xC3\xA9" },
		{ "%%", {}, "%" },
		{ "", {}, "" },
		{ "%-05d|", { 3 }, "3    |" },
		// A zero flag before '-' pads with spaces on the right too: zeros there would change the number.
		{ "%0-5d|", { 3 }, "3    |" },
		{ "%0-5d|", { -3 }, "-3   |" },
		{ "%0-8.2f|", { 1.5 }, "1.50    |" },
		// Failures.
		{ "%*d", { "a", 1 }, "* wants number or vector", true },
		{ "%c", { "ab" }, "%c requires number or single-character string", true },
		{ "%c", { 0xD800 }, "unsigned integer is invalid Unicode character", true },
		{ "%c", { -1 }, "unsigned integer is lower than minimum", true },
		{ "%c", { 0x110000 }, "unsigned integer is greater than maximum", true },
		{ "%", {}, "incomplete format", true },
		{ "%d", {}, "not enough arguments for format string", true },
		{ "x", { 1 }, "not all arguments converted during string formatting", true },
		{ "%q", {}, "unsupported format character", true },
		{ "%1.2.3f", { 1.0 }, "too many decimal points in format", true },
		{ "%d", { "5" }, "a number is required", true },
		{ "%v", { 5 }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
	};
	for (const SprintfCase &c : cases) {
		SCOPED_TRACE(c.format);
		ErrorCapture capture; // The zero-flag warning stays off the terminal.
		bool error = !c.error;
		const String result = String::utf8(c.format).sprintf(c.values, &error);
		EXPECT_EQ(to_std(result), c.expected);
		EXPECT_EQ(error, c.error);
	}
}

TEST(StringSprintf, ZeroFlagAfterMinusWarnsOnce) {
	ErrorCapture capture;
	bool error = true;
	EXPECT_EQ(to_std(String("%-05d|").sprintf({ 3 }, &error)), "3    |");
	EXPECT_FALSE(error);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "sprintf");
	EXPECT_EQ(capture.errors[0].error, "'0' flag ignored with '-' flag in string format");
}

// Integer directives agree with the C library's printf.
TEST(StringSprintf, IntegersMatchPrintf) {
	const char *formats[] = { "%d", "%7d", "%-7d|", "%07d", "%+d", "%+7d", "%x", "%X", "%o", "%08x" };
	const int64_t values[] = { 0, 1, -1, 42, -42, 123456789, -987654321, INT32_MAX, INT32_MIN };
	for (const char *format : formats) {
		for (int64_t value : values) {
			std::string c_format = format;
			const size_t conversion = c_format.find_last_of("dxXo");
			if (c_format[conversion] != 'd' && value < 0) {
				continue; // Ours prints the sign and magnitude; C prints the bit pattern.
			}
			c_format.insert(conversion, "ll");
			char expected[64];
			snprintf(expected, sizeof(expected), c_format.c_str(), (long long)value);
			bool error = true;
			EXPECT_EQ(to_std(String(format).sprintf({ value }, &error)), expected) << format << " " << value;
			EXPECT_FALSE(error);
		}
	}
}

TEST(StringSprintf, ErrorFlagMayBeNull) {
	EXPECT_EQ(to_std(String("%d%%").sprintf({ 7 }, nullptr)), "7%");
	EXPECT_EQ(to_std(String("%d").sprintf({}, nullptr)), "not enough arguments for format string");
}

TEST(StringFormat, Placeholders) {
	ErrorCapture capture;
	Dictionary keyed;
	keyed["a"] = 1;
	keyed["b"] = 2;
	EXPECT_EQ(to_std(String("{0} and {1}").format(Array{ "a", "b" })), "a and b");
	EXPECT_EQ(to_std(String("{a}-{b}").format(keyed)), "1-2");
	EXPECT_EQ(to_std(String("{x}").format(Array{ Variant(Array{ "x", 5 }) })), "5");
	EXPECT_EQ(to_std(String("$ and $").format(Array{ 1, 2 }, "$")), "1 and 2");
	EXPECT_EQ(to_std(String("{0}{0}").format(Array{ "z" })), "zz");
	// Replacements apply to the growing text: a later key matches text an earlier value inserted.
	EXPECT_EQ(to_std(String("{0}").format(Array{ "{1}", "b" })), "b");
	EXPECT_EQ(to_std(String("{0}").format(Array{ 1 }, "")), "{0}");
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(to_std(String("{x}").format(Array{ Variant(Array{ "x", 5, 6 }) })), "{x}");
	EXPECT_EQ(to_std(String("{0}").format(5)), "{0}");
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "format");
	EXPECT_EQ(capture.errors[0].error, "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");
	EXPECT_EQ(capture.errors[1].error, "Invalid type: use Array, Dictionary or Object.");

	Object *doomed = memnew(Object);
	const Variant freed = doomed;
	memdelete(doomed);
	capture.clear();
	EXPECT_EQ(to_std(String("{0}").format(freed)), "{0}");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"obj\" is null.");
}

TEST(StringFormat, ObjectPropertiesFillPlaceholders) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	obj->number = 3;
	obj->dynamic = "dyn";
	obj->set_meta("tag", "t");
	ErrorCapture capture;
	// Every property of the list by name, the "script" one and metadata included.
	EXPECT_EQ(to_std(String("{number}/{dynamic}/{metadata/tag}/{script}/{missing}").format(obj)), "3/dyn/t/<null>/{missing}");
	EXPECT_EQ(to_std(String("$number").format(obj, "$_")), "3");
	EXPECT_TRUE(capture.errors.empty());
	memdelete(obj);
}

TEST(StringFormat, VformatReportsAFormatThatDoesNotFit) {
	enum Small : uint8_t {
		SMALL_SEVEN = 7,
	};
	EXPECT_EQ(to_std(vformat("%s=%d (%x) %s %s", "key", SMALL_SEVEN, (uint32_t)255, StringName("name"), 1.5)), "key=7 (ff) name 1.5");

	ErrorCapture capture;
	EXPECT_EQ(to_std(vformat("%d and %d", 1)), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "vformat");
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant.h");
	EXPECT_EQ(capture.errors[0].error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(capture.errors[0].message, "Formatting error in string \"%d and %d\": not enough arguments for format string.");
}

// The `%` operator hands its text to sprintf; each form reports a failure its own way.
TEST(StringFormatOperator, FailuresByForm) {
	register_variant_operators();
	const Variant format = "%s";
	const Variant values = Array{ 1, 2 };
	const char *failure = "not all arguments converted during string formatting";

	ErrorCapture capture;
	bool valid = true;
	Variant checked = 5;
	Variant::evaluate(Variant::OP_MODULE, format, values, checked, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(checked.get_type(), Variant::STRING);
	EXPECT_EQ(to_std(checked), failure);
	EXPECT_TRUE(capture.errors.empty());

	// The validated form keeps the unformatted text and reports.
	Variant validated = "";
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::ARRAY)(&format, &values, &validated);
	EXPECT_EQ(to_std(validated), "%s");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "validated_evaluate");
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant_op.h");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
	EXPECT_EQ(capture.errors[0].message, std::string("String formatting error: ") + failure + ".");

	// The pointer form gives the description and reports nothing.
	capture.clear();
	const String format_text = "%s";
	const Array value_list = { 1, 2 };
	String ptr_result;
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::ARRAY)(&format_text, &value_list, &ptr_result);
	EXPECT_EQ(to_std(ptr_result), failure);
	EXPECT_TRUE(capture.errors.empty());

	// One value that is not an array is one value, whatever the format needs.
	Variant result;
	Variant::evaluate(Variant::OP_MODULE, "%s %s", 1, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(to_std(result), "not enough arguments for format string");
	Variant::evaluate(Variant::OP_MODULE, "plain", Variant(), result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(to_std(result), failure);
	Variant::evaluate(Variant::OP_MODULE, StringName("%s|%s"), Array{ "a", PackedInt32Array{ 1 } }, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(to_std(result), "a|[1]");
}

} // namespace
