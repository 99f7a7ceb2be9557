#include "core/templates/ring_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <thread>
#include <vector>

TEST(RingBuffer, CapacityAndWrapAround) {
	RingBuffer<int> rb;
	EXPECT_EQ(rb.size(), 1); // A new buffer has capacity 1: room for nothing.
	int x = 5;
	EXPECT_EQ(rb.write(&x, 1), 0);

	rb.resize(3); // 8 slots, 7 usable.
	EXPECT_EQ(rb.size(), 8);
	EXPECT_EQ(rb.space_left(), 7);
	const int values[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	EXPECT_EQ(rb.write(values, 9), 7);
	EXPECT_EQ(rb.data_left(), 7);
	EXPECT_EQ(rb.space_left(), 0);

	int out[8] = {};
	EXPECT_EQ(rb.read(out, 5), 5);
	EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{ 1, 2, 3, 4, 5 }));
	// Writing wraps past the end of the storage.
	EXPECT_EQ(rb.write(values + 7, 2), 2);
	EXPECT_EQ(rb.write(values, 4), 3);
	EXPECT_EQ(rb.data_left(), 7);

	// Copy reads from an offset without taking anything.
	EXPECT_EQ(rb.copy(out, 2, 10), 5);
	EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{ 8, 9, 1, 2, 3 }));
	EXPECT_EQ(rb.copy(out, 7, 1), 0);
	EXPECT_EQ(rb.data_left(), 7);

	EXPECT_EQ(rb.advance_read(1), 1);
	EXPECT_EQ(rb.advance_read(100), 6); // Never past the written data.
	EXPECT_EQ(rb.data_left(), 0);

	rb.write(values, 3);
	rb.clear();
	EXPECT_EQ(rb.data_left(), 0);
	EXPECT_EQ(rb.space_left(), 7);
}

TEST(RingBuffer, GrowingKeepsWrappedDataInOrder) {
	struct Case {
		int consumed_first; // Moves the read position before the fill.
		int filled;
	};
	const Case cases[] = { { 0, 3 }, { 3, 3 }, { 6, 3 }, { 5, 2 }, { 7, 0 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.consumed_first);
		RingBuffer<int> rb(3);
		std::vector<int> scratch(8);
		for (int i = 0; i < c.consumed_first; i++) {
			rb.write(&i, 1);
			rb.read(scratch.data(), 1);
		}
		std::vector<int> in;
		for (int i = 0; i < c.filled; i++) {
			in.push_back(100 + i);
		}
		rb.write(in.data(), (int)in.size());
		rb.resize(5);
		EXPECT_EQ(rb.data_left(), c.filled);
		EXPECT_EQ(rb.space_left(), 31 - c.filled);
		std::vector<int> out(c.filled + 1, -1);
		EXPECT_EQ(rb.read(out.data(), c.filled + 1), c.filled);
		out.resize(c.filled);
		EXPECT_EQ(out, in);
		// The grown buffer takes its full capacity.
		std::vector<int> many(40, 1);
		EXPECT_EQ(rb.write(many.data(), 40), 31);
	}
}

TEST(RingBuffer, OneProducerOneConsumer) {
	RingBuffer<uint32_t> rb(6);
	constexpr uint32_t TOTAL = 200000;
	std::thread producer([&]() {
		uint32_t next = 0;
		uint32_t chunk[17];
		while (next < TOTAL) {
			const int n = (int)std::min<uint32_t>(17, TOTAL - next);
			for (int i = 0; i < n; i++) {
				chunk[i] = next + i;
			}
			next += rb.write(chunk, n);
		}
	});
	uint32_t expected = 0;
	uint32_t buf[13];
	bool in_order = true;
	while (expected < TOTAL) {
		const int got = rb.read(buf, 13);
		for (int i = 0; i < got; i++) {
			in_order = in_order && buf[i] == expected;
			expected++;
		}
	}
	producer.join();
	EXPECT_TRUE(in_order);
	EXPECT_EQ(rb.data_left(), 0);
}
