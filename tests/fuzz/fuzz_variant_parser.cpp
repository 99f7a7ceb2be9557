// The text notation of values (VariantParser), as settings and text
// resources hold it; what parses must write back as text that parses to a
// value that writes the same text.

#include "core/variant/variant_parser.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

static Error parse_text(const String &p_text, Variant &r_value) {
	VariantParser::StreamString ss;
	ss.s = p_text;
	String err;
	int line = 0;
	return VariantParser::parse(&ss, r_value, err, line);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Variant value;
	if (parse_text(fuzz::to_text(p_data, p_size), value) != OK) {
		return 0;
	}
	String written;
	if (VariantWriter::write_to_string(value, written) != OK) {
		return 0;
	}
	Variant again;
	FUZZ_CHECK(parse_text(written, again) == OK);
	String written_again;
	FUZZ_CHECK(VariantWriter::write_to_string(again, written_again) == OK);
	FUZZ_CHECK(written_again == written);
	return 0;
}
