// The OVScript binary token stream reader over any bytes, and a replay of
// every token of what it accepts.

#include "fuzz_harness.h"
#include "modules/ovscript/ovscript_tokenizer_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	OVScriptTokenizerBuffer tokenizer;
	if (tokenizer.set_code_buffer(fuzz::to_bytes(p_data, p_size)) != OK) {
		return 0;
	}
	// Tokens, one newline per line start and at the end, and the indentation
	// tokens, each at most once per token: the bound catches a stuck replay.
	for (size_t i = 0; i < 4 * p_size + 64; i++) {
		if (tokenizer.scan().type == OVScriptTokenizer::Token::TK_EOF) {
			return 0;
		}
	}
	__builtin_trap();
}
