// The script method to_multibyte_char_buffer over the Unix OS layer's iconv
// converter, with the encoding named explicitly.

#include "os_unix_core_fixture.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using StringMultibyteMethodTest = OSUnixCoreTest;

TEST_F(StringMultibyteMethodTest, ConvertsThroughTheOSLayer) {
	const struct {
		const char *text; // UTF-8.
		const char *encoding;
		std::string bytes; // With the encoded terminator that the converter writes.
	} cases[] = {
		{ "a", "UTF-16LE", std::string("a\0\0\0", 4) },
		{ "\xC3\xA9", "ISO-8859-1", std::string("\xE9\0", 2) },
		// The byte-order mark is written before any input is consumed, also
		// when there is no text at all.
		{ "", "UTF-32", std::string("\xFF\xFE\0\0\0\0\0\0", 8) },
		{ "", "UTF-16", std::string("\xFF\xFE\0\0", 4) },
	};
	ErrorCapture capture;
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.encoding) + ": " + c.text);
		const String text = String::utf8(c.text);
		for (const Variant &receiver : { Variant(text), Variant(StringName(text)) }) {
			Variant base = receiver;
			const Variant encoding = c.encoding;
			const Variant *args[] = { &encoding };
			Variant ret;
			Callable::CallError error;
			base.callp("to_multibyte_char_buffer", args, 1, ret, error);
			ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
			ASSERT_EQ(ret.get_type(), Variant::PACKED_BYTE_ARRAY);
			const PackedByteArray out = ret;
			EXPECT_EQ(std::string((const char *)out.ptr(), (size_t)out.size()), c.bytes);
		}
	}
	EXPECT_TRUE(capture.errors.empty());

	// An encoding that the converter does not know gives no bytes and a report.
	Variant base = String("abc");
	const Variant encoding = "NO-SUCH-ENCODING";
	const Variant *args[] = { &encoding };
	Variant ret;
	Callable::CallError error;
	base.callp("to_multibyte_char_buffer", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(ret.operator PackedByteArray().is_empty());
	EXPECT_EQ(count_text(capture, "Conversion failed: Unknown encoding"), 1);
}

} // namespace
