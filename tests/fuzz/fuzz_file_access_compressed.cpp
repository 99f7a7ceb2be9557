// The block-compressed file reader (FileAccessCompressed) over an inner file
// that starts with the input: header, block table and blocks, read whole and
// then by seeking.

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<FileAccessMemory> inner;
	inner.instantiate();
	inner->open_custom(p_data, p_size);
	Ref<FileAccessCompressed> file;
	file.instantiate();
	if (file->open_after_magic(inner) != OK) {
		return 0;
	}
	const uint64_t length = file->get_length();
	std::vector<uint8_t> chunk(4096);
	uint64_t total = 0;
	while (!file->eof_reached()) {
		const int64_t got = file->get_buffer(chunk.data(), chunk.size());
		if (got <= 0) {
			break;
		}
		total += (uint64_t)got;
		FUZZ_CHECK(total <= length);
	}
	for (uint64_t at : { length / 2, length, length + 1, uint64_t(0) }) {
		file->seek(at);
		(void)file->get_8();
		(void)file->get_buffer(chunk.data(), 100);
	}
	return 0;
}
