// ZIP archives mounted as packs: the central directory through minizip and
// the engine's file layer, then every mounted file opened and read.

#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	const String path = fuzz::write_scratch("input.zip", p_data, p_size);
	PackedData *packs = memnew(PackedData);
	packs->add_pack_source(ZipArchive::get_singleton());
	if (packs->add_pack(path, true, 0) == OK) {
		fuzz::read_packed_tree();
	}
	memdelete(packs);
	return 0;
}
