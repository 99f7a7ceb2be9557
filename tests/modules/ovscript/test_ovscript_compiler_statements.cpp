// Function bodies: the statements, loops, match and its patterns, locals and
// return, as the operations the compiler asks of a recording code generator;
// and whole functions (default arguments, implicit initializers) read back
// from the byte code as disassembly.

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_disassembler.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/support/ovscript_recording_codegen.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Compiles one function body of an already compiled script into any code
// generator, the way the function compiler does after the signature.
struct OVScriptCompilerStatementsAccess {
	static Error compile_body(OVScriptCompiler &p_compiler, const OVScriptParser *p_parser, OVScript *p_script, const OVScriptParser::FunctionNode *p_function, OVScriptCodeGenerator *p_generator) {
		p_compiler.parser = p_parser;
		p_compiler.main_script = p_script;
		OVScriptCompiler::CompileContext c;
		c.script = p_script;
		c.class_node = p_parser->get_root_class();
		c.function_node = p_function;
		c.function_name = p_function->identifier->name;
		c.generator = p_generator;
		c.is_static = p_function->is_static;
		for (int i = 0; i < p_function->parameters.size(); i++) {
			const OVScriptDataType type = p_compiler.runtime_type_from_datatype(p_function->parameters[i]->get_datatype(), p_script);
			c.parameters[p_function->parameters[i]->identifier->name] = OVScriptCodeGenerator::Address(OVScriptCodeGenerator::Address::FUNCTION_PARAMETER, i, type);
		}
		return p_compiler.compile_block(c, p_function->body, true, false);
	}
	static void set_depth(OVScriptCompiler &p_compiler, int p_depth) { p_compiler.compile_depth = p_depth; }
	static int max_depth() { return OVScriptCompiler::MAX_COMPILE_DEPTH; }
};

namespace {

// Numbers the locals it is asked for, and answers whether a slot is dirty as told.
class CompilerStatementsRecorder : public OVScriptRecordingCodegen {
public:
	uint32_t next_local = 0;
	bool dirty = false;

	virtual uint32_t add_local(const StringName &p_name, const OVScriptDataType &p_type) override {
		const std::string type = type_text(p_type);
		log("declare local" + std::to_string(next_local) + " " + name_text(p_name) + (type.empty() ? "" : ":" + type));
		return next_local++;
	}
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_value) override {
		return add_or_get_constant(p_value);
	}
	virtual bool is_local_dirty(const Address &p_address) override { return dirty; }
};

std::string compiler_statements_listing(const OVScriptFunction *p_function) {
	return p_function ? to_std(OVScriptDisassembler::disassemble(p_function)) : std::string("<no function>");
}

int compiler_statements_count(const std::vector<std::string> &p_lines, const std::string &p_line) {
	int count = 0;
	for (const std::string &line : p_lines) {
		count += line == p_line;
	}
	return count;
}

std::string compiler_statements_join(const std::vector<std::string> &p_lines) {
	std::string out;
	for (const std::string &line : p_lines) {
		out += line + "\n";
	}
	return out;
}

struct CompilerStatementsCase {
	const char *source; // Defines "f".
	const char *lines; // What its body asks of the generator, one operation per line.
};

} // namespace

class OVScriptCompilerStatementsTest : public OVScriptAnalyzerTest {
protected:
	std::unique_ptr<AnalyzedScript> analyzed;
	Ref<OVScript> script;
	Error error = OK;
	std::string message;
	int line = -1;

	// Analyzes and compiles a whole source; the analysis must be clean.
	void compile_source(const std::string &p_source) {
		analyzed = analyze_text(p_source);
		ASSERT_TRUE(analyzed->errors().empty()) << p_source << analyzed->errors()[0];
		script.instantiate();
		script->source_path = "res://test.ov";
		script->source_path_set = true;
		OVScriptCompiler compiler;
		error = compiler.compile(&analyzed->parser, script.ptr(), false);
		message = to_std(compiler.get_error_message());
		line = compiler.get_error_line();
	}

	OVScriptParser::FunctionNode *function_node(const char *p_name) const {
		const OVScriptParser::ClassNode::Member *member = analyzed->member(p_name);
		return member && member->type == OVScriptParser::ClassNode::Member::FUNCTION ? member->function : nullptr;
	}

