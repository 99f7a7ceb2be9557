#include "core/io/zip_io.h"

#include "core/os/memory.h"

void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
	const uint64_t bytes = uint64_t(p_items) * uint64_t(p_size);
	return Memory::alloc_static_zeroed(bytes, false);
}

void zipio_free(void *p_opaque, void *p_address) {
	Memory::free_static(p_address, false);
}
