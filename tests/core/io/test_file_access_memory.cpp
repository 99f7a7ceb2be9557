// A caller's buffer as a file: bounded reads and writes, the position rules,
// and a closed file that still reads its buffer.

#include "core/io/file_access_memory.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

struct MemoryFile : ::testing::Test {
	uint8_t bytes[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	Ref<FileAccessMemory> file;
	void SetUp() override {
		file.instantiate();
		ASSERT_EQ(file->open_custom(bytes, sizeof(bytes)), OK);
	}
};

} // namespace

TEST_F(MemoryFile, ReadsStopAtTheEndWithAWarning) {
	uint8_t out[4];
	ErrorCapture capture;
	EXPECT_EQ(file->get_buffer(out, 4), 4);
	EXPECT_EQ(file->get_buffer(out, 4), 4);
	EXPECT_FALSE(file->eof_reached());
	EXPECT_EQ(file->get_buffer(out, 4), 2);
	EXPECT_EQ(out[0], 8);
	EXPECT_EQ(out[1], 9);
	EXPECT_TRUE(file->eof_reached());
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.shown()[0], "Reading less data than requested");

	// Reaching the end exactly is already the end.
	file->seek(0);
	uint8_t all[10];
	EXPECT_EQ(file->get_buffer(all, 10), 10);
	EXPECT_TRUE(file->eof_reached());
}

TEST_F(MemoryFile, SeeksStayInsideTheBuffer) {
	ErrorCapture capture;
	file->seek(3);
	file->seek(11);
	EXPECT_EQ(file->get_position(), 3u);
	file->seek(10);
	EXPECT_EQ(file->get_position(), 10u);
	file->seek_end(-3);
	EXPECT_EQ(file->get_position(), 7u);
	file->seek_end(-11);
	EXPECT_EQ(file->get_position(), 7u);
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(MemoryFile, WritesNeverGrowTheBuffer) {
	ErrorCapture capture;
	file->seek(7);
	const uint8_t src[6] = { 90, 91, 92, 93, 94, 95 };
	EXPECT_FALSE(file->store_buffer(src, 6));
	EXPECT_EQ(file->get_position(), 10u);
	EXPECT_EQ(bytes[7], 90);
	EXPECT_EQ(bytes[9], 92);
	ASSERT_EQ(capture.shown().size(), 1u);
	EXPECT_EQ(capture.shown()[0], "Writing less data than requested.");

	// Typed writes land in the caller's bytes in place.
	file->seek(0);
	EXPECT_TRUE(file->store_16(0xBEEF));
	EXPECT_EQ(bytes[0], 0xEF);
	EXPECT_EQ(bytes[1], 0xBE);
}

TEST_F(MemoryFile, CloseKeepsTheBufferAndNamedOpensFail) {
	file->close();
	file->seek(5);
	EXPECT_EQ(file->get_8(), 5);

	ErrorCapture capture;
	Ref<FileAccessMemory> named;
	named.instantiate();
	EXPECT_EQ(named->open_internal("res://anything.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(named->file_exists("res://anything.bin"));
	EXPECT_FALSE(named->is_open());
	// A file never opened answers with neutral values and reports.
	uint8_t out[1];
	EXPECT_EQ(named->get_buffer(out, 1), -1);
	EXPECT_EQ(named->get_length(), 0u);
	EXPECT_GE(capture.errors.size(), 3u);
}
