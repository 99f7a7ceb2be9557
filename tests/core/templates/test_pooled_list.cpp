#include "core/templates/pooled_list.h"

#include "test_utils.h"

#include <gtest/gtest.h>

TEST(PooledList, IdsAreReusedMostRecentFirst) {
	struct Node {
		int a;
		float b;
	};
	PooledList<Node> pool;
	uint32_t ids[4];
	for (int i = 0; i < 4; i++) {
		Node *n = pool.request(ids[i]);
		EXPECT_EQ(ids[i], (uint32_t)i);
		EXPECT_EQ(n->a, 0); // Appended elements start zeroed.
		EXPECT_EQ(n->b, 0.0f);
		n->a = i * 10;
	}
	pool.free(ids[1]);
	pool.free(ids[3]);
	EXPECT_EQ(pool.size(), 4u); // Freed elements still count.
	EXPECT_EQ(pool.used_size(), 2u);

	uint32_t id;
	Node *n = pool.request(id);
	EXPECT_EQ(id, 3u);
	EXPECT_EQ(n->a, 30); // A freed element keeps its contents.
	pool.request(id);
	EXPECT_EQ(id, 1u);
	pool.request(id);
	EXPECT_EQ(id, 4u);
	EXPECT_EQ(pool[4].a, 0);
}

TEST(PooledList, Refusals) {
	ErrorCapture capture;
	PooledList<int> pool;
	uint32_t id;
	pool.request(id);
	pool.free(5);
	pool.free(id);
	pool.free(id); // Double free: the used count is already 0.
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_id = 5 is out of bounds (list.size() = 1).");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_used_size\" is true.");
	EXPECT_EQ(capture.errors[1].message, "_used_size has become out of sync, have you double freed an item?");
	// The id was not listed twice.
	uint32_t a, b;
	pool.request(a);
	pool.request(b);
	EXPECT_EQ(a, 0u);
	EXPECT_EQ(b, 1u);
}
