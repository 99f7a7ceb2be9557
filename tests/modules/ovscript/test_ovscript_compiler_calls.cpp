// Compiling calls and assignments: which call operation each callee takes,
// when an engine method is called through its validated binding, how typed
// results of dynamic calls are stored, and how assignments write changed
// values back through setters, properties and nested subscripts.

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/class_db_binding.h"

#include "support/ovscript_compiler_tree_test.h"

#include <algorithm>
#include <functional>

namespace {

// An engine class with a static method, for calls on the class name.
class CompilerCallsStaticProbe : public Object {
	OVCLASS(CompilerCallsStaticProbe, Object);

public:
	static int64_t twice(int64_t p_value) { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_static_method("CompilerCallsStaticProbe", D_METHOD("twice", "value"), &CompilerCallsStaticProbe::twice);
	}
};

struct compiler_calls_case {
	const char *name;
	std::function<const OVScriptParser::ExpressionNode *()> build;
	std::vector<std::string> lines;
	std::string address;
};

} // namespace

class OVScriptCompilerCalls : public OVScriptCompilerTreeTest {
protected:
	void SetUp() override {
		OVScriptCompilerTreeTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<CompilerCallsStaticProbe>();
		}
		access->add_parameter("i", 0, runtime_builtin(Variant::INT));
		access->add_parameter("s", 1, runtime_builtin(Variant::STRING_NAME));
		access->add_parameter("n", 2);
		access->add_parameter("node", 3, runtime_node());
		access->add_local("v", 0, runtime_builtin(Variant::VECTOR2));
	}

	static OVScriptDataType runtime_node() {
		OVScriptDataType type;
		type.kind = OVScriptDataType::ENGINE_CLASS;
		type.variant_type = Variant::OBJECT;
		type.engine_class = StringName("Node");
		return type;
	}

	P::ExpressionNode *i() { return ident("i", Id::FUNCTION_PARAMETER, hard(Variant::INT)); }
	P::ExpressionNode *s() { return ident("s", Id::FUNCTION_PARAMETER, hard(Variant::STRING_NAME)); }
	P::ExpressionNode *n() { return ident("n", Id::FUNCTION_PARAMETER); }
	P::ExpressionNode *node() { return ident("node", Id::FUNCTION_PARAMETER, engine("Node")); }
	P::ExpressionNode *v() { return ident("v", Id::LOCAL_VARIABLE, hard(Variant::VECTOR2)); }

	void run_cases(const std::vector<compiler_calls_case> &p_cases, bool p_root = false) {
		for (const compiler_calls_case &test_case : p_cases) {
			SCOPED_TRACE(test_case.name);
			access->codegen.lines.clear();
			const OVScriptCompilerExpressionAccess::Result result = access->compile(test_case.build(), p_root);
			EXPECT_EQ(result.error, OK) << access->error_message();
			EXPECT_EQ(result.lines, test_case.lines);
			EXPECT_EQ(result.address, test_case.address);
			EXPECT_EQ(access->codegen.temporaries_in_use, 0);
			EXPECT_EQ(access->codegen.pops_past_empty, 0);
		}
	}
};

