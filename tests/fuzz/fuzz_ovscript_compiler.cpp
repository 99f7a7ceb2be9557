// The OVScript analyzer and compiler over any text that parses: analysis,
// then compilation into a script, and every compiled function checked by
// the byte-code verifier. A function that fails the verifier is a finding.

#include "fuzz_harness.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_disassembler.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/main/node.h"

#include <cstdio>
#include <cstdlib>

namespace {

void start_language() {
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	fuzz::start_with_files();
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_class<Node>();
	ClassDB::register_class<OVScript>();
	ClassDB::register_class<OVScriptNativeClass>();
	OVScriptLanguage *language = memnew(OVScriptLanguage);
	language->init();
	memnew(OVScriptCache);
	OVScriptUtilityRegistry::register_functions();
}

void verify_function(const OVScriptFunction *p_function) {
	if (!p_function) {
		return;
	}
	String error;
	if (!OVScriptDisassembler::verify(p_function, &error)) {
		fprintf(stderr, "Compiled function \"%s\" fails verification: %s\n%s\n", String(p_function->name).utf8().get_data(), error.utf8().get_data(), OVScriptDisassembler::disassemble(p_function).utf8().get_data());
		abort();
	}
	for (const OVScriptFunction *lambda : p_function->lambda_functions) {
		verify_function(lambda);
	}
}

void verify_script(const OVScript *p_script) {
	for (const KeyValue<StringName, OVScriptFunction *> &E : p_script->functions) {
		verify_function(E.value);
	}
	verify_function(p_script->implicit_initializer);
	verify_function(p_script->implicit_ready);
	verify_function(p_script->static_initializer);
	for (const KeyValue<StringName, Ref<OVScript>> &E : p_script->inner_classes) {
		verify_script(E.value.ptr());
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	start_language();
	const String text = fuzz::to_text(p_data, p_size);
	OVScriptParser parser;
	if (parser.parse(text, "res://fuzz.ov") != OK) {
		return 0;
	}
	OVScriptAnalyzer analyzer(&parser);
	if (analyzer.analyze() != OK) {
		return 0;
	}
	Ref<OVScript> script;
	script.instantiate();
	script->set_path_cache("res://fuzz.ov");
	OVScriptCompiler compiler;
	if (compiler.compile(&parser, script.ptr()) == OK) {
		verify_script(script.ptr());
	}
	script->clear();
	return 0;
}
