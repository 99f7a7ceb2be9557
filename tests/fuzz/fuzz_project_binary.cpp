// "project.binary", the exported settings file: its header, its entries and
// their values, loaded into a store of its own for each input.

#include "core/config/project_settings.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	const String path = fuzz::write_scratch("project.binary", p_data, p_size);
	ProjectSettings *settings = memnew(ProjectSettings);
	(void)settings->_load_settings_binary(path);
	memdelete(settings);
	return 0;
}
