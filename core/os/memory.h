#pragma once

// The memory layer: every allocation of the engine goes through it.

#include "core/error/error_macros.h"

#include <new>

class Memory {
public:
	// Size of the header in front of a padded block: the requested size, then a
	// word left to the caller (the array form stores its element count there).
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = 8;
	static constexpr size_t DATA_OFFSET = 16;

	template <bool p_ensure_zero = false>
	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	_FORCE_INLINE_ static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false) { return alloc_static<true>(p_bytes, p_pad_align); }
	static void *alloc_static_nopad(size_t p_bytes, const char *p_description = "");
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	static void *alloc_aligned_static(size_t p_bytes, size_t p_alignment);
	static void free_aligned_static(void *p_memory);

	static uint64_t get_mem_usage() { return 0; }
	static uint64_t get_mem_max_usage() { return 0; }
};

extern template void *Memory::alloc_static<false>(size_t p_bytes, bool p_pad_align);
extern template void *Memory::alloc_static<true>(size_t p_bytes, bool p_pad_align);

// Allocation form of new: takes its block from the memory layer.
void *operator new(size_t p_size, const char *p_description);
void operator delete(void *p_mem, const char *p_description);

// Hooks that later layers give a meaning (objects are told when they are created
// and asked before they are deleted); plain types need nothing.
template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	return p_obj;
}
template <typename T>
_FORCE_INLINE_ bool predelete_handler(T *) {
	return true;
}

#define memnew(m_class) _post_initialize(new ("") m_class)
// The cast keeps a char pointer from choosing the allocating operator new(size_t, const char *).
#define memnew_placement(m_placement, m_class) (new ((void *)(m_placement)) m_class)

template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return; // Refused by the object itself.
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T>
void memdelete_notnull(T *p_class) {
	if (p_class) {
		memdelete(p_class);
	}
}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memalloc_zeroed(m_size) Memory::alloc_static<true>(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

// Arrays whose element count is kept in the block's header.
_FORCE_INLINE_ uint64_t *_get_element_count_ptr(uint8_t *p_ptr) {
	return (uint64_t *)(p_ptr - Memory::DATA_OFFSET + Memory::ELEMENT_OFFSET);
}

template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	// Refuse a count whose byte size cannot be represented.
	if (p_elements > (SIZE_MAX - Memory::DATA_OFFSET) / sizeof(T)) {
		return nullptr;
	}
	size_t len = sizeof(T) * p_elements;
	uint8_t *mem = (uint8_t *)Memory::alloc_static(len, true);
	T *failptr = nullptr;
	ERR_FAIL_NULL_V(mem, failptr);
	*_get_element_count_ptr(mem) = p_elements;
	if constexpr (!std::is_trivially_constructible_v<T>) {
		T *elems = (T *)mem;
		for (size_t i = 0; i < p_elements; i++) {
			new (&elems[i]) T;
		}
	}
	return (T *)mem;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

template <typename T>
size_t memarr_len(const T *p_class) {
	return *_get_element_count_ptr((uint8_t *)p_class);
}

template <typename T>
void memdelete_arr(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		size_t elem_count = memarr_len(p_class);
		for (size_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}

// Allocation policy of the allocator-parametrised containers: plain blocks
// from the memory layer, without size header.
struct DefaultAllocator {
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Typed form: one object per block, constructed in place.
template <typename T>
struct DefaultTypedAllocator {
	template <typename... Args>
	_FORCE_INLINE_ T *new_allocation(Args &&...p_args) {
		void *mem = Memory::alloc_static(sizeof(T), false);
		if (mem == nullptr) [[unlikely]] {
			return nullptr;
		}
		return new (mem) T(std::forward<Args>(p_args)...);
	}
	_FORCE_INLINE_ void delete_allocation(T *p_allocation) {
		p_allocation->~T();
		Memory::free_static(p_allocation, false);
	}
};

// The process-wide recursive mutex.
void lock_global_mutex();
void unlock_global_mutex();

// Whether the calling thread may touch scene nodes.
bool is_thread_node_access_safe();
void set_thread_node_access_safe(bool p_safe);
