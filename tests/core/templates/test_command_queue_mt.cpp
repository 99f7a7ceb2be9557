#include "core/templates/command_queue_mt.h"

#include "support/command_queue_mt_tester.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A target that logs what its operations were given.
struct CqTarget {
	CommandQueueMT *queue = nullptr;
	std::vector<std::string> log;

	void note(const std::string &p_text) { log.push_back(p_text); }
	void note_twice(const std::string &p_a, std::string p_b) { log.push_back(p_a + "+" + p_b); }
	int add(int p_a, int p_b) const { return p_a + p_b; }
	std::string joined(const std::string &p_a, int p_n) const { return p_a + std::to_string(p_n); }
	void push_two_more() {
		log.push_back("outer");
		queue->push(this, &CqTarget::note, std::string("inner 1"));
		queue->push(this, &CqTarget::note, std::string("inner 2"));
	}
	void flush_inside() {
		log.push_back("before nested flush");
		queue->flush();
		log.push_back("after nested flush");
	}
	void push_many(int p_count) {
		for (int i = 0; i < p_count; i++) {
			queue->push(this, &CqTarget::note, std::to_string(i));
		}
	}
	void stop_here() {
		log.push_back("stop");
		queue->stop_flush_after_current();
	}
};

// A value whose copies and moves know where they live: a bitwise copy leaves
// `self` pointing at the old place.
struct CqPinned {
	const CqPinned *self = this;
	int value = 0;
	explicit CqPinned(int p_value) :
			value(p_value) {}
	CqPinned(const CqPinned &p_other) :
			value(p_other.value) {}
	CqPinned(CqPinned &&p_other) :
			value(p_other.value) {}
	CqPinned &operator=(const CqPinned &p_other) {
		value = p_other.value;
		return *this;
	}
	bool in_place() const { return self == this; }
};

struct CqPinnedTarget {
	std::vector<int> intact;
	void take(const CqPinned &p_pinned) { intact.push_back(p_pinned.in_place() ? p_pinned.value : -1); }
};

} // namespace

TEST(CommandQueueMT, FlushRunsEveryKindOfCommandInPushOrder) {
	CommandQueueMT queue;
	CqTarget target;
	target.queue = &queue;

	// An empty flush runs nothing and leaves the queue idle.
	queue.flush();
	EXPECT_TRUE(target.log.empty());
	EXPECT_FALSE(CommandQueueMTTester::pending(queue));

	std::string caller_text = "first";
	queue.push(&target, &CqTarget::note, caller_text);
	caller_text = "changed after the push";
	queue.push(&target, &CqTarget::note_twice, std::string("a"), std::string("b"));
	EXPECT_TRUE(CommandQueueMTTester::pending(queue));
	EXPECT_TRUE(target.log.empty());

	int sum = 0;
	std::string text;
	std::atomic<bool> waiter_done = false;
	std::thread waiter([&]() {
		queue.push_and_wait(&target, &CqTarget::note, std::string("synchronised"));
		queue.push_with_result(&target, &CqTarget::add, &sum, 40, 2);
		queue.push_with_result(&target, &CqTarget::joined, &text, std::string("n="), 7);
		waiter_done = true;
	});
	while (!waiter_done) {
		queue.flush();
		std::this_thread::yield();
	}
	waiter.join();

	EXPECT_EQ(target.log, (std::vector<std::string>{ "first", "a+b", "synchronised" }));
	EXPECT_EQ(sum, 42);
	EXPECT_EQ(text, "n=7");
	EXPECT_FALSE(CommandQueueMTTester::pending(queue));
	EXPECT_EQ(CommandQueueMTTester::buffer_size(queue), 0u);
	EXPECT_EQ(CommandQueueMTTester::sync_head(queue), 0u);
	EXPECT_EQ(CommandQueueMTTester::sync_tail(queue), 0u);
}

