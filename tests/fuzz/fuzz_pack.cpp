// Resource packs ("OVPC"): the header, the directory and its entries, as
// mounting a pack reads them; every mounted file is then opened and read.

#include "core/io/file_access_pack.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	const String path = fuzz::write_scratch("input.pck", p_data, p_size);
	PackedData *packs = memnew(PackedData);
	if (packs->add_pack(path, true, 0) == OK) {
		fuzz::read_packed_tree();
	}
	memdelete(packs);
	return 0;
}
