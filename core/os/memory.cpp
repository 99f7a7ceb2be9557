#include "core/os/memory.h"

#include <cstdlib>
#include <mutex>

template <bool p_ensure_zero>
void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	size_t total = p_bytes;
	if (p_pad_align) {
		if (p_bytes > SIZE_MAX - DATA_OFFSET) {
			total = SIZE_MAX; // Fails in the allocator and is reported below.
		} else {
			total = p_bytes + DATA_OFFSET;
		}
	}
	void *mem = p_ensure_zero ? calloc(1, total) : malloc(total);
	ERR_FAIL_NULL_V(mem, nullptr);
	if (p_pad_align) {
		uint8_t *s8 = (uint8_t *)mem;
		*(uint64_t *)(s8 + SIZE_OFFSET) = p_bytes;
		return s8 + DATA_OFFSET;
	}
	return mem;
}

template void *Memory::alloc_static<false>(size_t p_bytes, bool p_pad_align);
template void *Memory::alloc_static<true>(size_t p_bytes, bool p_pad_align);

void *Memory::alloc_static_nopad(size_t p_bytes, const char *p_description) {
	void *mem = malloc(p_bytes);
	if (mem == nullptr) [[unlikely]] {
		// Reported under the allocation function's name, as the other forms are.
		_err_print_error("alloc_static", __FILE__, __LINE__, "Parameter \"mem\" is null.");
	}
	return mem;
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	uint8_t *mem = (uint8_t *)p_memory;
	if (p_pad_align) {
		mem -= DATA_OFFSET;
		if (p_bytes == 0) {
			free(mem);
			return nullptr;
		}
		// The header is written only once the block has its new size: a failed
		// reallocation leaves the old block and its header as they were.
		if (p_bytes > SIZE_MAX - DATA_OFFSET) {
			mem = nullptr;
		} else {
			mem = (uint8_t *)realloc(mem, p_bytes + DATA_OFFSET);
		}
		ERR_FAIL_NULL_V(mem, nullptr);
		*(uint64_t *)(mem + SIZE_OFFSET) = p_bytes;
		return mem + DATA_OFFSET;
	}

	mem = (uint8_t *)realloc(mem, p_bytes);
	ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
	return mem;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);
	uint8_t *mem = (uint8_t *)p_ptr;
	if (p_pad_align) {
		mem -= DATA_OFFSET;
	}
	free(mem);
}

void *Memory::alloc_aligned_static(size_t p_bytes, size_t p_alignment) {
	if (p_alignment == 0 || (p_alignment & (p_alignment - 1)) != 0 || p_bytes > SIZE_MAX - p_alignment - 3) {
		return nullptr;
	}
	void *p1 = malloc(p_bytes + p_alignment + 3);
	if (p1 == nullptr) {
		return nullptr;
	}
	uintptr_t base = (uintptr_t)p1;
	uintptr_t aligned = (base + p_alignment + 3) & ~(uintptr_t)(p_alignment - 1);
	uint32_t distance = (uint32_t)(aligned - base);
	memcpy((void *)(aligned - sizeof(uint32_t)), &distance, sizeof(uint32_t));
	return (void *)aligned;
}

void Memory::free_aligned_static(void *p_memory) {
	if (p_memory == nullptr) {
		return;
	}
	uint32_t distance;
	memcpy(&distance, (uint8_t *)p_memory - sizeof(uint32_t), sizeof(uint32_t));
	free((uint8_t *)p_memory - distance);
}

void *operator new(size_t p_size, const char *p_description) {
	return Memory::alloc_static_nopad(p_size, p_description);
}

void operator delete(void *p_mem, const char *p_description) {
	// Only reached when a constructor throws; the engine does not throw.
	Memory::free_static(p_mem, false);
}

static std::recursive_mutex &global_mutex() {
	// Constructed on first use and never destroyed, so reports made during
	// static destruction can still take it.
	static std::recursive_mutex *mutex = new std::recursive_mutex;
	return *mutex;
}

void lock_global_mutex() {
	global_mutex().lock();
}

void unlock_global_mutex() {
	global_mutex().unlock();
}

static thread_local bool thread_node_access_safe = false;

bool is_thread_node_access_safe() {
	return thread_node_access_safe;
}

void set_thread_node_access_safe(bool p_safe) {
	thread_node_access_safe = p_safe;
}