TEST(CommandQueueMT, CommandsPushedOrFlushedByARunningCommandRunInTheSameFlush) {
	CommandQueueMT queue;
	CqTarget target;
	target.queue = &queue;

	queue.push(&target, &CqTarget::push_two_more);
	queue.push(&target, &CqTarget::flush_inside);
	queue.push(&target, &CqTarget::note, std::string("last pushed before the flush"));
	queue.flush();
	EXPECT_EQ(target.log, (std::vector<std::string>{ "outer", "before nested flush", "after nested flush",
								  "last pushed before the flush", "inner 1", "inner 2" }));
	EXPECT_FALSE(CommandQueueMTTester::pending(queue));

	// Enough pushes from inside a command to reallocate the buffer under it.
	target.log.clear();
	const uint32_t capacity = CommandQueueMTTester::buffer_capacity(queue);
	queue.push(&target, &CqTarget::push_many, 3000);
	queue.flush();
	EXPECT_GT(CommandQueueMTTester::buffer_capacity(queue), capacity);
	ASSERT_EQ(target.log.size(), 3000u);
	for (int i = 0; i < 3000; i++) {
		ASSERT_EQ(target.log[i], std::to_string(i));
	}
	// The buffer keeps its capacity after a flush.
	EXPECT_EQ(CommandQueueMTTester::buffer_size(queue), 0u);
	EXPECT_GT(CommandQueueMTTester::buffer_capacity(queue), capacity);
}

TEST(CommandQueueMT, ValuesThatAreNotBitwiseRelocatableAreMovedOutOfTheBuffer) {
	CommandQueueMT queue;
	CqPinnedTarget target;
	CqTarget pusher;
	pusher.queue = &queue;
	for (int i = 0; i < 4; i++) {
		queue.push(&target, &CqPinnedTarget::take, CqPinned(i));
		// Reallocates the buffer while the pinned values wait in it.
		queue.push(&pusher, &CqTarget::push_many, 1000);
	}
	queue.flush();
	EXPECT_EQ(target.intact, (std::vector<int>{ 0, 1, 2, 3 }));
}

TEST(CommandQueueMT, AQueueDestroyedWithPendingCommandsReleasesThemWithoutRunningThem) {
	struct Holder {
		int runs = 0;
		void hold(std::shared_ptr<std::string>) { runs++; }
	} holder;
	auto shared = std::make_shared<std::string>("held");
	CqTarget target;
	{
		CommandQueueMT queue;
		target.queue = &queue;
		for (int i = 0; i < 3; i++) {
			queue.push(&target, &CqTarget::note, std::string(200, 'x'));
			queue.push(&holder, &Holder::hold, shared);
			queue.push(&target, &CqTarget::push_many, 1);
		}
		EXPECT_EQ(shared.use_count(), 4);
	}
	EXPECT_TRUE(target.log.empty());
	EXPECT_EQ(holder.runs, 0);
	EXPECT_EQ(shared.use_count(), 1);

	// Run instead, the commands release their copies as well.
	CommandQueueMT queue;
	queue.push(&holder, &Holder::hold, shared);
	queue.push(&holder, &Holder::hold, shared);
	EXPECT_EQ(shared.use_count(), 3);
	queue.flush();
	EXPECT_EQ(holder.runs, 2);
	EXPECT_EQ(shared.use_count(), 1);
}

TEST(CommandQueueMT, AFlushStoppedByACommandLeavesTheRestForTheNextFlush) {
	CommandQueueMT queue;
	CqTarget target;
	target.queue = &queue;
	queue.push(&target, &CqTarget::note, std::string("1"));
	queue.push(&target, &CqTarget::stop_here);
	queue.push(&target, &CqTarget::note, std::string("2"));
	queue.flush();
	EXPECT_EQ(target.log, (std::vector<std::string>{ "1", "stop" }));
	EXPECT_TRUE(CommandQueueMTTester::pending(queue));

	queue.push(&target, &CqTarget::note, std::string("3"));
	queue.flush_when_pending();
	EXPECT_EQ(target.log, (std::vector<std::string>{ "1", "stop", "2", "3" }));
	EXPECT_FALSE(CommandQueueMTTester::pending(queue));
	EXPECT_EQ(CommandQueueMTTester::buffer_size(queue), 0u);

	// Outside a flush the request does nothing.
	queue.stop_flush_after_current();
	queue.push(&target, &CqTarget::note, std::string("4"));
	queue.push(&target, &CqTarget::note, std::string("5"));
	queue.flush();
	EXPECT_EQ(target.log.back(), "5");
}

namespace {

struct CqBig {
	uint8_t bytes[CommandQueueMT::MAX_COMMAND_BYTES - 64];
};

struct CqBigTarget {
	int sum = 0;
	void take(const CqBig &p_big) {
		for (uint8_t b : p_big.bytes) {
			sum += b;
		}
	}
};

} // namespace