TEST_F(OVScriptCompilerCalls, EachCalleeTakesItsCallOperation) {
	class_node->add_member(function("get_child")); // Shadows the engine method.
	class_node->add_member(function("helper"));

	std::vector<compiler_calls_case> cases = {
		{ "a built-in type name constructs", [&] { return call("Vector2", { i(), i() }, hard(Variant::VECTOR2)); },
				{ "construct tmp0:Vector2 = Vector2(param0:int, param0:int)" }, "tmp0:Vector2" },
		{ "an engine utility function", [&] { return call("absi", { i() }, hard(Variant::INT)); },
				{ "call_utility tmp0:int = absi(param0:int)" }, "tmp0:int" },
		{ "a utility function of the language", [&] { return call("len", { n() }, hard(Variant::INT)); },
				{ "call_language_utility tmp0:int = len(param2)" }, "tmp0:int" },
		{ "an engine method with exactly typed arguments is validated", [&] { return call("is_in_group", { s() }, hard(Variant::BOOL)); },
				{ "call_method_bind_validated tmp0:bool = self.Node.is_in_group(param1:StringName)" }, "tmp0:bool" },
		{ "an untyped argument takes the checked binding, its result converted", [&] { return call("is_in_group", { n() }, hard(Variant::BOOL)); },
				{ "call_method_bind tmp1 = self.Node.is_in_group(param2)", "assign_converted tmp0:bool = tmp1" }, "tmp0:bool" },
		{ "defaulted arguments take the checked binding", [&] { return call("get_child_count", {}, hard(Variant::INT)); },
				{ "call_method_bind tmp1 = self.Node.get_child_count()", "assign_converted tmp0:int = tmp1" }, "tmp0:int" },
		{ "a script function named like an engine method is the script function", [&] { return call("get_child", { i() }, engine("Node")); },
				{ "call_self tmp1 = get_child(param0:int)", "assign_converted tmp0:Node = tmp1" }, "tmp0:Node" },
		{ "a script method's untyped result is used as it is", [&] { return call("helper", { i() }); },
				{ "call_self tmp0 = helper(param0:int)" }, "tmp0" },
		{ "new by plain name is called on the class", [&] { return call("new", {}); },
				{ "call tmp0 = class.new()" }, "tmp0" },
		{ "a built-in static method", [&] { return call(attribute(ident("Vector2", Id::UNDEFINED_SOURCE), "from_angle"), "from_angle", { literal(0.5) }, hard(Variant::VECTOR2)); },
				{ "call_builtin_static tmp0:Vector2 = Vector2.from_angle(0.5:float)" }, "tmp0:Vector2" },
		{ "a static method of an engine class", [&] { return call(attribute(ident("CompilerCallsStaticProbe", Id::NATIVE_CLASS), "twice"), "twice", { i() }, hard(Variant::INT)); },
				{ "call_native_static_validated tmp0:int = CompilerCallsStaticProbe.twice(param0:int)" }, "tmp0:int" },
		{ "a static method of an engine class with an untyped argument", [&] { return call(attribute(ident("CompilerCallsStaticProbe", Id::NATIVE_CLASS), "twice"), "twice", { n() }, hard(Variant::INT)); },
				{ "call_native_static tmp1 = CompilerCallsStaticProbe.twice(param2)", "assign_converted tmp0:int = tmp1" }, "tmp0:int" },
		{ "new on an engine class is a method of the class value", [&] { return call(attribute(ident("Node", Id::NATIVE_CLASS), "new"), "new", {}, engine("Node")); },
				{ "call_method_bind_validated tmp0:Node = <OVScriptNativeClass>:OVScriptNativeClass.OVScriptNativeClass.new()" }, "tmp0:Node" },
		{ "a method of a built-in value", [&] { return call(attribute(v(), "length"), "length", {}, hard(Variant::FLOAT)); },
				{ "call_builtin tmp0:float = local0:Vector2.length()" }, "tmp0:float" },
		{ "a method of an untyped value is called by name", [&] { return call(attribute(n(), "anything"), "anything", { i() }); },
				{ "call tmp0 = param2.anything(param0:int)" }, "tmp0" },
		{ "a typed result of a call by name is converted", [&] { return call(attribute(n(), "anything"), "anything", {}, hard(Variant::ARRAY)); },
				{ "call tmp1 = param2.anything()", "assign_converted tmp0:Array = tmp1" }, "tmp0:Array" },
		{ "an engine method of a typed object", [&] { return call(attribute(node(), "get_child"), "get_child", { i(), literal(false) }, engine("Node")); },
				{ "call_method_bind_validated tmp0:Node = param3:Node.Node.get_child(param0:int, false:bool)" }, "tmp0:Node" },
		{ "an unknown method of a typed object is called by name", [&] { return call(attribute(node(), "script_only"), "script_only", {}); },
				{ "call tmp0 = param3:Node.script_only()" }, "tmp0" },
		{ "a base class call", [&] {
			 P::CallNode *super_call = call(nullptr, "ready", { i() }, hard(Variant::INT));
			 super_call->is_super = true;
			 return super_call;
		 },
				{ "super_call tmp1 = ready(param0:int)", "assign_converted tmp0:int = tmp1" }, "tmp0:int" },
		{ "temporaries of arguments are released", [&] { return call("helper", { binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, i(), i(), hard(Variant::INT)), call("helper", {}) }); },
				{ "binary tmp1:int = param0:int + param0:int", "call_self tmp2 = helper()", "call_self tmp0 = helper(tmp1:int, tmp2)" }, "tmp0" },
	};
	run_cases(cases);
}

