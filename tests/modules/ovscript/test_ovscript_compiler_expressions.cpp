// Compiling expressions: each form's operations on the code generator, the
// operands it hands back, where identifiers are read from, the errors, and
// the run-time types made from analyzer types.

#include "support/ovscript_compiler_tree_test.h"

#include <functional>

namespace {

struct compiler_expr_case {
	const char *name;
	std::function<const OVScriptParser::ExpressionNode *()> build;
	std::vector<std::string> lines;
	std::string address;
};

} // namespace

class OVScriptCompilerExpressions : public OVScriptCompilerTreeTest {
protected:
	void run_cases(const std::vector<compiler_expr_case> &p_cases) {
		for (const compiler_expr_case &test_case : p_cases) {
			SCOPED_TRACE(test_case.name);
			access->codegen.lines.clear();
			const OVScriptCompilerExpressionAccess::Result result = access->compile(test_case.build());
			EXPECT_EQ(result.error, OK) << access->error_message();
			EXPECT_EQ(result.lines, test_case.lines);
			EXPECT_EQ(result.address, test_case.address);
			// Every temporary taken is given back.
			EXPECT_EQ(access->codegen.temporaries_in_use, 0);
			EXPECT_EQ(access->codegen.pops_past_empty, 0);
		}
	}
};