TEST(CommandQueueMT, ACommandOfTheLargestSizeRuns) {
	using Cmd = CommandQueueMT::Command<CqBigTarget, void (CqBigTarget::*)(const CqBig &), false, CqBig>;
	// Pad the payload until the command object is exactly the limit.
	static_assert(sizeof(Cmd) <= CommandQueueMT::MAX_COMMAND_BYTES);
	constexpr size_t pad = CommandQueueMT::MAX_COMMAND_BYTES - sizeof(Cmd);
	struct Exact {
		CqBig big;
		uint8_t more[pad];
	};
	struct ExactTarget {
		int sum = 0;
		void take(const Exact &p_exact) {
			for (uint8_t b : p_exact.big.bytes) {
				sum += b;
			}
			for (uint8_t b : p_exact.more) {
				sum += b;
			}
		}
	};
	using ExactCmd = CommandQueueMT::Command<ExactTarget, void (ExactTarget::*)(const Exact &), false, Exact>;
	static_assert(sizeof(ExactCmd) == CommandQueueMT::MAX_COMMAND_BYTES);

	Exact exact;
	memset(&exact, 1, sizeof(exact));
	CommandQueueMT queue;
	ExactTarget target;
	queue.push(&target, &ExactTarget::take, exact);
	queue.push(&target, &ExactTarget::take, exact);
	queue.flush();
	EXPECT_EQ(target.sum, int(2 * sizeof(Exact)));
}

TEST(CommandQueueMT, ConcurrentFlushesAndWaitersAllSeeTheirCommandsRun) {
	CommandQueueMT queue;
	struct Slow {
		std::atomic<int> runs = 0;
		std::atomic<bool> started = false;
		void run(int p_ms) {
			started = true;
			std::this_thread::sleep_for(std::chrono::milliseconds(p_ms));
			runs++;
		}
		int square(int p_v) { return p_v * p_v; }
	} slow;

	// A second flush while one runs returns only after everything pushed
	// before it has run.
	queue.push(&slow, &Slow::run, 30);
	queue.push(&slow, &Slow::run, 1);
	std::thread first([&]() { queue.flush(); });
	while (!slow.started) {
		std::this_thread::yield();
	}
	queue.flush();
	EXPECT_EQ(slow.runs.load(), 2);
	first.join();

	// Three callers wait on returning commands, each for its own result.
	int results[3] = { 0, 0, 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&, i]() { queue.push_with_result(&slow, &Slow::square, &results[i], i + 2); });
	}
	while (CommandQueueMTTester::sync_tail(queue) < 3) {
		std::this_thread::yield();
	}
	queue.flush();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(results[0], 4);
	EXPECT_EQ(results[1], 9);
	EXPECT_EQ(results[2], 16);
	EXPECT_EQ(CommandQueueMTTester::sync_head(queue), 0u);
	EXPECT_EQ(CommandQueueMTTester::sync_tail(queue), 0u);
}

TEST(CommandQueueMT, ManyProducersKeepTheirOwnOrderWhileAThreadFlushes) {
	CommandQueueMT queue;
	constexpr int producers = 4;
	constexpr int per_producer = 5000;
	struct Sink {
		std::vector<int> last = std::vector<int>(producers, -1);
		int out_of_order = 0;
		int total = 0;
		void take(int p_producer, int p_seq, const std::string &p_payload) {
			if (p_seq != last[p_producer] + 1 || p_payload.size() != size_t(p_seq % 40)) {
				out_of_order++;
			}
			last[p_producer] = p_seq;
			total++;
		}
		int get_total() const { return total; }
	} sink;

	std::atomic<bool> done = false;
	std::thread flusher([&]() {
		while (!done.load()) {
			queue.flush_when_pending();
		}
		queue.flush();
	});
	std::vector<std::thread> threads;
	for (int p = 0; p < producers; p++) {
		threads.emplace_back([&, p]() {
			for (int i = 0; i < per_producer; i++) {
				queue.push(&sink, &Sink::take, p, i, std::string(i % 40, 'p'));
				if (i % 1000 == 999) {
					int seen = 0;
					queue.push_with_result(&sink, &Sink::get_total, &seen);
					EXPECT_GE(seen, i + 1);
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	done = true;
	flusher.join();
	EXPECT_EQ(sink.total, producers * per_producer);
	EXPECT_EQ(sink.out_of_order, 0);
}