TEST_F(OVScriptCompilerCalls, AnEngineSingletonsClassNameIsCalledAsAValue) {
	Engine *owned_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	CompilerCallsStaticProbe *probe = memnew(CompilerCallsStaticProbe);
	Engine::get_singleton()->add_singleton(Engine::Singleton(StringName("CompilerCallsStaticProbe"), probe));
	language->_add_global_entry(StringName("CompilerCallsStaticProbe"), probe);

	run_cases({ { "a static method through the singleton", [&] { return call(attribute(ident("CompilerCallsStaticProbe", Id::NATIVE_CLASS), "twice"), "twice", { i() }, hard(Variant::INT)); },
			{ "call_method_bind_validated tmp0:int = <CompilerCallsStaticProbe>:CompilerCallsStaticProbe.CompilerCallsStaticProbe.twice(param0:int)" }, "tmp0:int" } });

	Engine::get_singleton()->remove_singleton(StringName("CompilerCallsStaticProbe"));
	access.reset();
	memdelete(probe);
	if (owned_engine != nullptr) {
		memdelete(owned_engine);
	}
}

TEST_F(OVScriptCompilerCalls, StatementCallsAwaitAndStaticContexts) {
	run_cases({ { "a call as a statement has no result", [&] { return call("helper", { i() }, hard(Variant::INT)); },
			{ "call_self nil = helper(param0:int)" }, "nil" } },
			true);

	auto awaited = [this](P::ExpressionNode *p_call, const DataType &p_type) {
		P::AwaitNode *await = make<P::AwaitNode>();
		await->to_await = p_call;
		await->set_datatype(p_type);
		return await;
	};
	run_cases({
			{ "an awaited call on self", [&] { return awaited(call("helper", {}), untyped()); },
					{ "call_self_async tmp1 = helper()", "await tmp0 = tmp1" }, "tmp0" },
			{ "an awaited call on a value", [&] { return awaited(call(attribute(n(), "go"), "go", {}), untyped()); },
					{ "call_async tmp1 = param2.go()", "await tmp0 = tmp1" }, "tmp0" },
			// The resumed value may be of any type: it is converted into the typed result.
			// The awaited call may hand back a suspended call's state: its own slot stays untyped.
			{ "a typed await result", [&] { return awaited(call("helper", {}, hard(Variant::INT)), hard(Variant::INT)); },
					{ "call_self_async tmp1 = helper()", "await tmp2 = tmp1", "assign_converted tmp0:int = tmp2" }, "tmp0:int" },
			{ "the call inside an await of something else is not awaited", [&] { return awaited(binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, call("helper", {}), i(), untyped()), untyped()); },
					{ "call_self tmp2 = helper()", "binary tmp1 = tmp2 + param0:int", "await tmp0 = tmp1" }, "tmp0" },
	});

	in_function("make", true);
	run_cases({ { "a call by name in a static function goes to the class", [&] { return call("helper", {}); },
			{ "call tmp0 = class.helper()" }, "tmp0" } });
}