TEST_F(OVScriptCompilerExpressions, OperatorsAndCollectionsEmitTheirOperationsInOrder) {
	access->add_parameter("a", 0, runtime_builtin(Variant::INT));
	access->add_parameter("b", 1, runtime_builtin(Variant::BOOL));
	access->add_local("v", 0);
	auto a = [this] { return ident("a", Id::FUNCTION_PARAMETER, hard(Variant::INT)); };
	auto b = [this] { return ident("b", Id::FUNCTION_PARAMETER, hard(Variant::BOOL)); };
	auto v = [this] { return ident("v", Id::LOCAL_VARIABLE); };

	std::vector<compiler_expr_case> cases = {
		{ "a folded expression is one constant and no instruction",
				[&] {
					P::BinaryOpNode *sum = binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, literal(3), literal(4), hard(Variant::INT));
					sum->is_constant = true;
					sum->reduced_value = 7;
					return sum;
				},
				{}, "7:int" },
		{ "an operator takes a typed temporary for an analyzer-typed result",
				[&] { return binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, a(), v(), soft(Variant::INT)); },
				{ "binary tmp0 = param0:int + local0" }, "tmp0" },
		{ "operands are compiled left to right before the operator",
				[&] { return binary(P::BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY, binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, a(), a(), hard(Variant::INT)), binary(P::BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT, a(), a(), hard(Variant::INT)), hard(Variant::INT)); },
				{ "binary tmp1:int = param0:int + param0:int", "binary tmp2:int = param0:int - param0:int", "binary tmp0:int = tmp1:int * tmp2:int" }, "tmp0:int" },
		{ "the right operand of and is compiled between the halves",
				[&] { return binary(P::BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND, b(), binary(P::BinaryOpNode::OP_COMP_LESS, Variant::OP_LESS, a(), literal(2), hard(Variant::BOOL)), hard(Variant::BOOL)); },
				{ "and_left param1:bool", "binary tmp1:bool = param0:int < 2:int", "and_right tmp1:bool", "end_and tmp0:bool" }, "tmp0:bool" },
		{ "or has its own halves",
				[&] { return binary(P::BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR, b(), b(), hard(Variant::BOOL)); },
				{ "or_left param1:bool", "or_right param1:bool", "end_or tmp0:bool" }, "tmp0:bool" },
		{ "a ternary compiles each part after its marker",
				[&] {
					P::TernaryOpNode *ternary = make<P::TernaryOpNode>();
					ternary->condition = b();
					ternary->true_expr = a();
					ternary->false_expr = literal(0);
					ternary->set_datatype(hard(Variant::INT));
					return ternary;
				},
				{ "start_ternary tmp0:int", "ternary_condition param1:bool", "ternary_true param0:int", "ternary_false 0:int", "end_ternary" }, "tmp0:int" },
		{ "a type test against an untyped type is simply true",
				[&] {
					P::TypeTestNode *test = make<P::TypeTestNode>();
					test->operand = v();
					test->test_datatype = untyped();
					test->set_datatype(hard(Variant::BOOL));
					return test;
				},
				{ "assign_true tmp0:bool" }, "tmp0:bool" },
		{ "a type test against an enum tests for its integer type",
				[&] {
					P::TypeTestNode *test = make<P::TypeTestNode>();
					test->operand = v();
					DataType enum_type;
					enum_type.kind = DataType::ENUM;
					enum_type.type_source = DataType::ANNOTATED_EXPLICIT;
					enum_type.builtin_type = Variant::INT;
					enum_type.is_meta_type = true;
					test->test_datatype = enum_type;
					test->set_datatype(hard(Variant::BOOL));
					return test;
				},
				{ "type_test tmp0:bool = local0 is int" }, "tmp0:bool" },
		{ "a cast to Variant emits nothing and is the operand itself",
				[&] {
					P::CastNode *cast = make<P::CastNode>();
					cast->operand = a();
					cast->set_datatype(untyped());
					return cast;
				},
				{}, "param0:int" },
		{ "a cast to a type writes a cast into a temporary of that type",
				[&] {
					P::CastNode *cast = make<P::CastNode>();
					cast->operand = v();
					cast->set_datatype(hard(Variant::FLOAT));
					return cast;
				},
				{ "cast tmp0:float = local0 as float" }, "tmp0:float" },
		{ "a typed array literal constructs a typed array",
				[&] {
					P::ArrayNode *array = make<P::ArrayNode>();
					array->elements.push_back(a());
					array->elements.push_back(binary(P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD, a(), a(), hard(Variant::INT)));
					array->set_datatype(typed_array(hard(Variant::INT)));
					return array;
				},
				{ "binary tmp1:int = param0:int + param0:int", "construct_typed_array tmp0:Array[int] of int = (param0:int, tmp1:int)" }, "tmp0:Array[int]" },
		{ "an untyped array literal constructs a plain array",
				[&] {
					P::ArrayNode *array = make<P::ArrayNode>();
					array->set_datatype(soft(Variant::ARRAY));
					return array;
				},
				{ "construct_array tmp0 = ()" }, "tmp0" },
		{ "a written-name dictionary keys by StringName constants",
				[&] {
					P::DictionaryNode *dictionary = make<P::DictionaryNode>();
					dictionary->style = P::DictionaryNode::LUA_TABLE;
					dictionary->elements.push_back({ ident("speed", Id::UNDEFINED_SOURCE), a() });
					dictionary->set_datatype(hard(Variant::DICTIONARY));
					return dictionary;
				},
				{ "construct_dictionary tmp0:Dictionary = (&speed:StringName, param0:int)" }, "tmp0:Dictionary" },
		{ "a dictionary with only a key type gets an untyped value type",
				[&] {
					P::DictionaryNode *dictionary = make<P::DictionaryNode>();
					dictionary->elements.push_back({ literal("k"), v() });
					DataType type = hard(Variant::DICTIONARY);
					type.set_container_element_type(0, hard(Variant::STRING));
					dictionary->set_datatype(type);
					return dictionary;
				},
				{ "construct_typed_dictionary tmp0:Dictionary[String] of String, Variant = (\"k\":String, local0)" }, "tmp0:Dictionary[String]" },
		{ "a node path shorthand calls Node.get_node on self",
				[&] {
					P::GetNodeNode *get_node = make<P::GetNodeNode>();
					get_node->full_path = "Sprite";
					get_node->set_datatype(engine("Node"));
					return get_node;
				},
				{ "call_method_bind_validated tmp0:Node = self.Node.get_node(^\"Sprite\":NodePath)" }, "tmp0:Node" },
	};
	run_cases(cases);
}

TEST_F(OVScriptCompilerExpressions, SubscriptsReadMembersDirectlyAndStringNamesByName) {
	add_member("health", 0, runtime_builtin(Variant::INT));
	add_member("armor", 1, runtime_builtin(Variant::INT), "get_armor");
	access->add_local("d", 0, runtime_builtin(Variant::DICTIONARY));
	auto d = [this] { return ident("d", Id::LOCAL_VARIABLE, hard(Variant::DICTIONARY)); };

	std::vector<compiler_expr_case> cases = {
		{ "self.member without a getter is the member slot",
				[&] { return attribute(self_node(), "health", hard(Variant::INT)); },
				{}, "member0:int" },
		{ "self.member with a getter is a named get on self",
				[&] { return attribute(self_node(), "armor", hard(Variant::INT)); },
				{ "get_named tmp0:int = self.armor" }, "tmp0:int" },
		{ "an index by a StringName constant is a named get",
				[&] { return index(d(), literal(StringName("key"))); },
				{ "get_named tmp0 = local0:Dictionary.key" }, "tmp0" },
		{ "an index by a String constant is a keyed get",
				[&] { return index(d(), literal("key")); },
				{ "get tmp0 = local0:Dictionary[\"key\":String]" }, "tmp0" },
		{ "nested subscripts release their inner temporaries",
				[&] { return attribute(index(d(), ident("d", Id::LOCAL_VARIABLE)), "x"); },
				{ "get tmp1 = local0:Dictionary[local0:Dictionary]", "get_named tmp0 = tmp1.x" }, "tmp0" },
	};
	run_cases(cases);
}

