// The in-place rewrites of a binary resource file: renaming its dependencies
// and giving it a unique id copy the file field by field into a temporary
// file and replace it, so every length and count they copy comes from the
// file. The run uses the seeds of the binary resource loader.

#include "core/io/file_access.h"
#include "core/io/resource_format_binary.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	const String path = "res://input.res";

	Ref<ResourceFormatLoaderBinary> loader;
	loader.instantiate();
	HashMap<String, String> renames;
	renames["res://a.res"] = "res://b.res";
	renames["uid://abc"] = "res://c.tres";
	fuzz::write_scratch("input.res", p_data, p_size);
	(void)loader->rename_dependencies(path, renames);

	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	fuzz::write_scratch("input.res", p_data, p_size);
	(void)saver->set_uid(path, 12345);
	return 0;
}
