// The command queue that threaded servers use, against two ways of handing
// calls to one consumer thread: Boost's lock-free single-producer queue (one
// queue per producer, the consumer polls them all) and a std::deque guarded
// by a mutex (the consumer takes the whole deque at once).
//
// "Queued": the producers hand over fire-and-forget calls (an id and a flag,
// like a server setter); "Returning": each call waits for its result (like a
// server getter made off the server thread). Each iteration moves a fixed
// number of calls, split over 1 or 4 producer threads that live for the whole
// run; the benchmark's own thread is the consumer: it polls, and yields its
// core when it finds nothing to run.

#include "core/templates/command_queue_mt.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// ratio: BM_CommandQueueMT_Queued BM_Peer_BoostSpsc_Queued
// ratio: BM_CommandQueueMT_Queued BM_Peer_MutexDeque_Queued
// ratio: BM_CommandQueueMT_Returning BM_Peer_BoostSpsc_Returning
// ratio: BM_CommandQueueMT_Returning BM_Peer_MutexDeque_Returning

constexpr uint32_t QUEUED_CALLS = 1 << 16;
constexpr uint32_t RETURNING_CALLS = 1 << 12;

// The receiving server.
struct Target {
	uint64_t sum = 0;
	uint64_t count = 0;
	void set(uint64_t p_id, bool p_flag) {
		sum += p_id + (p_flag ? 1 : 0);
		count++;
	}
	uint64_t get(uint64_t p_id) {
		count++;
		return sum + p_id;
	}
};

// Producer threads kept for the whole run; each iteration hands them a job.
class ProducerGang {
	std::vector<std::thread> threads;
	std::atomic<uint32_t> generation = 0;
	std::atomic<uint32_t> finished = 0;
	std::atomic<bool> quit = false;
	std::function<void(int)> job;

public:
	explicit ProducerGang(int p_count) {
		for (int i = 0; i < p_count; i++) {
			threads.emplace_back([this, i]() {
				uint32_t seen = 0;
				while (true) {
					generation.wait(seen);
					if (quit) {
						return;
					}
					seen = generation.load();
					job(i);
					finished.fetch_add(1);
				}
			});
		}
	}
	void start(std::function<void(int)> p_job) {
		job = std::move(p_job);
		finished = 0;
		generation.fetch_add(1);
		generation.notify_all();
	}
	bool done() const { return finished.load(std::memory_order_acquire) == threads.size(); }
	~ProducerGang() {
		quit = true;
		generation.fetch_add(1);
		generation.notify_all();
		for (std::thread &t : threads) {
			t.join();
		}
	}
};

/* The engine's queue */


void BM_CommandQueueMT_Queued(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	CommandQueueMT queue;
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = QUEUED_CALLS / producers;
	for (auto _ : p_state) {
		const uint64_t goal = target.count + QUEUED_CALLS;
		gang.start([&](int p_index) {
			for (uint32_t i = 0; i < per_producer; i++) {
				queue.push(&target, &Target::set, uint64_t(p_index) << 32 | i, (i & 1) != 0);
			}
		});
		while (target.count < goal || !gang.done()) {
			const uint64_t before = target.count;
			queue.flush_when_pending();
			if (target.count == before) {
				std::this_thread::yield();
			}
		}
	}
	benchmark::DoNotOptimize(target.sum);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * QUEUED_CALLS);
}

void BM_CommandQueueMT_Returning(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	CommandQueueMT queue;
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = RETURNING_CALLS / producers;
	std::atomic<uint64_t> check = 0;
	for (auto _ : p_state) {
		gang.start([&](int p_index) {
			uint64_t local = 0;
			for (uint32_t i = 0; i < per_producer; i++) {
				uint64_t ret = 0;
				queue.push_with_result(&target, &Target::get, &ret, uint64_t(p_index) + i);
				local += ret;
			}
			check.fetch_add(local, std::memory_order_relaxed);
		});
		while (!gang.done()) {
			const uint64_t before = target.count;
			queue.flush_when_pending();
			if (target.count == before) {
				std::this_thread::yield();
			}
		}
	}
	benchmark::DoNotOptimize(check.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * RETURNING_CALLS);
}

/* Boost's single-producer queues, one per producer */

struct PeerCall {
	Target *target;
	uint64_t id;
	bool flag;
	uint64_t *ret;
	std::atomic<uint32_t> *done;
};

using SpscQueue = boost::lockfree::spsc_queue<PeerCall, boost::lockfree::capacity<65536>>;