TEST_F(OVScriptCompilerCalls, ValidatedCallsNeedExactArgumentTypes) {
	MethodBind *get_child = ClassDB::get_method("Node", "get_child");
	MethodBind *is_ancestor_of = ClassDB::get_method("Node", "is_ancestor_of");
	ASSERT_NE(get_child, nullptr);
	ASSERT_NE(is_ancestor_of, nullptr);
	typedef OVScriptCompilerExpressionAccess::Address A;
	OVScriptDataType node2d = runtime_node();
	node2d.engine_class = StringName("Node2D");
	OVScriptDataType resource = runtime_node();
	resource.engine_class = StringName("Resource");

	struct validated_case {
		const char *name;
		MethodBind *method;
		Vector<A> arguments;
		bool validated;
	};
	const validated_case cases[] = {
		{ "every argument exact", get_child, { A(A::TEMPORARY, 0, runtime_builtin(Variant::INT)), A(A::TEMPORARY, 1, runtime_builtin(Variant::BOOL)) }, true },
		{ "an argument of another built-in type", get_child, { A(A::TEMPORARY, 0, runtime_builtin(Variant::FLOAT)), A(A::TEMPORARY, 1, runtime_builtin(Variant::BOOL)) }, false },
		{ "an untyped argument", get_child, { A(A::TEMPORARY, 0), A(A::TEMPORARY, 1, runtime_builtin(Variant::BOOL)) }, false },
		{ "fewer arguments than declared", get_child, { A(A::TEMPORARY, 0, runtime_builtin(Variant::INT)) }, false },
		{ "an object of a derived class", is_ancestor_of, { A(A::TEMPORARY, 0, node2d) }, true },
		{ "an object of an unrelated class", is_ancestor_of, { A(A::TEMPORARY, 0, resource) }, false },
		{ "a built-in value for an object", is_ancestor_of, { A(A::TEMPORARY, 0, runtime_builtin(Variant::INT)) }, false },
	};
	for (const validated_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		EXPECT_EQ(access->can_use_validated_call(test_case.method, test_case.arguments), test_case.validated);
	}

	// A Variant parameter never matches exactly.
	EXPECT_FALSE(OVScriptCompilerExpressionAccess::is_exact_type(PropertyInfo(Variant::NIL, "value"), runtime_builtin(Variant::INT)));
}

TEST_F(OVScriptCompilerCalls, AssignmentsStoreThroughSettersPropertiesAndStatics) {
	add_member("health", 0, runtime_builtin(Variant::INT), "", "set_health");
	add_member("plain", 1, runtime_builtin(Variant::INT));
	add_static(script.ptr(), "count", 2, runtime_builtin(Variant::INT));

	run_cases({
			{ "a plain member", [&] { return assign(ident("plain", Id::MEMBER_VARIABLE, hard(Variant::INT)), i()); },
					{ "assign member1:int = param0:int" }, "nil" },
			{ "a member with a setter calls it", [&] { return assign(ident("health", Id::MEMBER_VARIABLE, hard(Variant::INT)), literal(5)); },
					{ "call nil = self.set_health(5:int)" }, "nil" },
			{ "a property of the engine base class", [&] { return assign(ident("modulate", Id::INHERITED_VARIABLE, hard(Variant::COLOR)), n()); },
					{ "set_member modulate = param2" }, "nil" },
			{ "a compound property assignment reads it first", [&] { return assign(ident("z_index", Id::INHERITED_VARIABLE, hard(Variant::INT)), i(), Variant::OP_ADD, hard(Variant::INT)); },
					{ "get_member tmp1:int = z_index", "binary tmp0:int = tmp1:int + param0:int", "set_member z_index = tmp0:int" }, "nil" },
			{ "a local", [&] { return assign(ident("v", Id::LOCAL_VARIABLE, hard(Variant::VECTOR2)), n()); },
					{ "assign local0:Vector2 = param2" }, "nil" },
	});

	// Conversion stores where the analyzer asks for them.
	run_cases({ { "a static variable += 1 with conversion", [&] {
					 P::AssignmentNode *node = assign(ident("count", Id::STATIC_VARIABLE, hard(Variant::INT)), n(), Variant::OP_ADD);
					 node->use_conversion_assign = true;
					 return node;
				 },
			{ "get_static tmp1:int = <OVScript>:OVScript#2", "binary tmp0 = tmp1:int + param2", "assign_converted tmp1:int = tmp0", "set_static <OVScript>:OVScript#2 = tmp1:int" }, "nil" } });

	in_function("set_health");
	run_cases({ { "inside its own setter the member is stored directly", [&] { return assign(ident("health", Id::MEMBER_VARIABLE, hard(Variant::INT)), literal(5)); },
			{ "assign member0:int = 5:int" }, "nil" } });
}

