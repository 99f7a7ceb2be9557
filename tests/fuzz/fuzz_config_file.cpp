// ConfigFile's reader, and its writer: what loads must save as text that
// loads again.

#include "core/io/config_file.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(fuzz::to_text(p_data, p_size)) != OK) {
		return 0;
	}
	const String text = config->encode_to_text();
	Ref<ConfigFile> again;
	again.instantiate();
	FUZZ_CHECK(again->parse(text) == OK);
	List<String> sections;
	List<String> sections_again;
	config->get_sections(&sections);
	again->get_sections(&sections_again);
	FUZZ_CHECK(sections.size() == sections_again.size());
	return 0;
}
