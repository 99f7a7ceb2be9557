#include "platform/host/machine.h"

#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace host {
namespace machine {

int get_time_base(TimeBase &r_info) {
	// The counter counts nanoseconds.
	r_info.numer = 1;
	r_info.denom = 1;
	return 0;
}

uint64_t absolute_time() {
	struct timespec ts = {};
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

namespace {

// The fields of /proc/meminfo that the statistics use, in kibibytes.
struct MemInfo {
	uint64_t total = 0;
	uint64_t free = 0;
	uint64_t active = 0;
	uint64_t inactive = 0;
	uint64_t active_file = 0;
	uint64_t inactive_file = 0;
};

bool read_meminfo(MemInfo &r_info) {
	FILE *f = fopen("/proc/meminfo", "r");
	if (!f) {
		return false;
	}
	char line[256];
	while (fgets(line, sizeof(line), f)) {
		char key[64];
		unsigned long long value = 0;
		if (sscanf(line, "%63[^:]: %llu", key, &value) != 2) {
			continue;
		}
		if (!strcmp(key, "MemTotal")) {
			r_info.total = value;
		} else if (!strcmp(key, "MemFree")) {
			r_info.free = value;
		} else if (!strcmp(key, "Active")) {
			r_info.active = value;
		} else if (!strcmp(key, "Inactive")) {
			r_info.inactive = value;
		} else if (!strcmp(key, "Active(file)")) {
			r_info.active_file = value;
		} else if (!strcmp(key, "Inactive(file)")) {
			r_info.inactive_file = value;
		}
	}
	fclose(f);
	return r_info.total != 0;
}

} // namespace

int get_memsize(uint64_t &r_bytes) {
	struct sysinfo info = {};
	if (sysinfo(&info) != 0) {
		return -1;
	}
	r_bytes = (uint64_t)info.totalram * info.mem_unit;
	return 0;
}

uint64_t get_page_size() {
	const long size = sysconf(_SC_PAGESIZE);
	return size > 0 ? (uint64_t)size : 4096;
}

int get_vm_statistics(VMStatistics &r_stats) {
	MemInfo mi;
	if (!read_meminfo(mi)) {
		return -1;
	}
	const uint64_t page_kib = get_page_size() / 1024;
	r_stats = VMStatistics();
	r_stats.active_count = mi.active / page_kib;
	r_stats.inactive_count = mi.inactive / page_kib;
	// What the kernel holds outside the page lists counts as wired.
	const uint64_t listed = mi.free + mi.active + mi.inactive;
	r_stats.wire_count = mi.total > listed ? (mi.total - listed) / page_kib : 0;
	r_stats.external_page_count = (mi.active_file + mi.inactive_file) / page_kib;
	return 0;
}

int get_swap_usage(SwapUsage &r_usage) {
	struct sysinfo info = {};
	if (sysinfo(&info) != 0) {
		return -1;
	}
	r_usage.total = (uint64_t)info.totalswap * info.mem_unit;
	r_usage.avail = (uint64_t)info.freeswap * info.mem_unit;
	r_usage.used = r_usage.total - r_usage.avail;
	return 0;
}

int get_executable_path(char *r_buffer, uint32_t *r_size) {
	char path[PATH_MAX + 1];
	const ssize_t len = readlink("/proc/self/exe", path, PATH_MAX);
	if (len < 0) {
		if (*r_size > 0) {
			r_buffer[0] = 0;
		}
		return 0;
	}
	path[len] = 0;
	if ((uint64_t)len + 1 > *r_size) {
		*r_size = (uint32_t)len + 1;
		return -1;
	}
	memcpy(r_buffer, path, (size_t)len + 1);
	return 0;
}

} // namespace machine
} // namespace host