TEST_F(OVScriptCompilerCalls, SubscriptAssignmentsWriteCopiedValuesBack) {
	add_member("items", 0, runtime_builtin(Variant::ARRAY));
	add_member("loose", 1);
	add_member("pos", 2, runtime_builtin(Variant::VECTOR2), "", "set_pos");
	access->add_local("d", 1, runtime_builtin(Variant::DICTIONARY));
	auto items = [this] { return ident("items", Id::MEMBER_VARIABLE, hard(Variant::ARRAY)); };
	auto loose = [this] { return ident("loose", Id::MEMBER_VARIABLE); };
	auto d = [this] { return ident("d", Id::LOCAL_VARIABLE, hard(Variant::DICTIONARY)); };

	run_cases({
			{ "an element of a shared array is not written back", [&] { return assign(index(items(), literal(0)), literal(1)); },
					{ "set member0:Array[0:int] = 1:int" }, "nil" },
			{ "a member set through self writes nothing back", [&] { return assign(attribute(self_node(), "loose"), literal(1)); },
					{ "set_named self.loose = 1:int" }, "nil" },
			{ "an untyped member is written back only when not shared", [&] { return assign(attribute(loose(), "x"), literal(1)); },
					{ "set_named member1.x = 1:int", "jump_if_shared member1", "assign member1 = member1", "end_jump_if_shared" }, "nil" },
			{ "a component of a property goes back through the engine property", [&] { return assign(attribute(ident("modulate", Id::INHERITED_VARIABLE, hard(Variant::COLOR)), "r"), literal(0.5), Variant::OP_ADD, hard(Variant::FLOAT)); },
					{ "get_member tmp0:Color = modulate", "get_named tmp2 = tmp0:Color.r", "binary tmp1:float = tmp2 + 0.5:float", "set_named tmp0:Color.r = tmp1:float", "set_member modulate = tmp0:Color" }, "nil" },
			{ "a component of a member with a setter changes a copy for the setter", [&] { return assign(attribute(ident("pos", Id::MEMBER_VARIABLE, hard(Variant::VECTOR2)), "x"), literal(1.0)); },
					{ "assign tmp0:Vector2 = member2:Vector2", "set_named tmp0:Vector2.x = 1.0:float", "call nil = self.set_pos(tmp0:Vector2)" }, "nil" },
			{ "nested levels are read down and written back up", [&] { return assign(attribute(index(d(), literal("at"), hard(Variant::VECTOR2)), "y"), i()); },
					{ "get tmp0:Vector2 = local1:Dictionary[\"at\":String]", "set_named tmp0:Vector2.y = param0:int", "set local1:Dictionary[\"at\":String] = tmp0:Vector2" }, "nil" },
			{ "an untyped level is written back only when not shared", [&] { return assign(index(index(d(), i()), literal(2)), n()); },
					{ "get tmp0 = local1:Dictionary[param0:int]", "set tmp0[2:int] = param2", "jump_if_shared tmp0", "set local1:Dictionary[param0:int] = tmp0", "end_jump_if_shared" }, "nil" },
	});
}