	// Compiles the body of "f" again into a recorder.
	Error record(CompilerStatementsRecorder &r_recorder, const char *p_function = "f") {
		OVScriptCompiler compiler;
		const Error err = OVScriptCompilerStatementsAccess::compile_body(compiler, &analyzed->parser, script.ptr(), function_node(p_function), &r_recorder);
		message = to_std(compiler.get_error_message());
		line = compiler.get_error_line();
		return err;
	}

	const OVScriptFunction *function(const char *p_name) const {
		OVScriptFunction *const *found = script->functions.getptr(p_name);
		return found ? *found : nullptr;
	}

	// The function is well formed byte code.
	void expect_verified(const OVScriptFunction *p_function) const {
		ASSERT_NE(p_function, nullptr);
		String verify_error;
		EXPECT_TRUE(OVScriptDisassembler::verify(p_function, &verify_error)) << to_std(verify_error) << "\n"
																					  << compiler_statements_listing(p_function);
	}

	void run_cases(const CompilerStatementsCase *p_cases, int p_count) {
		for (int i = 0; i < p_count; i++) {
			const CompilerStatementsCase &test = p_cases[i];
			SCOPED_TRACE(test.source);
			compile_source(test.source);
			ASSERT_EQ(error, OK) << message;
			expect_verified(function("f"));
			CompilerStatementsRecorder recorder;
			ASSERT_EQ(record(recorder), OK) << message;
			EXPECT_EQ(compiler_statements_join(recorder.lines), test.lines);
			EXPECT_EQ(recorder.temporaries_in_use, 0);
			EXPECT_EQ(recorder.pops_past_empty, 0);
		}
	}
};