TEST_F(OVScriptCompilerExpressions, IdentifiersAreReadFromWhereTheyLive) {
	Ref<OVScript> base_script;
	base_script.instantiate();
	base_script->native = script->native;
	base_script->constants[StringName("BASE_LIMIT")] = 12;
	add_static(base_script.ptr(), "total", 3, runtime_builtin(Variant::INT));
	script->base = base_script;
	add_static(script.ptr(), "watched", 0, runtime_builtin(Variant::INT), "get_watched");

	add_member("health", 0, runtime_builtin(Variant::INT));
	add_member("shield", 1, runtime_builtin(Variant::INT), "get_shield");
	add_member("loose", 2, OVScriptDataType(), "get_loose");
	script->constants[StringName("LIMIT")] = 5;
	class_node->add_member(function("helper", true));
	class_node->add_member(function("method"));
	access->add_parameter("p", 0, runtime_builtin(Variant::FLOAT));
	access->add_local("l", 1);

	std::vector<compiler_expr_case> cases = {
		{ "a parameter", [&] { return ident("p", Id::FUNCTION_PARAMETER); }, {}, "param0:float" },
		{ "a local", [&] { return ident("l", Id::LOCAL_VARIABLE); }, {}, "local1" },
		{ "a plain member is its slot", [&] { return ident("health", Id::MEMBER_VARIABLE, hard(Variant::INT)); }, {}, "member0:int" },
		// The getter is a script function found by name: its result is
		// stored into the typed temporary with conversion.
		{ "a member with a getter calls it", [&] { return ident("shield", Id::MEMBER_VARIABLE, hard(Variant::INT)); },
				{ "call_self tmp1 = get_shield()", "assign_converted tmp0:int = tmp1" }, "tmp0:int" },
		{ "an untyped member's getter result needs no conversion", [&] { return ident("loose", Id::MEMBER_VARIABLE); },
				{ "call_self tmp0 = get_loose()" }, "tmp0" },
		{ "a property of the engine base class is a member get", [&] { return ident("modulate", Id::INHERITED_VARIABLE, hard(Variant::COLOR)); },
				{ "get_member tmp0:Color = modulate" }, "tmp0:Color" },
		{ "a static function as a value is a named get on the class", [&] { return ident("helper", Id::MEMBER_FUNCTION); },
				{ "get_named tmp0 = class.helper" }, "tmp0" },
		{ "a function as a value is a named get on self", [&] { return ident("method", Id::MEMBER_FUNCTION); },
				{ "get_named tmp0 = self.method" }, "tmp0" },
		{ "an engine method as a value is a named get on self", [&] { return ident("get_child", Id::MEMBER_FUNCTION); },
				{ "get_named tmp0 = self.get_child" }, "tmp0" },
		{ "a constant of this script", [&] { return ident("LIMIT", Id::MEMBER_CONSTANT); }, {}, "5:int" },
		{ "a constant of a base script", [&] { return ident("BASE_LIMIT", Id::MEMBER_CONSTANT); }, {}, "12:int" },
		{ "an integer constant of the engine base class", [&] { return ident("NOTIFICATION_DRAW", Id::MEMBER_CONSTANT); }, {}, std::to_string(ClassDB::get_integer_constant("CanvasItem", "NOTIFICATION_DRAW")) + ":int" },
		{ "a static variable of a base script", [&] { return ident("total", Id::STATIC_VARIABLE); },
				{ "get_static tmp0:int = <OVScript>:OVScript#3" }, "tmp0:int" },
		{ "a static variable with a getter calls it on the class", [&] { return ident("watched", Id::STATIC_VARIABLE); },
				{ "call tmp1 = class.get_watched()", "assign_converted tmp0:int = tmp1" }, "tmp0:int" },
		{ "an engine class name is a constant", [&] { return ident("Node", Id::NATIVE_CLASS); }, {}, "<OVScriptNativeClass>:OVScriptNativeClass" },
	};
	run_cases(cases);
}

