// The byte-code generator with the language object in place: line markers
// and local-variable records under the language's tracking flags, engine
// classes as constants from the language's global table, and a function's
// tie to the script that owns it.

#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_disassembler.h"

#include "support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Address = OVScriptCodeGenerator::Address;

namespace {

class OVScriptByteCodegenLanguage : public OVScriptAnalyzerTest {
protected:
	static OVScriptDataType engine_type(const char *p_class) {
		OVScriptDataType type;
		type.kind = OVScriptDataType::ENGINE_CLASS;
		type.engine_class = p_class;
		return type;
	}

	// Writes one local in a block between two line markers.
	OVScriptFunction *write_tracked_block(OVScriptByteCodeGenerator &p_generator) {
		p_generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		p_generator.set_initial_line(4);
		p_generator.write_newline(5);
		p_generator.start_block();
		p_generator.add_local("x", OVScriptDataType());
		p_generator.write_newline(6);
		p_generator.end_block();
		return p_generator.write_end();
	}
};

} // namespace

TEST_F(OVScriptByteCodegenLanguage, TrackingFlagsDecideLineMarkersAndLocalRecords) {
	language->track_call_stacks = true;
	language->track_local_variables = true;
	OVScriptByteCodeGenerator tracked;
	OVScriptFunction *function = write_tracked_block(tracked);
	ASSERT_NE(function, nullptr);
	EXPECT_EQ(function->start_line, 4);
	EXPECT_EQ(function->code, Vector<int>({ OVScriptFunction::OPCODE_LINE, 5, OVScriptFunction::OPCODE_LINE, 6, OVScriptFunction::OPCODE_END }));
	ASSERT_EQ(function->local_scopes.size(), 2);
	const OVScriptFunction::LocalScopeRecord &added = function->local_scopes.get(0);
	const OVScriptFunction::LocalScopeRecord &removed = function->local_scopes.get(1);
	EXPECT_TRUE(added.added);
	EXPECT_EQ(added.line, 5);
	EXPECT_EQ(added.position, 3);
	EXPECT_EQ(added.identifier, StringName("x"));
	EXPECT_FALSE(removed.added);
	EXPECT_EQ(removed.line, 6);
	memdelete(function);

	// Without call-stack tracking no line marker is written and records keep line 0.
	language->track_call_stacks = false;
	OVScriptByteCodeGenerator untracked;
	function = write_tracked_block(untracked);
	ASSERT_NE(function, nullptr);
	EXPECT_EQ(function->code, Vector<int>({ OVScriptFunction::OPCODE_END }));
	ASSERT_EQ(function->local_scopes.size(), 2);
	EXPECT_EQ(function->local_scopes.get(0).line, 0);
	memdelete(function);
	language->track_local_variables = false;
}

TEST_F(OVScriptByteCodegenLanguage, EngineClassesAreConstantsOfTheGlobalTable) {
	OVScriptByteCodeGenerator generator;
	const OVScriptDataType node_type = engine_type("Node");
	generator.write_start(nullptr, "f", false, Variant(), node_type);
	const Address value(Address::FUNCTION_PARAMETER, generator.add_parameter("v", false, OVScriptDataType()));
	const Address node(Address::LOCAL_VARIABLE, generator.add_local("n", node_type), node_type);
	generator.write_assign_with_conversion(node, value);
	generator.write_cast(node, value, node_type);
	generator.write_return(value);
	generator.write_return(node); // A typed value needs no check.
	OVScriptFunction *function = generator.write_end();
	ASSERT_NE(function, nullptr) << to_std(generator.get_error());
	String error;
	EXPECT_TRUE(OVScriptDisassembler::verify(function, &error)) << to_std(error);
	EXPECT_EQ(to_std(OVScriptDisassembler::disassemble(function)),
			"0: STORE_AS_ENGINE_CLASS stack[4] stack[3] const[0]\n"
			"4: CAST_ENGINE_CLASS stack[3] stack[4] const[0]\n"
			"8: RETURN_AS_ENGINE_CLASS stack[3] const[0]\n"
			"11: RETURN stack[4]\n"
			"13: END\n");
	ASSERT_EQ(function->constant_count, 1);
	OVScriptNativeClass *native_class = Object::cast_to<OVScriptNativeClass>(function->constants_ptr[0].get_validated_object());
	ASSERT_NE(native_class, nullptr);
	EXPECT_EQ(native_class->get_name(), StringName("Node"));
	memdelete(function);

	// A class the language does not know refuses the function.
	OVScriptByteCodeGenerator unknown;
	unknown.write_start(nullptr, "g", false, Variant(), OVScriptDataType());
	unknown.write_cast(Address(Address::SELF), Address(Address::SELF), engine_type("NoSuchClass"));
	EXPECT_EQ(unknown.write_end(), nullptr);
	EXPECT_EQ(to_std(unknown.get_error()), "Engine class \"NoSuchClass\" is not registered with the language.");
}

TEST_F(OVScriptByteCodegenLanguage, AFunctionLeavesItsScriptsTableOnlyWhenItIsTheEntry) {
	Ref<OVScript> script;
	script.instantiate();
	OVScriptByteCodeGenerator first_generator;
	first_generator.write_start(script.ptr(), "f", false, Variant(), OVScriptDataType());
	OVScriptFunction *first = first_generator.write_end();
	OVScriptByteCodeGenerator second_generator;
	second_generator.write_start(script.ptr(), "f", false, Variant(), OVScriptDataType());
	OVScriptFunction *second = second_generator.write_end();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(first->owner_script, script.ptr());
	EXPECT_EQ(String(first->source_path), script->get_source_path());

	script->functions["f"] = second;
	memdelete(first); // A replaced function of the same name leaves the entry alone.
	ASSERT_TRUE(script->functions.has("f"));
	EXPECT_EQ(script->functions["f"], second);
	memdelete(second);
	EXPECT_FALSE(script->functions.has("f"));
}
