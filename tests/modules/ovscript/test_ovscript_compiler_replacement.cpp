#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/support/ovscript_compiler_test_access.h"

#include <gtest/gtest.h>

using OVScriptReplacementTest = OVScriptAnalyzerTest;

namespace {

// A compiled function of the script with the given parameter counts.
OVScriptFunction *replacement_function(OVScript *p_script, int p_args, int p_optional, int p_captures = 0, bool p_uses_self = false) {
	OVScriptFunction *function = memnew(OVScriptFunction);
	function->owner_script = p_script;
	function->arg_count = p_args;
	function->optional_arg_count = p_optional;
	OVScript::LambdaCaptureInfo capture;
	capture.capture_count = p_captures;
	capture.uses_self = p_uses_self;
	p_script->lambda_captures[function] = capture;
	return function;
}

} // namespace

TEST_F(OVScriptReplacementTest, LambdasMapByPositionWhenCompatible) {
	Ref<OVScript> old_script;
	old_script.instantiate();
	OVScriptFunction *old_f = replacement_function(old_script.ptr(), 0, 0);
	OVScriptFunction *old_lambda = replacement_function(old_script.ptr(), 1, 0, 1);
	OVScriptFunction *old_nested = replacement_function(old_script.ptr(), 0, 0);
	old_lambda->lambda_functions.push_back(old_nested);
	old_f->lambda_functions.push_back(old_lambda);
	old_script->functions["f"] = old_f;
	OVScriptFunction *old_gone = replacement_function(old_script.ptr(), 0, 0);
	OVScriptFunction *old_gone_lambda = replacement_function(old_script.ptr(), 0, 0);
	old_gone->lambda_functions.push_back(old_gone_lambda);
	old_script->functions["gone"] = old_gone;

	OVScriptCompiler compiler;
	const OVScriptCompilerTestAccess::ScriptReplacementInfo old_info = OVScriptCompilerTestAccess::replacement_info(compiler, old_script.ptr());

	Ref<OVScript> new_script;
	new_script.instantiate();
	OVScriptFunction *new_f = replacement_function(new_script.ptr(), 0, 0);
	OVScriptFunction *new_lambda = replacement_function(new_script.ptr(), 1, 0, 1);
	OVScriptFunction *new_nested = replacement_function(new_script.ptr(), 0, 0);
	new_lambda->lambda_functions.push_back(new_nested);
	new_f->lambda_functions.push_back(new_lambda);
	new_script->functions["f"] = new_f;
	const OVScriptCompilerTestAccess::ScriptReplacementInfo new_info = OVScriptCompilerTestAccess::replacement_info(compiler, new_script.ptr());

	HashMap<OVScriptFunction *, OVScriptFunction *> map = OVScriptCompilerTestAccess::replacements(compiler, old_info, &new_info);
	EXPECT_EQ(map[old_lambda], new_lambda);
	EXPECT_EQ(map[old_nested], new_nested);
	// Lambdas of a function that no longer exists have no counterpart.
	ASSERT_TRUE(map.has(old_gone_lambda));
	EXPECT_EQ(map[old_gone_lambda], nullptr);
	// Member functions themselves are never keys.
	EXPECT_FALSE(map.has(old_f));

	// One more lambda in the function: every old lambda of it maps to nothing.
	new_f->lambda_functions.push_back(replacement_function(new_script.ptr(), 0, 0));
	const OVScriptCompilerTestAccess::ScriptReplacementInfo grown = OVScriptCompilerTestAccess::replacement_info(compiler, new_script.ptr());
	map = OVScriptCompilerTestAccess::replacements(compiler, old_info, &grown);
	EXPECT_EQ(map[old_lambda], nullptr);
	EXPECT_EQ(map[old_nested], nullptr);
}

TEST_F(OVScriptReplacementTest, ParameterCountsDecideCompatibility) {
	struct Case {
		int new_args;
		int new_optional;
		bool maps;
	};
	// The old lambda takes (a, b = 1): one argument is required.
	const Case cases[] = {
		{ 3, 1, false }, // (a, b, c = 2) requires two.
		{ 1, 1, true }, // (a = 0) accepts one.
		{ 0, 0, false }, // () accepts none.
		{ 2, 1, true }, // Same signature.
	};
	for (const Case &c : cases) {
		Ref<OVScript> old_script;
		old_script.instantiate();
		OVScriptFunction *old_f = replacement_function(old_script.ptr(), 0, 0);
		OVScriptFunction *old_lambda = replacement_function(old_script.ptr(), 2, 1);
		old_f->lambda_functions.push_back(old_lambda);
		old_script->functions["f"] = old_f;

		Ref<OVScript> new_script;
		new_script.instantiate();
		OVScriptFunction *new_f = replacement_function(new_script.ptr(), 0, 0);
		OVScriptFunction *new_lambda = replacement_function(new_script.ptr(), c.new_args, c.new_optional);
		new_f->lambda_functions.push_back(new_lambda);
		new_script->functions["f"] = new_f;

		OVScriptCompiler compiler;
		const auto old_info = OVScriptCompilerTestAccess::replacement_info(compiler, old_script.ptr());
		const auto new_info = OVScriptCompilerTestAccess::replacement_info(compiler, new_script.ptr());
		HashMap<OVScriptFunction *, OVScriptFunction *> map = OVScriptCompilerTestAccess::replacements(compiler, old_info, &new_info);
		EXPECT_EQ(map[old_lambda], c.maps ? new_lambda : nullptr) << c.new_args << " arguments, " << c.new_optional << " optional";
	}

	// Different captures never match.
	Ref<OVScript> old_script;
	old_script.instantiate();
	OVScriptFunction *old_f = replacement_function(old_script.ptr(), 0, 0);
	OVScriptFunction *old_lambda = replacement_function(old_script.ptr(), 0, 0, 1, false);
	old_f->lambda_functions.push_back(old_lambda);
	old_script->functions["f"] = old_f;
	Ref<OVScript> new_script;
	new_script.instantiate();
	OVScriptFunction *new_f = replacement_function(new_script.ptr(), 0, 0);
	new_f->lambda_functions.push_back(replacement_function(new_script.ptr(), 0, 0, 1, true));
	new_script->functions["f"] = new_f;
	OVScriptCompiler compiler;
	const auto old_info = OVScriptCompilerTestAccess::replacement_info(compiler, old_script.ptr());
	const auto new_info = OVScriptCompilerTestAccess::replacement_info(compiler, new_script.ptr());
	EXPECT_EQ(OVScriptCompilerTestAccess::replacements(compiler, old_info, &new_info)[old_lambda], nullptr);
}
