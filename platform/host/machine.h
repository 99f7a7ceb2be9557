#pragma once

// The machine facilities that the Unix OS layer asks the kernel for: the
// absolute-time counter and its time base, memory statistics and the
// executable's path.

#include <cstdint>

namespace host {
namespace machine {

// Converts counter ticks to nanoseconds: ticks * numer / denom.
struct TimeBase {
	uint32_t numer = 0;
	uint32_t denom = 0;
};

// Page counts of the virtual memory statistics. File-backed pages are
// counted among the active and inactive ones and again under `external`.
struct VMStatistics {
	uint64_t active_count = 0;
	uint64_t inactive_count = 0;
	uint64_t speculative_count = 0;
	uint64_t wire_count = 0;
	uint64_t compressor_page_count = 0;
	uint64_t purgeable_count = 0;
	uint64_t external_page_count = 0;
};

// Swap space in bytes.
struct SwapUsage {
	uint64_t total = 0;
	uint64_t avail = 0;
	uint64_t used = 0;
};

// 0 on success, else an error number.
int get_time_base(TimeBase &r_info);
// The counter: monotonic, counts while the machine runs.
uint64_t absolute_time();

// Physical memory in bytes; 0 on success, else -1 with errno set.
int get_memsize(uint64_t &r_bytes);
// 0 on success, else -1.
int get_vm_statistics(VMStatistics &r_stats);
// 0 on success, else -1 with errno set.
int get_swap_usage(SwapUsage &r_usage);
uint64_t get_page_size();

// Writes the executable's path with its terminating zero. When the buffer is
// too small, writes *r_size as the size needed and returns -1; else 0.
int get_executable_path(char *r_buffer, uint32_t *r_size);

} // namespace machine
} // namespace host
