// Group tasks of the worker pool against a plain std::thread pool and oneTBB's
// parallel_for, on 2 and 8 threads. Each run applies one function to every
// index of a range and waits for the whole range.
//
// The workloads: "Trivial" writes one element per index (the cost is the
// distribution itself: the pool claims indices one at a time); "Work" runs a
// short loop of a few hundred nanoseconds per index. The plain pool claims
// chunks of 256 indices; oneTBB splits the range as it sees fit.

#include "bench/bench_main.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// ratio: BM_WorkerThreadPool_Group_Trivial BM_Peer_TBB_ParallelFor_Trivial
// ratio: BM_WorkerThreadPool_Group_Trivial BM_Peer_PlainThreadPool_Group_Trivial
// ratio: BM_WorkerThreadPool_Group_Work BM_Peer_TBB_ParallelFor_Work
// ratio: BM_WorkerThreadPool_Group_Work BM_Peer_PlainThreadPool_Group_Work

constexpr uint32_t TRIVIAL_ELEMENTS = 1000000;
constexpr uint32_t WORK_ELEMENTS = 20000;

std::vector<uint64_t> results(TRIVIAL_ELEMENTS);

inline void trivial_element(uint32_t p_index) {
	results[p_index] = p_index * 3u;
}

inline void work_element(uint32_t p_index) {
	uint64_t x = p_index + 1;
	for (int i = 0; i < 200; i++) {
		x = x * 6364136223846793005ull + 1442695040888963407ull;
	}
	results[p_index] = x;
}

/* The engine pool */

void pool_trivial(void *, uint32_t p_index) {
	trivial_element(p_index);
}

void pool_work(void *, uint32_t p_index) {
	work_element(p_index);
}

template <bool WORK>
void BM_WorkerThreadPool_Group(benchmark::State &state) {
	const int threads = (int)state.range(0);
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(threads);
	const uint32_t elements = WORK ? WORK_ELEMENTS : TRIVIAL_ELEMENTS;
	for (auto _ : state) {
		const WorkerThreadPool::GroupID group = pool->add_function_group_task(WORK ? pool_work : pool_trivial, nullptr, elements, -1, true);
		pool->wait_for_group_task_completion(group);
	}
	state.SetItemsProcessed(state.iterations() * elements);
	memdelete(pool);
}

/* A plain pool: fixed threads woken per job, indices claimed in chunks */

class PlainPool {
	std::vector<std::thread> threads;
	std::mutex mutex;
	std::condition_variable start;
	std::condition_variable finish;
	uint64_t generation = 0;
	uint32_t running = 0;
	bool exit = false;

	void (*body)(uint32_t) = nullptr;
	uint32_t count = 0;
	std::atomic<uint32_t> next{ 0 };
	static constexpr uint32_t CHUNK = 256;

	void _run() {
		uint64_t seen = 0;
		std::unique_lock lock(mutex);
		while (true) {
			start.wait(lock, [&] { return exit || generation != seen; });
			if (exit) {
				return;
			}
			seen = generation;
			lock.unlock();
			while (true) {
				const uint32_t from = next.fetch_add(CHUNK, std::memory_order_relaxed);
				if (from >= count) {
					break;
				}
				const uint32_t to = std::min(count, from + CHUNK);
				for (uint32_t i = from; i < to; i++) {
					body(i);
				}
			}
			lock.lock();
			if (--running == 0) {
				finish.notify_one();
			}
		}
	}

public:
	void run(uint32_t p_count, void (*p_body)(uint32_t)) {
		std::unique_lock lock(mutex);
		body = p_body;
		count = p_count;
		next = 0;
		running = (uint32_t)threads.size();
		generation++;
		start.notify_all();
		finish.wait(lock, [&] { return running == 0; });
	}

	explicit PlainPool(int p_threads) {
		for (int i = 0; i < p_threads; i++) {
			threads.emplace_back([this] { _run(); });
		}
	}
	~PlainPool() {
		{
			std::lock_guard lock(mutex);
			exit = true;
		}
		start.notify_all();
		for (std::thread &t : threads) {
			t.join();
		}
	}
};

template <bool WORK>
void BM_Peer_PlainThreadPool_Group(benchmark::State &state) {
	PlainPool pool((int)state.range(0));
	const uint32_t elements = WORK ? WORK_ELEMENTS : TRIVIAL_ELEMENTS;
	for (auto _ : state) {
		pool.run(elements, WORK ? work_element : trivial_element);
	}
	state.SetItemsProcessed(state.iterations() * elements);
}

/* oneTBB: an arena of that many threads (the caller takes part) */

template <bool WORK>
void BM_Peer_TBB_ParallelFor(benchmark::State &state) {
	tbb::task_arena arena((int)state.range(0));
	const uint32_t elements = WORK ? WORK_ELEMENTS : TRIVIAL_ELEMENTS;
	for (auto _ : state) {
		arena.execute([&] {
			tbb::parallel_for(tbb::blocked_range<uint32_t>(0, elements), [](const tbb::blocked_range<uint32_t> &p_range) {
				for (uint32_t i = p_range.begin(); i != p_range.end(); i++) {
					if constexpr (WORK) {
						work_element(i);
					} else {
						trivial_element(i);
					}
				}
			});
		});
	}
	state.SetItemsProcessed(state.iterations() * elements);
}

// One thread as well: the cost of the claims without contention.
BENCHMARK(BM_WorkerThreadPool_Group<false>)->Name("BM_WorkerThreadPool_Group_Trivial")->Arg(1)->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_PlainThreadPool_Group<false>)->Name("BM_Peer_PlainThreadPool_Group_Trivial")->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_TBB_ParallelFor<false>)->Name("BM_Peer_TBB_ParallelFor_Trivial")->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_WorkerThreadPool_Group<true>)->Name("BM_WorkerThreadPool_Group_Work")->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_PlainThreadPool_Group<true>)->Name("BM_Peer_PlainThreadPool_Group_Work")->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_TBB_ParallelFor<true>)->Name("BM_Peer_TBB_ParallelFor_Work")->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::OBJECT);
	return bench_main::run_benchmarks(argc, argv);
}
