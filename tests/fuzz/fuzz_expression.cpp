// Expression: the tokenizer and parser over any text, then evaluation of what
// parses with constant calls only (no side effects), with two named inputs.

#include "core/math/expression.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<Expression> expression;
	expression.instantiate();
	Vector<String> names;
	names.push_back("a");
	names.push_back("b");
	if (expression->parse(fuzz::to_text(p_data, p_size), names) != OK) {
		return 0;
	}
	Array inputs;
	inputs.push_back(3);
	inputs.push_back("text");
	(void)expression->execute(inputs, nullptr, false, true);
	return 0;
}
