// StringName interning, copying and dropping from 1 to 8 threads, beside GLib's
// quarks and interned strings (one global table under one lock, like ours) and
// a std::mutex + std::unordered_set interner.

#include "bench/bench_main.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int EXISTING_COUNT = 1024;
constexpr int NEW_ITERATIONS = 1 << 16;

std::vector<std::string> existing_texts;
std::vector<StringName> existing_names;
std::atomic<uint32_t> run_counter = 0;

// Writes "n<run>_<thread>_<i>" into p_buf; the same cost for every contender.
const char *unique_text(char *p_buf, uint32_t p_run, uint32_t p_thread, uint32_t p_i) {
	char *c = p_buf;
	*c++ = 'n';
	for (uint32_t v : { p_run, p_thread, p_i }) {
		char digits[10];
		int n = 0;
		do {
			digits[n++] = (char)('0' + v % 10);
			v /= 10;
		} while (v);
		while (n) {
			*c++ = digits[--n];
		}
		*c++ = '_';
	}
	c[-1] = 0;
	return p_buf;
}

// The plain interner: a set of texts under one mutex.
struct StdInterner {
	std::mutex mutex;
	std::unordered_set<std::string> texts;

	const std::string *intern(const char *p_text) {
		std::lock_guard lock(mutex);
		return &*texts.emplace(p_text).first;
	}
	void drop(const char *p_text) {
		std::lock_guard lock(mutex);
		texts.erase(p_text);
	}
};
StdInterner std_interner;

/* Interning a text that is already in the table. */

void BM_InternExisting_StringName(benchmark::State &p_state) {
	int i = p_state.thread_index() * 97;
	for (auto _ : p_state) {
		StringName n(existing_texts[i++ & (EXISTING_COUNT - 1)].c_str());
		benchmark::DoNotOptimize(n._get_data());
	}
}
BENCHMARK(BM_InternExisting_StringName)->ThreadRange(1, 8)->UseRealTime();

void BM_InternExisting_GQuark(benchmark::State &p_state) {
	int i = p_state.thread_index() * 97;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(g_quark_from_string(existing_texts[i++ & (EXISTING_COUNT - 1)].c_str()));
	}
}
BENCHMARK(BM_InternExisting_GQuark)->ThreadRange(1, 8)->UseRealTime();

void BM_InternExisting_GInternString(benchmark::State &p_state) {
	int i = p_state.thread_index() * 97;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(g_intern_string(existing_texts[i++ & (EXISTING_COUNT - 1)].c_str()));
	}
}
BENCHMARK(BM_InternExisting_GInternString)->ThreadRange(1, 8)->UseRealTime();

void BM_InternExisting_StdSet(benchmark::State &p_state) {
	int i = p_state.thread_index() * 97;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(std_interner.intern(existing_texts[i++ & (EXISTING_COUNT - 1)].c_str()));
	}
}
BENCHMARK(BM_InternExisting_StdSet)->ThreadRange(1, 8)->UseRealTime();

/* Interning new texts, kept until the end of the run (GLib never releases them). */

void BM_InternNew_StringName(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	std::vector<StringName> held;
	held.reserve(NEW_ITERATIONS);
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		held.emplace_back(unique_text(buf, run, p_state.thread_index(), i++));
	}
	held.clear(); // After the loop: not timed.
}
BENCHMARK(BM_InternNew_StringName)->ThreadRange(1, 8)->Iterations(NEW_ITERATIONS)->UseRealTime();

void BM_InternNew_GQuark(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(g_quark_from_string(unique_text(buf, run, p_state.thread_index(), i++)));
	}
}
BENCHMARK(BM_InternNew_GQuark)->ThreadRange(1, 8)->Iterations(NEW_ITERATIONS)->UseRealTime();

void BM_InternNew_GInternString(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(g_intern_string(unique_text(buf, run, p_state.thread_index(), i++)));
	}
}
BENCHMARK(BM_InternNew_GInternString)->ThreadRange(1, 8)->Iterations(NEW_ITERATIONS)->UseRealTime();

void BM_InternNew_StdSet(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(std_interner.intern(unique_text(buf, run, p_state.thread_index(), i++)));
	}
}
BENCHMARK(BM_InternNew_StdSet)->ThreadRange(1, 8)->Iterations(NEW_ITERATIONS)->UseRealTime();

/* A new text interned and dropped at once: the entry is created and released each time. */

void BM_InternNewDrop_StringName(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		StringName n(unique_text(buf, run, p_state.thread_index(), i++ & 4095));
		benchmark::DoNotOptimize(n._get_data());
	}
}
BENCHMARK(BM_InternNewDrop_StringName)->ThreadRange(1, 8)->UseRealTime();

void BM_InternNewDrop_StdSet(benchmark::State &p_state) {
	const uint32_t run = run_counter++;
	char buf[48];
	uint32_t i = 0;
	for (auto _ : p_state) {
		const char *text = unique_text(buf, run, p_state.thread_index(), i++ & 4095);
		benchmark::DoNotOptimize(std_interner.intern(text));
		std_interner.drop(text);
	}
}
BENCHMARK(BM_InternNewDrop_StdSet)->ThreadRange(1, 8)->UseRealTime();

/* Copying and dropping a name: one shared by all threads, or one per thread. */

void BM_CopyDrop_StringName(benchmark::State &p_state) {
	const StringName &source = existing_names[p_state.range(0) ? p_state.thread_index() : 0];
	for (auto _ : p_state) {
		StringName copy = source;
		benchmark::DoNotOptimize(copy._get_data());
	}
}
BENCHMARK(BM_CopyDrop_StringName)->ArgName("per_thread")->Arg(0)->Arg(1)->ThreadRange(1, 8)->UseRealTime();

// The nearest standard peer: a shared pointer to an immutable text.
std::vector<std::shared_ptr<const std::string>> shared_texts;

void BM_CopyDrop_SharedPtr(benchmark::State &p_state) {
	const std::shared_ptr<const std::string> &source = shared_texts[p_state.range(0) ? p_state.thread_index() : 0];
	for (auto _ : p_state) {
		std::shared_ptr<const std::string> copy = source;
		benchmark::DoNotOptimize(copy.get());
	}
}
BENCHMARK(BM_CopyDrop_SharedPtr)->ArgName("per_thread")->Arg(0)->Arg(1)->ThreadRange(1, 8)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
	StringName::setup();
	for (int i = 0; i < EXISTING_COUNT; i++) {
		existing_texts.push_back("existing_name_" + std::to_string(i));
		existing_names.emplace_back(existing_texts.back().c_str());
		g_quark_from_string(existing_texts.back().c_str());
		g_intern_string(existing_texts.back().c_str());
		std_interner.intern(existing_texts.back().c_str());
		shared_texts.push_back(std::make_shared<const std::string>(existing_texts.back()));
	}

	const int result = bench_main::run_benchmarks(argc, argv);

	existing_names.clear();
	StringName::cleanup();
	return result;
}