TEST_F(OVScriptCompilerStatementsTest, StatementsAndLoops) {
	const CompilerStatementsCase cases[] = {
		// assert, breakpoint and pass leave nothing but their line marks.
		{ "func f():\n\tassert(false)\n\tbreakpoint\n\tpass\n",
				"start_block\nline 2\nline 3\nline 4\nend_block\n" },
		// A bare return returns nil; a void function returns null whatever it computed.
		{ "func f():\n\treturn\n", "start_block\nline 2\nreturn nil\nend_block\n" },
		{ "func g():\n\tpass\nfunc f() -> void:\n\treturn g()\n",
				"start_block\n"
				"line 4\n"
				"call_self tmp0 = g()\n"
				"return null:Nil\n"
				"end_block\n" },
		// Branch blocks declare and clear their own locals; an elif is the else's block.
		{ "func f(a):\n\tif a:\n\t\tvar t = [1]\n\telif a == 2:\n\t\tvar n: int = 2\n\telse:\n\t\tpass\n",
				"start_block\n"
				"line 2\n"
				"if param0\n"
				"start_block\n"
				"declare local0 t\n"
				"line 3\n"
				"construct_array tmp0:Array = (1:int)\n"
				"assign local0 = tmp0:Array\n"
				"clear local0\n"
				"end_block\n"
				"else\n"
				"start_block\n"
				"line 4\n"
				"binary tmp0 = param0 == 2:int\n"
				"if tmp0\n"
				"start_block\n"
				"declare local1 n:int\n"
				"line 5\n"
				"assign local1:int = 2:int\n"
				"end_block\n"
				"else\n"
				"start_block\n"
				"line 7\n"
				"end_block\n"
				"endif\n"
				"end_block\n"
				"endif\n"
				"end_block\n" },
		// The loop body's locals are declared before the body and cleared after the loop.
		{ "func f(n):\n\twhile n > 0:\n\t\tvar s = str(n)\n\t\tn -= 1\n\t\tif s:\n\t\t\tcontinue\n\t\tbreak\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"start_while\n"
				"binary tmp0 = param0 > 0:int\n"
				"while tmp0\n"
				"declare local0 s\n"
				"start_block\n"
				"line 3\n"
				"call_utility tmp0:String = str(param0)\n"
				"assign local0 = tmp0:String\n"
				"line 4\n"
				"binary tmp0 = param0 - 1:int\n"
				"assign param0 = tmp0\n"
				"line 5\n"
				"if local0\n"
				"start_block\n"
				"line 6\n"
				"continue\n"
				"end_block\n"
				"endif\n"
				"line 7\n"
				"break\n"
				"end_block\n"
				"endwhile\n"
				"clear local0\n"
				"end_block\n"
				"end_block\n" },
		// A range loop hands its bounds over without building an Array.
		{ "func f():\n\tfor i in range(5):\n\t\tpass\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"declare local0 i:int\n"
				"start_for\n"
				"for_range 0:int, 5:int, 1:int\n"
				"for local0:int\n"
				"start_block\n"
				"line 3\n"
				"end_block\n"
				"endfor\n"
				"end_block\n"
				"end_block\n" },
		{ "func f(a: int):\n\tfor i in range(a, 5):\n\t\tpass\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"declare local0 i:int\n"
				"start_for\n"
				"for_range param0:int, 5:int, 1:int\n"
				"for local0:int\n"
				"start_block\n"
				"line 3\n"
				"end_block\n"
				"endfor\n"
				"end_block\n"
				"end_block\n" },
		{ "func f(a: int, b: int, c: int):\n\tfor i in range(a, b, c):\n\t\tpass\n",
				"start_block\nline 2\nstart_block\ndeclare local0 i:int\nstart_for\nfor_range param0:int, param1:int, param2:int\nfor local0:int\nstart_block\nline 3\nend_block\nendfor\nend_block\nend_block\n" },
		// A method named range on another value is no range loop.
		{ "class R:\n\tfunc range(n):\n\t\treturn [n]\nfunc f(r: R):\n\tfor x in r.range(3):\n\t\tvar y\n",
				"start_block\n"
				"line 5\n"
				"start_block\n"
				"declare local0 x\n"
				"start_for\n"
				"call tmp0 = param0:class set.range(3:int)\n"
				"for_container tmp0\n"
				"for local0\n"
				"declare local1 y\n"
				"start_block\n"
				"line 6\n"
				"clear local1\n"
				"end_block\n"
				"endfor\n"
				"clear local1\n"
				"end_block\n"
				"end_block\n" },
		// Locals without initializer: a builtin one is reset, a class-typed
		// one only inside a loop, and constants take no code.
		{ "func f():\n\tconst K = 7\n\tvar x: int\n\tvar n: Node\n\tvar y = K\n\tfor i in [1]:\n\t\tvar m: Node\n",
				"start_block\n"
				"declare local0 K:int\n"
				"declare local1 x:int\n"
				"declare local2 n:Node\n"
				"declare local3 y\n"
				"line 2\n"
				"line 3\n"
				"clear local1:int\n"
				"line 4\n"
				"line 5\n"
				"assign local3 = 7:int\n"
				"line 6\n"
				"start_block\n"
				"declare local4 i\n"
				"start_for\n"
				"construct_array tmp0:Array = (1:int)\n"
				"for_container tmp0:Array\n"
				"for local4\n"
				"declare local5 m:Node\n"
				"start_block\n"
				"line 7\n"
				"clear local5:Node\n"
				"end_block\n"
				"endfor\n"
				"clear local5:Node\n"
				"end_block\n"
				"end_block\n" },
	};
	run_cases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(OVScriptCompilerStatementsTest, MatchAndItsPatterns) {
	const CompilerStatementsCase cases[] = {
		// Each further branch is the else of the one before; one endif per branch.
		{ "func f(x):\n\tmatch x:\n\t\t1, 2:\n\t\t\tpass\n\t\t\"abc\":\n\t\t\tpass\n\t\t_:\n\t\t\tpass\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"declare local0 @match_value\n"
				"assign local0 = param0\n"
				"declare local1 @match_type:int\n"
				"call_utility local1:int = typeof(local0)\n"
				"start_block\n"
				"line 3\n"
				"binary tmp1:bool = local1:int == 2:int\n"
				"and_left tmp1:bool\n"
				"binary tmp2:bool = local0 == 1:int\n"
				"and_right tmp2:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"or_left tmp0\n"
				"binary tmp1:bool = local1:int == 2:int\n"
				"and_left tmp1:bool\n"
				"binary tmp2:bool = local0 == 2:int\n"
				"and_right tmp2:bool\n"
				"end_and tmp1:bool\n"
				"or_right tmp1:bool\n"
				"end_or tmp0\n"
				"if tmp0\n"
				"start_block\n"
				"line 4\n"
				"end_block\n"
				"end_block\n"
				"else\n"
				"start_block\n"
				"line 5\n"
				"binary tmp1:bool = local1:int == 4:int\n"
				"binary tmp2:bool = local1:int == 21:int\n"
				"binary tmp1:bool = tmp1:bool or tmp2:bool\n"
				"and_left tmp1:bool\n"
				"binary tmp2:bool = local0 == \"abc\":String\n"
				"and_right tmp2:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"if tmp0\n"
				"start_block\n"
				"line 6\n"
				"end_block\n"
				"end_block\n"
				"else\n"
				"start_block\n"
				"line 7\n"
				"assign_true tmp0\n"
				"if tmp0\n"
				"start_block\n"
				"line 8\n"
				"end_block\n"
				"end_block\n"
				"endif\n"
				"endif\n"
				"endif\n"
				"end_block\n"
				"end_block\n" },
		{ "func f(x):\n\tmatch x:\n\t\t[1, ..]:\n\t\t\tpass\n\t\t[var a, 2] when a > 0:\n\t\t\treturn a\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"declare local0 @match_value\n"
				"assign local0 = param0\n"
				"declare local1 @match_type:int\n"
				"call_utility local1:int = typeof(local0)\n"
				"start_block\n"
				"line 3\n"
				"binary tmp1:bool = local1:int == 28:int\n"
				"and_left tmp1:bool\n"
				"call_language_utility tmp2:int = len(local0)\n"
				"binary tmp3:bool = tmp2:int >= 1:int\n"
				"and_right tmp3:bool\n"
				"end_and tmp1:bool\n"
				"and_left tmp1:bool\n"
				"get tmp2 = local0[0:int]\n"
				"call_utility tmp3 = typeof(tmp2)\n"
				"and_left tmp1:bool\n"
				"binary tmp4:bool = tmp3 == 2:int\n"
				"and_left tmp4:bool\n"
				"binary tmp5:bool = tmp2 == 1:int\n"
				"and_right tmp5:bool\n"
				"end_and tmp4:bool\n"
				"and_right tmp4:bool\n"
				"end_and tmp1:bool\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"if tmp0\n"
				"start_block\n"
				"line 4\n"
				"end_block\n"
				"end_block\n"
				"else\n"
				"start_block\n"
				"declare local2 a\n"
				"line 5\n"
				"binary tmp1:bool = local1:int == 28:int\n"
				"and_left tmp1:bool\n"
				"call_language_utility tmp2:int = len(local0)\n"
				"binary tmp3:bool = tmp2:int == 2:int\n"
				"and_right tmp3:bool\n"
				"end_and tmp1:bool\n"
				"and_left tmp1:bool\n"
				"get tmp2 = local0[0:int]\n"
				"call_utility tmp3 = typeof(tmp2)\n"
				"and_left tmp1:bool\n"
				"assign local2 = tmp2\n"
				"and_right true:bool\n"
				"end_and tmp1:bool\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"and_left tmp1:bool\n"
				"get tmp2 = local0[1:int]\n"
				"call_utility tmp3 = typeof(tmp2)\n"
				"and_left tmp1:bool\n"
				"binary tmp4:bool = tmp3 == 2:int\n"
				"and_left tmp4:bool\n"
				"binary tmp5:bool = tmp2 == 2:int\n"
				"and_right tmp5:bool\n"
				"end_and tmp4:bool\n"
				"and_right tmp4:bool\n"
				"end_and tmp1:bool\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"and_left tmp0\n"
				"binary tmp1 = local2 > 0:int\n"
				"and_right tmp1\n"
				"end_and tmp0\n"
				"if tmp0\n"
				"start_block\n"
				"line 6\n"
				"return local2\n"
				"end_block\n"
				"clear local2\n"
				"end_block\n"
				"endif\n"
				"endif\n"
				"end_block\n"
				"end_block\n" },
		{ "func f(x):\n\tmatch x:\n\t\t{\"a\": _, \"b\"}:\n\t\t\tpass\n",
				"start_block\n"
				"line 2\n"
				"start_block\n"
				"declare local0 @match_value\n"
				"assign local0 = param0\n"
				"declare local1 @match_type:int\n"
				"call_utility local1:int = typeof(local0)\n"
				"start_block\n"
				"line 3\n"
				"binary tmp1:bool = local1:int == 27:int\n"
				"and_left tmp1:bool\n"
				"call_language_utility tmp2:int = len(local0)\n"
				"binary tmp3:bool = tmp2:int == 2:int\n"
				"and_right tmp3:bool\n"
				"end_and tmp1:bool\n"
				"and_left tmp1:bool\n"
				"call tmp1:bool = local0.has(\"a\":String)\n"
				"and_left tmp1:bool\n"
				"get tmp2 = local0[\"a\":String]\n"
				"call_utility tmp3 = typeof(tmp2)\n"
				"and_left tmp1:bool\n"
				"and_right true:bool\n"
				"end_and tmp1:bool\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"and_left tmp1:bool\n"
				"call tmp1:bool = local0.has(\"b\":String)\n"
				"and_right tmp1:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"if tmp0\n"
				"start_block\n"
				"line 4\n"
				"end_block\n"
				"end_block\n"
				"endif\n"
				"end_block\n"
				"end_block\n" },
		{ "const C = &\"n\"\nfunc f(x):\n\tmatch x:\n\t\tC:\n\t\t\tpass\n",
				"start_block\n"
				"line 3\n"
				"start_block\n"
				"declare local0 @match_value\n"
				"assign local0 = param0\n"
				"declare local1 @match_type:int\n"
				"call_utility local1:int = typeof(local0)\n"
				"start_block\n"
				"line 4\n"
				"call_utility tmp5 = typeof(&n:StringName)\n"
				"binary tmp1:bool = local1:int == tmp5\n"
				"binary tmp3:bool = local1:int == 4:int\n"
				"binary tmp4:bool = tmp5 == 21:int\n"
				"binary tmp3:bool = tmp3:bool and tmp4:bool\n"
				"binary tmp1:bool = tmp1:bool or tmp3:bool\n"
				"binary tmp3:bool = local1:int == 21:int\n"
				"binary tmp4:bool = tmp5 == 4:int\n"
				"binary tmp3:bool = tmp3:bool and tmp4:bool\n"
				"binary tmp1:bool = tmp1:bool or tmp3:bool\n"
				"and_left tmp1:bool\n"
				"binary tmp2:bool = local0 == &n:StringName\n"
				"and_right tmp2:bool\n"
				"end_and tmp1:bool\n"
				"assign tmp0 = tmp1:bool\n"
				"if tmp0\n"
				"start_block\n"
				"line 5\n"
				"end_block\n"
				"end_block\n"
				"endif\n"
				"end_block\n"
				"end_block\n" },
	};
	run_cases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(OVScriptCompilerStatementsTest, ALocalUsedBeforeIsResetEvenWithoutABuiltinType) {
	compile_source("func f():\n\tvar n: Node\n");
	ASSERT_EQ(error, OK) << message;
	for (const bool dirty : { false, true }) {
		CompilerStatementsRecorder recorder;
		recorder.dirty = dirty;
		ASSERT_EQ(record(recorder), OK) << message;
		EXPECT_EQ(compiler_statements_count(recorder.lines, "clear local0:Node"), dirty ? 1 : 0) << compiler_statements_join(recorder.lines);
	}
}

struct CompilerStatementsErrorCase {
	const char *source; // Defines "f"; analyzes cleanly.
	std::function<void(OVScriptParser::FunctionNode *)> break_tree; // What a faulty earlier stage would have left.
	Error error;
	const char *message;
	int line;
};

TEST_F(OVScriptCompilerStatementsTest, FaultsOfTheTreeStopTheBodyWithTheirMessage) {
	typedef OVScriptParser P;
	const CompilerStatementsErrorCase cases[] = {
		{ "func f():\n\tpass\n\tconst C = 1\n",
				[](P::FunctionNode *f) { static_cast<P::ConstantNode *>(f->body->statements[1])->initializer->is_constant = false; },
				ERR_PARSE_ERROR, "Local constant must have a constant value as initializer.", 3 },
		{ "func f():\n\tfor i in range(1, 2, 3):\n\t\tpass\n",
				[](P::FunctionNode *f) {
					P::CallNode *call = static_cast<P::CallNode *>(static_cast<P::ForNode *>(f->body->statements[0])->list);
					call->arguments.push_back(call->arguments[0]);
				},
				ERR_BUG, "Analyzer bug: Wrong \"range()\" argument count.", 2 },
		{ "func f():\n\tpass\n",
				[](P::FunctionNode *f) { f->body->statements.write[0] = f; },
				ERR_INVALID_DATA, "Compiler bug (please report): unexpected node in parse tree while parsing statement.", 1 },
		{ "func f(x):\n\tmatch x:\n\t\t1:\n\t\t\tpass\n",
				[](P::FunctionNode *f) { static_cast<P::MatchNode *>(f->body->statements[0])->branches[0]->patterns[0]->pattern_type = P::PatternNode::Type(42); },
				ERR_COMPILATION_FAILED, "Compiler bug (please report): Reaching the end of pattern compilation without matching a pattern.", 3 },
	};
	for (const CompilerStatementsErrorCase &test : cases) {
		SCOPED_TRACE(test.source);
		compile_source(test.source);
		ASSERT_EQ(error, OK) << message;
		test.break_tree(function_node("f"));
		CompilerStatementsRecorder recorder;
		EXPECT_EQ(record(recorder), test.error);
		EXPECT_EQ(message, test.message);
		EXPECT_EQ(line, test.line);
	}
}

TEST_F(OVScriptCompilerStatementsTest, NestingPastTheLimitFailsInsteadOfRecursing) {
	compile_source("func f(x):\n\tif x:\n\t\tpass\n\tmatch x:\n\t\t[[1]]:\n\t\t\tpass\n");
	ASSERT_EQ(error, OK) << message;
	struct DepthCase {
		int depth;
		Error error;
		const char *message;
	};
	const DepthCase cases[] = {
		{ OVScriptCompilerStatementsAccess::max_depth() - 5, OK, "" },
		{ OVScriptCompilerStatementsAccess::max_depth(), ERR_COMPILATION_FAILED, "Too many levels of nested blocks." },
		// The body and the pattern fit; the array pattern's element does not.
		{ OVScriptCompilerStatementsAccess::max_depth() - 2, ERR_COMPILATION_FAILED, "Too many levels of nested patterns." },
	};
	for (const DepthCase &test : cases) {
		SCOPED_TRACE(test.depth);
		OVScriptCompiler compiler;
		OVScriptCompilerStatementsAccess::set_depth(compiler, test.depth);
		CompilerStatementsRecorder recorder;
		EXPECT_EQ(OVScriptCompilerStatementsAccess::compile_body(compiler, &analyzed->parser, script.ptr(), function_node("f"), &recorder), test.error);
		EXPECT_EQ(to_std(compiler.get_error_message()), test.message);
	}
}

TEST_F(OVScriptCompilerStatementsTest, WholeFunctionsAsByteCode) {
	struct ListingCase {
		const char *source;
		const char *function;
		const char *listing;
	};
	const ListingCase cases[] = {
		// Default values of the trailing optional parameters, in order.
		{ "func f(a, b = 1, c = \"x\"):\n\tpass\n", "f",
				"0: JUMP_TO_DEFAULTS\n"
				"1: COPY stack[4] const[0]\n"
				"4: COPY stack[5] const[1]\n"
				"7: END\n" },
		// Typed members hold a value of their type before any initializer
		// runs, those set when ready too; class-typed, untyped and static
		// members get nothing.
		{ "extends Node\nvar a: int\nvar n: Node\nvar x\nvar d: Dictionary[String, int]\nvar arr: Array[int]\nvar b: int = 4\n@onready var r = 1\n@onready var q: float = 2\nstatic var s: int = 3\n",
				"@implicit_new",
				"0: CONSTRUCT_FN (member[0]) 0 constructor_fns[0]\n"
				"5: MAKE_DICTIONARY_OF (member[3], const[0], const[0]) 0 type(String) name(\"\") type(int) name(\"\")\n"
				"15: MAKE_ARRAY_OF (member[4], const[0]) 0 type(int) name(\"\")\n"
				"22: CONSTRUCT_FN (member[5]) 0 constructor_fns[0]\n"
				"27: CONSTRUCT_FN (member[7]) 0 constructor_fns[1]\n"
				"32: COPY member[5] const[1]\n"
				"35: END\n" },
		// Only the members set when the node is ready.
		{ "extends Node\nvar a: int\nvar b: int = 4\n@onready var r = 1\n@onready var q: float = 2\n", "@implicit_ready",
				"0: COPY member[2] const[0]\n"
				"3: COPY member[3] const[1]\n"
				"6: END\n" },
	};
	for (const ListingCase &test : cases) {
		SCOPED_TRACE(test.source);
		compile_source(test.source);
		ASSERT_EQ(error, OK) << message;
		const OVScriptFunction *compiled = function(test.function);
		if (String(test.function) == "@implicit_new") {
			compiled = script->implicit_initializer;
		} else if (String(test.function) == "@implicit_ready") {
			compiled = script->implicit_ready;
		}
		expect_verified(compiled);
		EXPECT_EQ(compiler_statements_listing(compiled), test.listing);
	}
}