TEST_F(OVScriptCompilerCalls, DISABLED_CallAndAssignmentFailures) {
	struct failure_case {
		const char *name;
		std::function<const P::ExpressionNode *()> build;
		std::string message;
	};
	std::vector<failure_case> cases = {
		{ "calling an indexed value", [this] { return call(index(n(), literal(0)), "", {}); }, "Cannot call something that isn't a function." },
		{ "calling the result of an operator", [this] { return call(binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, n(), n(), untyped()), "", {}); }, "Compiler bug (please report): incorrect callee type in call node." },
		{ "assigning to a call", [this] { return assign(call("helper", {}), literal(1)); }, "Compiler bug (please report): Expected the assignee to be an identifier here." },
		{ "an argument that fails", [this] { return call("helper", { ident("nowhere", Id::UNDEFINED_SOURCE) }); }, "Identifier not found: nowhere" },
	};
	for (const failure_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		access = std::make_unique<OVScriptCompilerExpressionAccess>();
		in_function("f");
		const OVScriptCompilerExpressionAccess::Result result = access->compile(test_case.build());
		EXPECT_EQ(result.error, ERR_COMPILATION_FAILED);
		EXPECT_EQ(result.address, "nil");
		EXPECT_EQ(access->error_message(), test_case.message);
	}
}

// From source text through the analyzer, the compiler and the byte-code
// generator: the instructions of one compiled function, by name.
#if __has_include("modules/ovscript/ovscript_disassembler.h")
#include "modules/ovscript/ovscript_disassembler.h"

namespace {

struct compiler_calls_listing_case {
	const char *source;
	std::vector<std::string> in_order; // Instruction names that appear in this order.
	std::vector<std::string> absent; // Instruction names that must not appear.
};

bool compiler_calls_is_subsequence(const std::vector<std::string> &p_names, const std::vector<std::string> &p_wanted) {
	size_t next = 0;
	for (const std::string &name : p_names) {
		if (next < p_wanted.size() && name == p_wanted[next]) {
			next++;
		}
	}
	return next == p_wanted.size();
}

} // namespace

class OVScriptCompilerListing : public OVScriptAnalyzerTest {
protected:
	// The instruction names of function "f" of the compiled source.
	std::vector<std::string> listing(const char *p_source, std::string &r_text, const std::function<void(OVScript *)> &p_check_script = nullptr) {
		std::unique_ptr<AnalyzedScript> analyzed = analyze_text(p_source);
		EXPECT_TRUE(analyzed->errors().empty()) << (analyzed->errors().empty() ? "" : analyzed->errors()[0]);
		Ref<OVScript> compiled;
		compiled.instantiate();
		compiled->source_path = "res://test.ov";
		compiled->source_path_set = true;
		OVScriptCompiler compiler;
		const Error error = compiler.compile(&analyzed->parser, compiled.ptr());
		EXPECT_EQ(error, OK) << to_std(compiler.get_error_message());
		if (p_check_script) {
			p_check_script(compiled.ptr());
		}
		OVScriptFunction **function = compiled->functions.getptr(StringName("f"));
		if (function == nullptr || *function == nullptr) {
			ADD_FAILURE() << "no function f";
			return {};
		}
		String verify_error;
		EXPECT_TRUE(OVScriptDisassembler::verify(*function, &verify_error)) << to_std(verify_error);
		r_text = to_std(OVScriptDisassembler::disassemble(*function));
		std::vector<std::string> names;
		size_t start = 0;
		while (start < r_text.size()) {
			size_t end = r_text.find('\n', start);
			if (end == std::string::npos) {
				end = r_text.size();
			}
			const std::string line = r_text.substr(start, end - start);
			const size_t colon = line.find(": ");
			if (colon != std::string::npos) {
				const std::string rest = line.substr(colon + 2);
				names.push_back(rest.substr(0, rest.find(' ')));
			}
			start = end + 1;
		}
		return names;
	}
};