TEST_F(OVScriptCompilerExpressions, OnlyAutoloadedSingletonsAreFetchedWhenTheCodeRuns) {
	ProjectSettings::AutoloadInfo autoload;
	autoload.name = StringName("CompilerGame");
	autoload.path = "res://game.ov";
	autoload.is_singleton = true;
	ProjectSettings::get_singleton()->add_autoload(autoload);
	language->_add_global_entry(StringName("CompilerGame"), Variant());
	language->_add_global_entry(StringName("CompilerFixed"), 41);
	const std::string index = std::to_string(language->global_indices[StringName("CompilerGame")]);

	run_cases({
			{ "an autoloaded singleton", [&] { return ident("CompilerGame", Id::UNDEFINED_SOURCE, engine("Node")); },
					{ "store_global tmp0:Node = #" + index }, "tmp0:Node" },
			{ "any other global is a constant", [&] { return ident("CompilerFixed", Id::UNDEFINED_SOURCE); }, {}, "41:int" },
	});
	ProjectSettings::get_singleton()->remove_autoload(StringName("CompilerGame"));
}

TEST_F(OVScriptCompilerExpressions, TheScriptsOwnGlobalClassNameIsTheMainScript) {
	ScriptServer::add_global_class(StringName("CompilerExprSelfClass"), StringName("Node"), StringName("OVScript"), "res://compiler_self_class.ov", false, false);
	class_node->identifier = ident("CompilerExprSelfClass", Id::UNDEFINED_SOURCE);
	run_cases({ { "the class's own name", [&] { return ident("CompilerExprSelfClass", Id::UNDEFINED_SOURCE); }, {}, "<OVScript>:OVScript" } });
}

TEST_F(OVScriptCompilerExpressions, AScriptWithoutEngineBaseHasNoEngineProperties) {
	script->native.unref();
	ErrorCapture capture;
	const OVScriptCompilerExpressionAccess::Result result = access->compile(ident("modulate", Id::INHERITED_VARIABLE));
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors[0].function, "_is_class_member_property");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"nc\" is null.");
	EXPECT_EQ(result.error, ERR_COMPILATION_FAILED);
}

TEST_F(OVScriptCompilerExpressions, AccessorsReadTheSlotInsideThemselves) {
	add_member("shield", 1, runtime_builtin(Variant::INT), "get_shield");
	add_static(script.ptr(), "watched", 0, runtime_builtin(Variant::INT), "get_watched");
	in_function("get_shield");
	run_cases({ { "the member inside its own getter", [&] { return ident("shield", Id::MEMBER_VARIABLE, hard(Variant::INT)); }, {}, "member1:int" } });
	in_function("get_watched", true);
	run_cases({ { "the static variable inside its own getter", [&] { return ident("watched", Id::STATIC_VARIABLE); },
			{ "get_static tmp0:int = <OVScript>:OVScript#0" }, "tmp0:int" } });
}

TEST_F(OVScriptCompilerExpressions, DISABLED_FailuresRecordTheFirstErrorAndReturnNil) {
	struct failure_case {
		const char *name;
		std::function<const P::ExpressionNode *()> build;
		bool static_function;
		std::string message;
	};
	auto deep = [this] {
		P::ExpressionNode *node = literal(1);
		for (int i = 0; i < 2000; i++) {
			P::UnaryOpNode *negate = make<P::UnaryOpNode>();
			negate->variant_op = Variant::OP_NEGATE;
			negate->operand = node;
			node = negate;
		}
		return node;
	};
	std::vector<failure_case> cases = {
		{ "self in a static function", [this] { return self_node(); }, true, "'self' not present in static function." },
		{ "self.member in a static function", [this] { return attribute(self_node(), "x"); }, true, "'self' not present in static function." },
		{ "an unknown name", [this] { return ident("nowhere", Id::UNDEFINED_SOURCE); }, false, "Identifier not found: nowhere" },
		{ "a member name the script lacks", [this] { return ident("ghost", Id::MEMBER_VARIABLE); }, false, "Identifier not found: ghost" },
		{ "a local that is not in scope", [this] { return ident("gone", Id::LOCAL_VARIABLE); }, false, "Identifier not found: gone" },
		{ "a node kind that is no expression",
				[this] {
					P::LiteralNode *node = literal(1);
					node->is_constant = false;
					node->type = P::Node::PASS;
					return node;
				},
				false, "Compiler bug (please report): Unexpected node in parse tree while parsing expression." },
		{ "nesting past the limit", deep, false, "Expression is too deeply nested." },
		{ "a global class whose resource cannot be loaded",
				[this] {
					ScriptServer::add_global_class(StringName("CompilerExprLostClass"), StringName("Resource"), StringName("Other"), "res://compiler_lost_class.tres", false, false);
					return ident("CompilerExprLostClass", Id::UNDEFINED_SOURCE);
				},
				false, "Can't load global class CompilerExprLostClass, cyclic reference?" },
	};
	for (const failure_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		access = std::make_unique<OVScriptCompilerExpressionAccess>();
		in_function("f", test_case.static_function);
		const P::ExpressionNode *node = test_case.build();
		const OVScriptCompilerExpressionAccess::Result result = access->compile(node);
		EXPECT_EQ(result.error, ERR_COMPILATION_FAILED);
		EXPECT_EQ(result.address, "nil");
		EXPECT_EQ(access->error_message(), test_case.message);
	}
}

