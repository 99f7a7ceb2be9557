// The OS entropy source, drawn in chunks of at most 256 bytes.

#include "core/os/os.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OSEntropy, FillsTheWholeBufferAcrossChunks) {
	ErrorCapture capture;
	for (int count : { 0, 1, 255, 256, 257, 1000 }) {
		std::vector<uint8_t> buf(count + 1, 0);
		ASSERT_EQ(OS::get_singleton()->get_entropy(buf.data(), count), OK) << count;
		// Bytes past the request stay untouched; a zero-filled tail of 16 bytes
		// would mean a chunk was skipped.
		EXPECT_EQ(buf[count], 0) << count;
		if (count >= 16) {
			EXPECT_NE(std::vector<uint8_t>(buf.end() - 17, buf.end() - 1), std::vector<uint8_t>(16, 0)) << count;
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST(OSEntropy, ReportsAFailedDraw) {
	ErrorCapture capture;
	uint8_t buf[4];
	EXPECT_EQ(OS::get_singleton()->get_entropy(buf, -1), FAILED);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_entropy");
	EXPECT_EQ(capture.errors[0].error, "Condition \"getentropy(r_buffer + ofs, chunk)\" is true. Returning: FAILED");
}

} // namespace