TEST_F(OVScriptCompilerListing, DISABLED_LambdasRecordTheirCaptures) {
	std::string text;
	const std::vector<std::string> names = listing("var hp := 1\nfunc f(x: int):\n\tvar plain = func(): return x\n\tvar bound = func(): return x + hp\n\treturn [plain, bound]\n", text, [](OVScript *p_script) {
		// One record per lambda: one capture each, the second one using self.
		ASSERT_EQ(p_script->lambda_captures.size(), 2u);
		int with_self = 0;
		for (const KeyValue<OVScriptFunction *, OVScript::LambdaCaptureInfo> &entry : p_script->lambda_captures) {
			EXPECT_EQ(entry.value.capture_count, 1);
			with_self += entry.value.uses_self ? 1 : 0;
		}
		EXPECT_EQ(with_self, 1);
	});
	EXPECT_TRUE(compiler_calls_is_subsequence(names, { "MAKE_LAMBDA", "MAKE_SELF_LAMBDA" })) << text;
}

TEST_F(OVScriptCompilerListing, DISABLED_SourcesCompileToTheExpectedInstructions) {
	const compiler_calls_listing_case cases[] = {
		// Folded arithmetic costs no operator.
		{ "func f():\n\tvar x = 3 + 4\n\treturn x\n", { "RETURN" }, { "OPERATOR_CACHED", "OPERATOR_FN" } },
		// An engine method whose parameters the arguments match exactly.
		{ "extends Node\nfunc f(s: StringName) -> bool:\n\treturn is_in_group(s)\n", { "CALL_BOUND_FAST_KEEP" }, { "CALL_BOUND_KEEP" } },
		// An untyped argument: the checked binding, and its result converted.
		{ "extends Node\nfunc f(s) -> bool:\n\treturn is_in_group(s)\n", { "CALL_BOUND_KEEP", "STORE_AS_BUILTIN" }, { "CALL_BOUND_FAST_KEEP" } },
		// A script function named like an engine method is the script function.
		{ "extends Node\nfunc get_child_count(_x = 0) -> int:\n\treturn 7\nfunc f():\n\treturn get_child_count()\n", { "CALL_KEEP" }, { "CALL_BOUND_KEEP", "CALL_BOUND_FAST_KEEP" } },
		// A typed result of a call by name is converted before typed code uses it.
		{ "func g() -> Array:\n\treturn []\nfunc f():\n\treturn g().size()\n", { "CALL_KEEP", "STORE_AS_BUILTIN", "CALL_BUILTIN_METHOD_FN" }, {} },
		// A component of an engine property goes back through the property.
		{ "extends Node2D\nfunc f():\n\tmodulate.r += 0.5\n", { "GET_SELF_PROPERTY", "SET_SELF_PROPERTY" }, { "JUMP_IF_SHARED" } },
		// An element of a typed shared array is set in place.
		{ "var arr: Array = []\nfunc f():\n\tarr[0] = 1\n", {}, { "JUMP_IF_SHARED", "SET_SELF_PROPERTY" } },
		// An untyped member is written back only when it is not shared.
		{ "var loose\nfunc f():\n\tloose.x = 1\n", { "JUMP_IF_SHARED" }, {} },
	};
	for (const compiler_calls_listing_case &test_case : cases) {
		SCOPED_TRACE(test_case.source);
		std::string text;
		const std::vector<std::string> names = listing(test_case.source, text);
		EXPECT_TRUE(compiler_calls_is_subsequence(names, test_case.in_order)) << text;
		for (const std::string &name : test_case.absent) {
			EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name << "\n"
																		<< text;
		}
	}
}
#endif