TEST_F(OVScriptCompilerExpressions, DISABLED_AnInitializerDoesNotSeeTheFunctionsLocals) {
	access->add_local("x", 0);
	const OVScriptCompilerExpressionAccess::Result result = access->compile(ident("x", Id::LOCAL_VARIABLE), false, true);
	EXPECT_EQ(result.error, ERR_COMPILATION_FAILED);
	EXPECT_EQ(access->error_message(), "Identifier not found: x");
}

TEST_F(OVScriptCompilerExpressions, BlocksRestoreTheLocalsOfTheirStart) {
	access->add_local("outer", 0);
	access->context.start_block();
	access->add_local("inner", 1);
	EXPECT_TRUE(access->context.locals.has("inner"));
	access->context.end_block();
	EXPECT_FALSE(access->context.locals.has("inner"));
	EXPECT_TRUE(access->context.locals.has("outer"));
	EXPECT_EQ(access->codegen.lines, (std::vector<std::string>{ "start_block", "end_block" }));
}

TEST_F(OVScriptCompilerExpressions, ConstantsAreTypedByTheirValue) {
	Ref<OVScript> other;
	other.instantiate();
	struct constant_case {
		const char *name;
		Variant value;
		OVScriptDataType::Kind kind;
		Variant::Type variant_type;
		const char *engine_class;
	};
	Object *plain = memnew(Object);
	const constant_case cases[] = {
		{ "an integer", 3, OVScriptDataType::BUILTIN_TYPE, Variant::INT, "" },
		{ "a null object", Variant((Object *)nullptr), OVScriptDataType::BUILTIN_TYPE, Variant::NIL, "" },
		{ "an engine object", Variant(plain), OVScriptDataType::ENGINE_CLASS, Variant::NIL, "Object" },
		{ "a script resource is an object of its engine class", Variant(other.ptr()), OVScriptDataType::ENGINE_CLASS, Variant::NIL, "OVScript" },
	};
	for (const constant_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		const OVScriptCompilerExpressionAccess::Address address = access->context.add_constant(test_case.value);
		EXPECT_EQ(address.mode, OVScriptCompilerExpressionAccess::Address::CONSTANT);
		EXPECT_EQ(address.type.kind, test_case.kind);
		if (test_case.kind == OVScriptDataType::BUILTIN_TYPE) {
			EXPECT_EQ(address.type.variant_type, test_case.variant_type);
		} else {
			EXPECT_EQ(address.type.engine_class, StringName(test_case.engine_class));
		}
	}
	access.reset();
	memdelete(plain);
}

