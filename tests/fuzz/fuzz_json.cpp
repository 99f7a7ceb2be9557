// The JSON reader; what it reads must write back (at full precision) as JSON
// that reads to a value that writes the same text, and the conversion to
// engine values must hold for any document.

#include "core/io/json.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<JSON> json;
	json.instantiate();
	if (json->parse(fuzz::to_text(p_data, p_size)) != OK) {
		return 0;
	}
	const Variant value = json->get_data();
	const String text = JSON::stringify(value, "", true, true);
	Ref<JSON> again;
	again.instantiate();
	FUZZ_CHECK(again->parse(text) == OK);
	FUZZ_CHECK(JSON::stringify(again->get_data(), "", true, true) == text);
	(void)JSON::to_native(value, false);
	return 0;
}
