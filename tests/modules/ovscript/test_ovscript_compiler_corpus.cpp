// Every function the compiler emits for a corpus of scripts passes the
// byte-code verifier: a generated program that uses every kind of member and
// statement at scale, and scripts dense in the forms that take the most
// care (typed and untyped operands, every loop form, match patterns,
// lambdas, calls of every kind, inner classes, static data).

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_disassembler.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/support/ovscript_script_generator.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks a function and the lambdas compiled inside it; counts them.
void corpus_verify_function(const OVScriptFunction *p_function, const std::string &p_where, int &r_count) {
	if (!p_function) {
		return;
	}
	String error;
	EXPECT_TRUE(OVScriptDisassembler::verify(p_function, &error)) << p_where << "." << to_std(String(p_function->name)) << ": " << to_std(error) << "\n"
																	 << to_std(OVScriptDisassembler::disassemble(p_function));
	r_count++;
	for (const OVScriptFunction *lambda : p_function->lambda_functions) {
		corpus_verify_function(lambda, p_where, r_count);
	}
}

void corpus_verify_script(const OVScript *p_script, const std::string &p_where, int &r_count) {
	for (const KeyValue<StringName, OVScriptFunction *> &E : p_script->functions) {
		corpus_verify_function(E.value, p_where, r_count);
	}
	corpus_verify_function(p_script->implicit_initializer, p_where, r_count);
	corpus_verify_function(p_script->implicit_ready, p_where, r_count);
	corpus_verify_function(p_script->static_initializer, p_where, r_count);
	for (const KeyValue<StringName, Ref<OVScript>> &E : p_script->inner_classes) {
		corpus_verify_script(E.value.ptr(), p_where + "::" + to_std(String(E.key)), r_count);
	}
}