TEST_F(OVScriptCompilerExpressions, RuntimeTypesKeepOnlyHardTypes) {
	DataType nested_dictionary = hard(Variant::DICTIONARY);
	nested_dictionary.set_container_element_type(0, hard(Variant::STRING));
	nested_dictionary.set_container_element_type(1, typed_array(hard(Variant::INT)));
	DataType native_meta = engine("Node");
	native_meta.is_meta_type = true;
	DataType enum_type;
	enum_type.kind = DataType::ENUM;
	enum_type.type_source = DataType::ANNOTATED_EXPLICIT;
	enum_type.builtin_type = Variant::INT;
	enum_type.is_meta_type = true;
	DataType class_meta;
	class_meta.kind = DataType::CLASS;
	class_meta.type_source = DataType::ANNOTATED_EXPLICIT;
	class_meta.is_meta_type = true;
	DataType coroutine = hard(Variant::INT);
	coroutine.is_coroutine = true;
	DataType inferred_array = typed_array(hard(Variant::INT));
	inferred_array.type_source = DataType::INFERRED;
	DataType declared_inferred = hard(Variant::FLOAT);
	declared_inferred.type_source = DataType::ANNOTATED_INFERRED;
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	resolving.type_source = DataType::ANNOTATED_EXPLICIT;

	struct runtime_case {
		const char *name;
		DataType type;
		bool handle_meta;
		std::string expected;
	};
	const runtime_case cases[] = {
		{ "an inferred type stays dynamic", soft(Variant::INT), true, "" },
		{ "an inferred typed array stays dynamic", inferred_array, true, "" },
		{ "a declared type", hard(Variant::INT), true, "int" },
		{ "a type taken from a := initializer", declared_inferred, true, "float" },
		{ "an unresolved type", resolving, true, "" },
		{ "a coroutine result", coroutine, true, "" },
		{ "Array[Node]", typed_array(engine("Node")), true, "Array[Node]" },
		{ "Dictionary[String, Array[int]]", nested_dictionary, true, "Dictionary[String, Array[int]]" },
		{ "an engine class name as a value", native_meta, true, "Object" },
		{ "an engine class name as a type", native_meta, false, "Node" },
		{ "an enum as a value is its dictionary", enum_type, true, "Dictionary" },
		{ "an enum as a type is its integer type", enum_type, false, "int" },
		{ "a class name as a value", class_meta, true, "OVScript" },
	};
	for (const runtime_case &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		const OVScriptDataType result = access->runtime_type(test_case.type, script.ptr(), test_case.handle_meta);
		EXPECT_EQ(OVScriptRecordingCodegen::type_text(result), test_case.expected);
	}
	EXPECT_EQ(access->error_message(), "");
}

TEST_F(OVScriptCompilerExpressions, DISABLED_RuntimeTypesOfClassesFindTheirScript) {
	// A class of another file that cannot be loaded.
	DataType missing;
	missing.kind = DataType::CLASS;
	missing.type_source = DataType::ANNOTATED_EXPLICIT;
	missing.builtin_type = Variant::OBJECT;
	missing.script_path = "res://missing_class.ov";
	P::ClassNode *missing_class = make<P::ClassNode>();
	missing_class->fqcn = "res://missing_class.ov";
	missing.class_type = missing_class;
	{
		ErrorCapture capture; // The failed load reports itself too.
		EXPECT_EQ(access->runtime_type(missing, script.ptr(), false).kind, OVScriptDataType::ANY_VALUE);
	}
	EXPECT_EQ(access->error_message().rfind("Could not find script \"res://missing_class.ov\": ", 0), 0u) << access->error_message();

	// A class of a file that no longer declares it.
	write_script("holder.ov", "extends Node\n");
	access = std::make_unique<OVScriptCompilerExpressionAccess>();
	access->begin(script.ptr(), class_node, nullptr);
	DataType gone = missing;
	gone.script_path = "res://holder.ov";
	missing_class->fqcn = "res://holder.ov::Gone";
	EXPECT_EQ(access->runtime_type(gone, script.ptr(), false).kind, OVScriptDataType::ANY_VALUE);
	EXPECT_EQ(access->error_message(), "Could not find class \"res://holder.ov::Gone\" in \"res://holder.ov\".");

	// The same file's class is the main script's, held without a reference.
	std::unique_ptr<AnalyzedScript> analyzed = analyze_text("extends Node\n", "res://main.ov");
	script->source_path = "res://main.ov";
	access = std::make_unique<OVScriptCompilerExpressionAccess>();
	access->begin(script.ptr(), analyzed->root(), nullptr);
	access->set_parser(&analyzed->parser);
	DataType local;
	local.kind = DataType::CLASS;
	local.type_source = DataType::ANNOTATED_EXPLICIT;
	local.builtin_type = Variant::OBJECT;
	local.script_path = "res://main.ov";
	local.class_type = analyzed->root();
	const OVScriptDataType result = access->runtime_type(local, script.ptr(), false);
	EXPECT_EQ(access->error_message(), "");
	EXPECT_EQ(result.kind, OVScriptDataType::OVSCRIPT_CLASS);
	EXPECT_EQ(result.script_class, script.ptr());
	EXPECT_TRUE(result.script_class_ref.is_null());
}
