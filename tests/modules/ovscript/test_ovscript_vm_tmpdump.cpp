#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_disassembler.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_utils.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
class OVScriptVMDump : public OVScriptAnalyzerTest {};
TEST_F(OVScriptVMDump, Dump) {
	const char *src = getenv("VMSRC");
	if (!src) return;
	std::string s(src);
	for (size_t p; (p = s.find("\\n")) != std::string::npos;) s.replace(p, 2, "\n");
	for (size_t p; (p = s.find("\\t")) != std::string::npos;) s.replace(p, 2, "\t");
	auto a = analyze_text(s);
	Ref<OVScript> r; r.instantiate(); r->source_path = "res://x.ov"; r->source_path_set = true;
	OVScriptCompiler c; c.compile(&a->parser, r.ptr(), false);
	for (const KeyValue<StringName, OVScriptFunction *> &E : r->functions) printf("%s\n", to_std(OVScriptDisassembler::disassemble(E.value)).c_str());
}
