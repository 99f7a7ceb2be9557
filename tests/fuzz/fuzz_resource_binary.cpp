// The binary resource loader ("RSRC", and "RSCC" when compressed): the
// header, the tables and every resource, as ResourceLoader loads a file, and
// the lighter header-only readers.

#include "core/io/file_access.h"
#include "core/io/resource_format_binary.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	fuzz::write_scratch("input.res", p_data, p_size);
	const String path = "res://input.res";

	Ref<ResourceFormatLoaderBinary> loader;
	loader.instantiate();
	Error err = OK;
	Ref<Resource> res = loader->load(path, "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	res.unref();

	List<String> dependencies;
	loader->get_dependencies(path, &dependencies, true);
	HashSet<StringName> classes;
	loader->get_classes_used(path, &classes);
	(void)loader->get_resource_type(path);
	(void)loader->get_resource_script_class(path);
	return 0;
}