void BM_Peer_BoostSpsc_Queued(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	std::vector<std::unique_ptr<SpscQueue>> queues;
	for (int i = 0; i < producers; i++) {
		queues.push_back(std::make_unique<SpscQueue>());
	}
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = QUEUED_CALLS / producers;
	for (auto _ : p_state) {
		const uint64_t goal = target.count + QUEUED_CALLS;
		gang.start([&](int p_index) {
			SpscQueue &q = *queues[p_index];
			for (uint32_t i = 0; i < per_producer; i++) {
				const PeerCall call{ &target, uint64_t(p_index) << 32 | i, (i & 1) != 0, nullptr, nullptr };
				while (!q.push(call)) {
					std::this_thread::yield();
				}
			}
		});
		while (target.count < goal || !gang.done()) {
			size_t ran = 0;
			for (auto &q : queues) {
				ran += q->consume_all([](const PeerCall &p_call) { p_call.target->set(p_call.id, p_call.flag); });
			}
			if (ran == 0) {
				std::this_thread::yield();
			}
		}
	}
	benchmark::DoNotOptimize(target.sum);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * QUEUED_CALLS);
}

void BM_Peer_BoostSpsc_Returning(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	std::vector<std::unique_ptr<SpscQueue>> queues;
	for (int i = 0; i < producers; i++) {
		queues.push_back(std::make_unique<SpscQueue>());
	}
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = RETURNING_CALLS / producers;
	std::atomic<uint64_t> check = 0;
	for (auto _ : p_state) {
		gang.start([&](int p_index) {
			SpscQueue &q = *queues[p_index];
			uint64_t local = 0;
			for (uint32_t i = 0; i < per_producer; i++) {
				uint64_t ret = 0;
				std::atomic<uint32_t> done = 0;
				const PeerCall call{ &target, uint64_t(p_index) + i, false, &ret, &done };
				while (!q.push(call)) {
					std::this_thread::yield();
				}
				done.wait(0);
				local += ret;
			}
			check.fetch_add(local, std::memory_order_relaxed);
		});
		while (!gang.done()) {
			size_t ran = 0;
			for (auto &q : queues) {
				ran += q->consume_all([](const PeerCall &p_call) {
					*p_call.ret = p_call.target->get(p_call.id);
					p_call.done->store(1);
					p_call.done->notify_one();
				});
			}
			if (ran == 0) {
				std::this_thread::yield();
			}
		}
	}
	benchmark::DoNotOptimize(check.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * RETURNING_CALLS);
}

/* A std::deque behind a mutex */

void BM_Peer_MutexDeque_Queued(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	std::mutex mutex;
	std::deque<PeerCall> calls;
	std::deque<PeerCall> taken;
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = QUEUED_CALLS / producers;
	for (auto _ : p_state) {
		const uint64_t goal = target.count + QUEUED_CALLS;
		gang.start([&](int p_index) {
			for (uint32_t i = 0; i < per_producer; i++) {
				std::lock_guard<std::mutex> lock(mutex);
				calls.push_back(PeerCall{ &target, uint64_t(p_index) << 32 | i, (i & 1) != 0, nullptr, nullptr });
			}
		});
		while (target.count < goal || !gang.done()) {
			{
				std::lock_guard<std::mutex> lock(mutex);
				taken.swap(calls);
			}
			if (taken.empty()) {
				std::this_thread::yield();
			}
			for (const PeerCall &call : taken) {
				call.target->set(call.id, call.flag);
			}
			taken.clear();
		}
	}
	benchmark::DoNotOptimize(target.sum);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * QUEUED_CALLS);
}

void BM_Peer_MutexDeque_Returning(benchmark::State &p_state) {
	const int producers = int(p_state.range(0));
	std::mutex mutex;
	std::condition_variable finished;
	std::deque<PeerCall> calls;
	std::deque<PeerCall> taken;
	Target target;
	ProducerGang gang(producers);
	const uint32_t per_producer = RETURNING_CALLS / producers;
	std::atomic<uint64_t> check = 0;
	for (auto _ : p_state) {
		gang.start([&](int p_index) {
			uint64_t local = 0;
			for (uint32_t i = 0; i < per_producer; i++) {
				uint64_t ret = 0;
				std::atomic<uint32_t> done = 0;
				std::unique_lock<std::mutex> lock(mutex);
				calls.push_back(PeerCall{ &target, uint64_t(p_index) + i, false, &ret, &done });
				finished.wait(lock, [&]() { return done.load(std::memory_order_relaxed) != 0; });
				local += ret;
			}
			check.fetch_add(local, std::memory_order_relaxed);
		});
		while (!gang.done()) {
			{
				std::lock_guard<std::mutex> lock(mutex);
				taken.swap(calls);
			}
			if (taken.empty()) {
				std::this_thread::yield();
				continue;
			}
			for (const PeerCall &call : taken) {
				*call.ret = call.target->get(call.id);
			}
			{
				std::lock_guard<std::mutex> lock(mutex);
				for (const PeerCall &call : taken) {
					call.done->store(1, std::memory_order_relaxed);
				}
			}
			finished.notify_all();
			taken.clear();
		}
	}
	benchmark::DoNotOptimize(check.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * RETURNING_CALLS);
}

} // namespace

BENCHMARK(BM_CommandQueueMT_Queued)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_BoostSpsc_Queued)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_MutexDeque_Queued)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandQueueMT_Returning)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_BoostSpsc_Returning)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_MutexDeque_Returning)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
