// The OVScript text tokenizer over any text, in normal and in multiline mode,
// with a completion cursor: every token until the end of the input.

#include "fuzz_harness.h"
#include "modules/ovscript/ovscript_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size == 0) {
		return 0;
	}
	// The first byte chooses the mode and the cursor; the rest is the text.
	const uint8_t mode = p_data[0];
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(fuzz::to_text(p_data + 1, p_size - 1));
	tokenizer.set_cursor_position(mode & 7, mode >> 3);
	tokenizer.set_multiline_mode(mode & 1);
	// Each scan consumes input or closes a level, so the stream is finite;
	// the bound catches a tokenizer that stops advancing.
	for (size_t i = 0; i < 4 * p_size + 64; i++) {
		const OVScriptTokenizer::Token token = tokenizer.scan();
		if (token.type == OVScriptTokenizer::Token::TK_EOF) {
			return 0;
		}
	}
	__builtin_trap();
}