const char *const corpus_scripts[] = {
	// Typed and untyped arithmetic, comparisons, conversions and casts.
	"extends Node\n"
	"var a := 1\nvar b: float = 2\nvar c = \"x\"\n"
	"func f(x: int, y, z: float = 0.5) -> float:\n"
	"\tvar s := x + a * 2 - int(z) % 3\n"
	"\tvar t = y + x\n"
	"\tvar u: float = s / 2 + b\n"
	"\tvar v := str(t) + str(c)\n"
	"\tif s > 3 and u < 10.0 or not v.is_empty():\n"
	"\t\tu += 1\n"
	"\treturn u if t else -u\n"
	"func g(n: Node) -> Node2D:\n"
	"\tvar m := n as Node2D\n"
	"\tif n is Node2D:\n"
	"\t\treturn n\n"
	"\treturn m\n",
	// Every loop form, break and continue, match with each pattern kind.
	"func loops(items: Array[int], d: Dictionary, text: String, p: PackedVector2Array) -> int:\n"
	"\tvar total := 0\n"
	"\tfor i in 10:\n\t\ttotal += i\n"
	"\tfor i in range(2, 20, 3):\n\t\tif i == 5:\n\t\t\tcontinue\n\t\ttotal -= i\n"
	"\tfor x in items:\n\t\ttotal += x\n"
	"\tfor k in d:\n\t\ttotal += len(str(k))\n"
	"\tfor ch in text:\n\t\ttotal += ch.length()\n"
	"\tfor v in p:\n\t\ttotal += int(v.x)\n"
	"\tfor f in 2.5:\n\t\ttotal += int(f)\n"
	"\tfor w: int in [1, 2, 3]:\n\t\ttotal += w\n"
	"\twhile total > 100:\n\t\ttotal /= 2\n\t\tif total == 7:\n\t\t\tbreak\n"
	"\tmatch total:\n"
	"\t\t0, 1:\n\t\t\ttotal = -1\n"
	"\t\t[var first, 2, ..]:\n\t\t\ttotal = first\n"
	"\t\t{\"k\": var kv}:\n\t\t\ttotal = kv\n"
	"\t\tvar other when other > 50:\n\t\t\ttotal = other\n"
	"\t\t_:\n\t\t\tpass\n"
	"\treturn total\n",
	// Containers, properties, keyed and indexed access, compound assignment through chains.
	"var v := Vector2(1, 2)\nvar arr: Array[Vector2] = [Vector2(), Vector2(1, 1)]\nvar dict: Dictionary[String, int] = {\"a\": 1}\n"
	"func access() -> void:\n"
	"\tv.x += 1\n"
	"\tarr[0].y = v.x\n"
	"\tdict[\"b\"] = dict[\"a\"] + arr.size()\n"
	"\tvar m := {1: [1, 2], \"s\": {\"t\": 3}}\n"
	"\tm[1][0] += 5\n"
	"\tvar packed := PackedInt32Array([1, 2, 3])\n"
	"\tpacked[1] = packed[0] * 2\n"
	"\tvar t := Transform2D()\n"
	"\tt.origin.x = 3\n",
	// Calls of every kind: own, static, engine, builtin methods and statics, utilities, super, signals, lambdas.
	"extends Node\n"
	"signal hit(amount: int)\n"
	"static var count := 0\n"
	"static func make() -> int:\n\tcount += 1\n\treturn count\n"
	"func _ready() -> void:\n"
	"\tvar n := get_child_count()\n"
	"\tadd_to_group(\"g\")\n"
	"\tvar s := \"abc\".to_upper().substr(1)\n"
	"\tvar z := Vector2.from_angle(0.5)\n"
	"\tvar m := maxi(n, 3) + absi(-2)\n"
	"\tvar r := range(3)\n"
	"\thit.emit(m)\n"
	"\tvar add := func(a: int, b: int = 1) -> int: return a + b + n\n"
	"\tvar own := func(): return make() + get_child_count()\n"
	"\tprint(add.call(1), own.call(), s, z, r, Color8(1, 2, 3))\n"
	"\tset_process(true)\n"
	"\tawait get_tree().process_frame\n"
	"\tawait hit\n",
	// Inner classes, inheritance between them, constructors, getters and setters.
	"class Base:\n"
	"\tvar x: int = 1\n"
	"\tfunc _init(start: int = 0) -> void:\n\t\tx = start\n"
	"\tfunc get_x() -> int:\n\t\treturn x\n"
	"class Derived extends Base:\n"
	"\tvar y := 2:\n\t\tset(value):\n\t\t\ty = clampi(value, 0, 10)\n\t\tget:\n\t\t\treturn y * 2\n"
	"\tfunc get_x() -> int:\n\t\treturn super.get_x() + y\n"
	"func use() -> int:\n"
	"\tvar d := Derived.new(3)\n"
	"\td.y = 20\n"
	"\tvar b: Base = d\n"
	"\treturn b.get_x() + d.y\n",
};

} // namespace

using OVScriptCompilerCorpusTest = OVScriptAnalyzerTest;

TEST_F(OVScriptCompilerCorpusTest, EveryEmittedFunctionPassesTheVerifier) {
	std::vector<std::string> sources(std::begin(corpus_scripts), std::end(corpus_scripts));
	sources.push_back(ovscript_script_generator::generate_analyzable(3000));
	int functions = 0;
	for (size_t i = 0; i < sources.size(); i++) {
		const std::string path = "corpus_" + std::to_string(i) + ".ov";
		write_script(path, sources[i]);
		std::unique_ptr<AnalyzedScript> analyzed = analyze_text(sources[i], ("res://" + path).c_str());
		ASSERT_TRUE(analyzed->errors().empty()) << "script " << i << ": " << analyzed->errors()[0];
		Ref<OVScript> script;
		script.instantiate();
		script->set_path_cache(String::utf8(("res://" + path).c_str()));
		OVScriptCompiler compiler;
		ASSERT_EQ(compiler.compile(&analyzed->parser, script.ptr()), OK) << "script " << i << ": " << compiler.get_error_line() << ": " << to_std(compiler.get_error_message());
		corpus_verify_script(script.ptr(), "script " + std::to_string(i), functions);
		script->clear();
	}
	EXPECT_GT(functions, 200);
}
