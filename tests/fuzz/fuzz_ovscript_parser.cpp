// The OVScript parser over any text: the whole grammar with its recovery,
// with and without class bodies, and the binary entry over the same bytes.

#include "fuzz_harness.h"
#include "modules/ovscript/ovscript_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	const String text = fuzz::to_text(p_data, p_size);
	{
		OVScriptParser parser;
		(void)parser.parse(text, "res://fuzz.ov", true);
		// A second parse on the same object starts from a clean state.
		(void)parser.parse(text, "res://fuzz.ov", false);
	}
	{
		OVScriptParser parser;
		(void)parser.parse_binary_tokens(fuzz::to_bytes(p_data, p_size), "res://fuzz.ovc");
	}
	return 0;
}
