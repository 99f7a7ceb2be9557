// The analyzer's type algebra: which datatypes accept which, operator result
// types, datatypes of constant values and of property and method
// descriptions, and the signatures the analyzer finds for callees of built-in
// types, engine classes and parsed classes.

#include "modules/ovscript/ovscript_analyzer.h"

#include "support/ovscript_analyzer_types_fixture.h"
#include "test_utils.h"

#include "core/object/class_db.h"
#include "core/variant/container_type_validate.h"
#include "modules/ovscript/ovscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ovscript_analyzer_types_test {

class OVScriptAnalyzerTypes : public AnalyzerTypesTest {};

/* Compatibility */

TEST_F(OVScriptAnalyzerTypes, CompatibilityFollowsTheTypeRules) {
	// Class nodes: Derived extends Base extends the engine class Node2D.
	P::ClassNode *base = make_class("res://base.ovs", "Base");
	base->base_type = native("Node2D", true);
	P::ClassNode *derived = make_class("res://derived.ovs", "Derived");
	derived->base_type = class_of(base, true);
	// The same class read again in another parse tree.
	P::ClassNode *base_again = make_class("res://base.ovs", "Base");

	const DT inferred_int = builtin(Variant::INT, DT::INFERRED);
	const DT null_type = builtin(Variant::NIL);

	struct Case {
		const char *name;
		DT target;
		DT source;
		bool implicit;
		bool expected;
	};
	const Case cases[] = {
		{ "int into float, exact", builtin(Variant::FLOAT), builtin(Variant::INT), false, false },
		{ "int into float, converted", builtin(Variant::FLOAT), builtin(Variant::INT), true, true },
		{ "String into StringName", builtin(Variant::STRING_NAME), builtin(Variant::STRING), true, true },
		{ "StringName into String", builtin(Variant::STRING), builtin(Variant::STRING_NAME), true, true },
		{ "String into int, converted", builtin(Variant::INT), builtin(Variant::STRING), true, false },
		{ "anything into Variant", variant_type(), builtin(Variant::STRING), false, true },
		{ "Variant into anything", builtin(Variant::INT), variant_type(), false, true },
		{ "every builtin into nil, converted", null_type, builtin(Variant::VECTOR2), true, true },
		{ "null into an engine class", native("Node"), null_type, false, true },
		{ "null into a parsed class", class_of(base), null_type, false, true },
		{ "null into int", builtin(Variant::INT), null_type, true, false },
		{ "an object never into RID", builtin(Variant::RID), native("Node"), true, false },
		{ "a parsed class never into RID", builtin(Variant::RID), class_of(derived), true, false },
		{ "engine subclass into its base", native("Node"), native("Node2D"), false, true },
		{ "engine base into a subclass", native("Node2D"), native("Node"), false, false },
		{ "enum value into int", builtin(Variant::INT), enum_of("Node.Mode", "Mode"), false, true },
		{ "enum value into float, converted", builtin(Variant::FLOAT), enum_of("Node.Mode", "Mode"), true, true },
		{ "enum meta type into int", builtin(Variant::INT), enum_of("Node.Mode", "Mode", true), true, false },
		{ "int into an enum", enum_of("Node.Mode", "Mode"), builtin(Variant::INT), false, true },
		{ "float into an enum", enum_of("Node.Mode", "Mode"), builtin(Variant::FLOAT), true, false },
		{ "enum into the same enum", enum_of("Node.Mode", "Mode"), enum_of("Node.Mode", "Mode"), false, true },
		{ "same enum name, other owner", enum_of("Node.Mode", "Mode"), enum_of("Node2D.Mode", "Mode"), false, false },
		{ "Array[int] into Array[float]", array_of(builtin(Variant::FLOAT)), array_of(builtin(Variant::INT)), true, false },
		{ "Array into Array[int]", array_of(builtin(Variant::INT)), builtin(Variant::ARRAY), false, true },
		{ "Array[int] into Array", builtin(Variant::ARRAY), array_of(builtin(Variant::INT)), false, true },
		{ "inferred element matches any", array_of(builtin(Variant::STRING)), array_of(inferred_int), false, true },
		{ "dictionary keys differ", dictionary_of(builtin(Variant::STRING), builtin(Variant::INT)), dictionary_of(builtin(Variant::INT), builtin(Variant::INT)), true, false },
		{ "dictionary values differ", dictionary_of(builtin(Variant::STRING), builtin(Variant::INT)), dictionary_of(builtin(Variant::STRING), builtin(Variant::FLOAT)), true, false },
		{ "dictionary typed alike", dictionary_of(builtin(Variant::STRING), builtin(Variant::INT)), dictionary_of(builtin(Variant::STRING), builtin(Variant::INT)), false, true },
		{ "engine class as value into RefCounted", native("RefCounted"), native("Node", true), false, true },
		{ "engine class as value into Node", native("Node"), native("Node", true), false, false },
		{ "parsed class as value into Resource", native("Resource"), class_of(base, true), false, true },
		{ "parsed class as value into Node", native("Node"), class_of(base, true), false, false },
		{ "parsed class into its engine base", native("Node"), class_of(derived), false, true },
		{ "parsed class into an unrelated engine class", native("Resource"), class_of(derived), false, false },
		{ "derived class into its base class", class_of(base), class_of(derived), false, true },
		{ "base class into a derived class", class_of(derived), class_of(base), false, false },
		{ "base class read in another tree", class_of(base_again), class_of(derived), false, true },
		{ "engine class into a parsed class", class_of(base), native("Node2D"), false, false },
		{ "int into an engine class", native("Node"), builtin(Variant::INT), true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Access::check_type_compatibility(analyzer, c.target, c.source, c.implicit), c.expected);
	}
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, CompatibilityOfScriptObjects) {
	// Script objects of another kind than parsed classes: Derived's base
	// script is Base, both built on the engine class Node.
	Ref<OVScript> base_script = memnew(OVScript);
	base_script->native = Ref<OVScriptNativeClass>(memnew(OVScriptNativeClass("Node")));
	Ref<OVScript> derived_script = memnew(OVScript);
	derived_script->native = base_script->native;
	derived_script->base = base_script;
	auto script_type = [](const Ref<OVScript> &p_script, bool p_meta = false) {
		DT type;
		type.kind = DT::SCRIPT;
		type.type_source = DT::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = "Node";
		type.script_type = p_script;
		type.is_meta_type = p_meta;
		return type;
	};
	P::ClassNode *some_class = make_class("res://some.ovs", "Some");

	struct Case {
		const char *name;
		DT target;
		DT source;
		bool expected;
	};
	const Case cases[] = {
		{ "derived script into its base script", script_type(base_script), script_type(derived_script), true },
		{ "base script into a derived script", script_type(derived_script), script_type(base_script), false },
		{ "script into its engine class", native("Node"), script_type(derived_script), true },
		{ "script into another engine class", native("Resource"), script_type(derived_script), false },
		{ "script as a value into Resource", native("Resource"), script_type(derived_script, true), true },
		{ "script as a value into a script type", script_type(base_script, true), script_type(derived_script, true), true },
		{ "script without its object", native("Node"), script_type(Ref<OVScript>()), false },
		{ "script into a parsed class", class_of(some_class), script_type(derived_script), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Access::check_type_compatibility(analyzer, c.target, c.source, true), c.expected);
	}
}

TEST_F(OVScriptAnalyzerTypes, CompatibilityOfAnUnsetTypeIsReportedAsAFaultOfTheCaller) {
	ErrorCapture capture;
	DT unset;
	EXPECT_TRUE(Access::check_type_compatibility(analyzer, unset, builtin(Variant::INT)));
	EXPECT_TRUE(Access::check_type_compatibility(analyzer, builtin(Variant::INT), unset));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Parser bug (please report): Trying to check compatibility of unset target type");
	EXPECT_EQ(capture.errors[1].message, "Parser bug (please report): Trying to check compatibility of unset value type");
	EXPECT_TRUE(errors().empty()); // Not the script's fault.
}

/* Operators */

TEST_F(OVScriptAnalyzerTypes, OperatorResultTypes) {
	const DT hard_int = builtin(Variant::INT);
	const DT soft_int = builtin(Variant::INT, DT::INFERRED);
	struct Case {
		const char *name;
		Variant::Operator op;
		DT a;
		DT b;
		bool valid;
		DT::Kind kind;
		Variant::Type type;
		DT::TypeSource source;
	};
	const Case cases[] = {
		{ "and takes anything", Variant::OP_AND, native("Node"), builtin(Variant::STRING), true, DT::BUILTIN, Variant::BOOL, DT::ANNOTATED_INFERRED },
		{ "int + int", Variant::OP_ADD, hard_int, hard_int, true, DT::BUILTIN, Variant::INT, DT::ANNOTATED_INFERRED },
		{ "loose int + float", Variant::OP_ADD, soft_int, builtin(Variant::FLOAT), true, DT::BUILTIN, Variant::FLOAT, DT::INFERRED },
		{ "enum value counts as int", Variant::OP_MULTIPLY, enum_of("Node.Mode", "Mode"), hard_int, true, DT::BUILTIN, Variant::INT, DT::ANNOTATED_INFERRED },
		{ "no entry, both hard", Variant::OP_ADD, hard_int, builtin(Variant::STRING), false, DT::VARIANT, Variant::NIL, DT::UNDETECTED },
		{ "no entry, one loose", Variant::OP_ADD, soft_int, builtin(Variant::STRING), true, DT::VARIANT, Variant::NIL, DT::UNDETECTED },
		{ "comparison", Variant::OP_LESS, hard_int, builtin(Variant::FLOAT), true, DT::BUILTIN, Variant::BOOL, DT::ANNOTATED_INFERRED },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = !c.valid;
		const DT result = Access::operator_result_type(analyzer, c.op, c.a, c.b, valid);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(result.kind, c.kind);
		EXPECT_EQ(result.builtin_type, c.type);
		EXPECT_EQ(result.type_source, c.source);
	}
}

TEST_F(OVScriptAnalyzerTypes, JoiningArraysKeepsASharedElementTypeOnly) {
	bool valid = false;
	const DT ints = array_of(builtin(Variant::INT));
	DT joined = Access::operator_result_type(analyzer, Variant::OP_ADD, ints, ints, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(to_std(joined.to_string()), "Array[int]");
	EXPECT_EQ(joined.type_source, DT::ANNOTATED_INFERRED);

	joined = Access::operator_result_type(analyzer, Variant::OP_ADD, ints, array_of(builtin(Variant::STRING)), valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(joined.kind, DT::BUILTIN);
	EXPECT_EQ(joined.builtin_type, Variant::ARRAY);
	EXPECT_FALSE(joined.has_container_element_types());
}

/* Datatypes of values */

TEST_F(OVScriptAnalyzerTypes, DatatypesOfConstantValues) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	Array objects;
	objects.set_typed(Variant::OBJECT, "Object", Variant());
	Dictionary values_only;
	values_only.set_typed(Variant::NIL, StringName(), Variant(), Variant::STRING, StringName(), Variant());
	Object *object = memnew(Object);
	Ref<OVScriptNativeClass> engine_class = memnew(OVScriptNativeClass("Node"));

	struct Case {
		const char *name;
		Variant value;
		std::string text;
		DT::Kind kind;
		bool meta;
	};
	const Case cases[] = {
		{ "int", 5, "int", DT::BUILTIN, false },
		{ "typed array", ints, "Array[int]", DT::BUILTIN, false },
		{ "array of engine objects", objects, "Array[Object]", DT::BUILTIN, false },
		{ "untyped array", Array(), "Array", DT::BUILTIN, false },
		{ "dictionary typed in its values", values_only, "Dictionary[Variant, String]", DT::BUILTIN, false },
		{ "engine object", object, "Object", DT::NATIVE, false },
		{ "engine class as a value", engine_class.ptr(), "OVScriptNativeClass", DT::NATIVE, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const DT type = Access::datatype_from_value(analyzer, c.value);
		EXPECT_EQ(type.kind, c.kind);
		EXPECT_EQ(to_std(type.to_string()), c.text);
		EXPECT_EQ(type.is_meta_type, c.meta);
		EXPECT_TRUE(type.is_constant);
		EXPECT_EQ(type.type_source, DT::ANNOTATED_EXPLICIT);
	}

	const DT array_type = Access::datatype_from_value(analyzer, ints);
	EXPECT_FALSE(array_type.get_container_element_type(0).is_constant);
	EXPECT_EQ(array_type.get_container_element_type(0).type_source, DT::ANNOTATED_EXPLICIT);
	const DT dictionary_type = Access::datatype_from_value(analyzer, values_only);
	EXPECT_EQ(dictionary_type.get_container_element_type(0).kind, DT::VARIANT);
	EXPECT_EQ(dictionary_type.get_container_element_type(0).type_source, DT::INFERRED);

	// A null object has no datatype at all.
	const DT null_object = Access::datatype_from_value(analyzer, Variant((Object *)nullptr));
	EXPECT_EQ(null_object.kind, DT::UNRESOLVED);
	EXPECT_EQ(null_object.type_source, DT::UNDETECTED);
	memdelete(object);
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, AScriptThatCannotBeResolvedGivesTheErrorType) {
	write_script("elsewhere.ov", "extends Node\n");
	struct Case {
		const char *path;
		const char *qualified_name;
		std::string error;
	};
	const Case cases[] = {
		{ "res://nowhere.ov", "res://nowhere.ov", "5:3: Could not find script \"res://nowhere.ov\"." },
		{ "res://elsewhere.ov", "res://elsewhere.ov::Gone", "5:3: Could not resolve script \"res://elsewhere.ov\"." },
	};
	P::IdentifierNode *source = make<P::IdentifierNode>(5, 3);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		parser.clear();
		Ref<OVScript> script = memnew(OVScript);
		script->source_path = c.path;
		script->qualified_name = c.qualified_name;
		const DT type = Access::datatype_from_value(analyzer, script.ptr(), source);
		EXPECT_EQ(type.kind, DT::VARIANT);
		EXPECT_EQ(type.type_source, DT::UNDETECTED);
		EXPECT_EQ(errors(), std::vector<std::string>{ c.error });
	}
}

/* Datatypes of property descriptions */

TEST_F(OVScriptAnalyzerTypes, DatatypesOfPropertyDescriptions) {
	auto property = [](Variant::Type p_type, PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "", const char *p_class = "", uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
		PropertyInfo info(p_type, "p", p_hint, p_hint_string, p_usage, p_class);
		return info;
	};
	struct Case {
		const char *name;
		PropertyInfo info;
		bool is_arg;
		DT::Kind kind;
		std::string text;
	};
	const Case cases[] = {
		{ "nil result means no value", property(Variant::NIL), false, DT::BUILTIN, "null" },
		{ "nil argument takes anything", property(Variant::NIL), true, DT::VARIANT, "Variant" },
		{ "nil marked as Variant", property(Variant::NIL, PROPERTY_HINT_NONE, "", "", PROPERTY_USAGE_NIL_IS_VARIANT), false, DT::VARIANT, "Variant" },
		{ "object of no class", property(Variant::OBJECT), false, DT::NATIVE, "Object" },
		{ "object of an engine class", property(Variant::OBJECT, PROPERTY_HINT_NONE, "", "Node"), true, DT::NATIVE, "Node" },
		{ "typed array", property(Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "int"), false, DT::BUILTIN, "Array[int]" },
		{ "array of an engine class", property(Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Node2D"), false, DT::BUILTIN, "Array[Node2D]" },
		{ "typed dictionary", property(Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "int;String"), false, DT::BUILTIN, "Dictionary[int, String]" },
		{ "dictionary of any values", property(Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "String;Variant"), false, DT::BUILTIN, "Dictionary[String, Variant]" },
		{ "enum of a class", property(Variant::INT, PROPERTY_HINT_NONE, "", "Node.ProcessMode", PROPERTY_USAGE_CLASS_IS_ENUM), false, DT::ENUM, "Node.ProcessMode" },
		{ "enum name with two dots", property(Variant::INT, PROPERTY_HINT_NONE, "", "A.B.C", PROPERTY_USAGE_CLASS_IS_ENUM), false, DT::BUILTIN, "int" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const DT type = Access::type_from_property(analyzer, c.info, c.is_arg);
		EXPECT_EQ(type.kind, c.kind);
		EXPECT_EQ(to_std(type.to_string()), c.text);
		EXPECT_EQ(type.type_source, DT::ANNOTATED_EXPLICIT);
	}

	const DT enum_type = Access::type_from_property(analyzer, property(Variant::INT, PROPERTY_HINT_NONE, "", "Node.ProcessMode", PROPERTY_USAGE_CLASS_IS_ENUM), false, true);
	EXPECT_EQ(enum_type.enum_type, StringName("ProcessMode"));
	EXPECT_EQ(enum_type.builtin_type, Variant::INT);
	EXPECT_FALSE(enum_type.is_constant);
	EXPECT_FALSE(enum_type.is_read_only); // The enum's own flags replace the property's.
	EXPECT_TRUE(Access::type_from_property(analyzer, property(Variant::INT), false, true).is_read_only);
	// Any value type leaves the value slot as the filler, as a declared
	// Dictionary[String, Variant] does.
	const DT any_values = Access::type_from_property(analyzer, property(Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "String;Variant"));
	EXPECT_EQ(any_values.get_container_element_type(1).type_source, DT::INFERRED);
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, ContainerHintsNamingNoTypeGiveUntypedContainers) {
	struct Case {
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		const char *report;
	};
	const Case cases[] = {
		{ Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "NoSuchType", "Could not find element type from property hint of a typed array." },
		{ Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "NoSuchType;int", "Could not find element type from property hint of a typed dictionary." },
		{ Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "int;NoSuchType", "Could not find element type from property hint of a typed dictionary." },
		{ Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "int", "Could not find element type from property hint of a typed dictionary." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hint_string);
		ErrorCapture capture;
		const DT type = Access::type_from_property(analyzer, PropertyInfo(c.type, "p", c.hint, c.hint_string));
		EXPECT_EQ(type.kind, DT::BUILTIN);
		EXPECT_EQ(type.builtin_type, c.type);
		EXPECT_FALSE(type.has_container_element_types());
		EXPECT_EQ(count_text(capture, c.report), 1);
	}
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, MadeTypesOfEnumsCallablesAndErrors) {
	const DT owned = Access::make_enum_type("Mode", "Node", false);
	EXPECT_EQ(owned.kind, DT::ENUM);
	EXPECT_EQ(owned.native_type, StringName("Node.Mode"));
	EXPECT_EQ(owned.enum_type, StringName("Mode"));
	EXPECT_EQ(owned.builtin_type, Variant::INT);
	EXPECT_TRUE(owned.is_constant);
	EXPECT_FALSE(owned.is_meta_type);
	EXPECT_TRUE(owned.enum_values.is_empty());

	const DT bare_meta = Access::make_enum_type("Mode", "", true);
	EXPECT_EQ(bare_meta.native_type, StringName("Mode"));
	EXPECT_EQ(bare_meta.builtin_type, Variant::DICTIONARY);
	EXPECT_TRUE(bare_meta.is_meta_type);

	MethodInfo method(Variant::INT, "f", PropertyInfo(Variant::STRING, "s"));
	const DT callable = Access::callable_type_from_method(method);
	EXPECT_EQ(callable.kind, DT::BUILTIN);
	EXPECT_EQ(callable.builtin_type, Variant::CALLABLE);
	EXPECT_TRUE(callable.is_constant);
	EXPECT_EQ(callable.method_info.name, "f");
	EXPECT_EQ(callable.method_info.arguments.size(), 1);

	const DT error = Access::make_error_type();
	EXPECT_EQ(error.kind, DT::VARIANT);
	EXPECT_EQ(error.type_source, DT::UNDETECTED);
}

/* Object references */

TEST_F(OVScriptAnalyzerTypes, ReferencesFollowEngineClassInheritance) {
	struct Case {
		const char *name;
		DT holder;
		DT value;
		bool expected;
	};
	const Case cases[] = {
		{ "int cannot hold a String", builtin(Variant::INT), builtin(Variant::STRING), false },
		{ "int holds an int", builtin(Variant::INT), builtin(Variant::INT), true },
		{ "Node holds a Node2D", native("Node"), native("Node2D"), true },
		{ "Node2D cannot hold a Node", native("Node2D"), native("Node"), false },
		{ "no value that is a type", native("Node"), native("Node2D", true), false },
		{ "an object of no class holds any", native(""), native("Node"), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.holder.can_reference(c.value), c.expected);
	}

	// A parsed class is compared through its file's script, which the cache
	// must give.
	P::ClassNode *missing = make_class("res://missing.ov", "Missing");
	DT holder = class_of(missing);
	holder.native_type = "Node";
	holder.script_path = "res://missing.ov";
	ErrorCapture capture;
	EXPECT_FALSE(holder.can_reference(native("Node2D")));
	EXPECT_EQ(count_text(capture, "Error while getting cache for script \"res://missing.ov\"."), 1);
}

/* Signatures */

TEST_F(OVScriptAnalyzerTypes, SignaturesOfEngineMethodsAndBuiltinMethods) {
	struct Case {
		const char *name;
		DT base;
		const char *method;
		std::string result;
		std::vector<std::string> parameters;
		bool vararg;
	};
	const Case cases[] = {
		{ "engine method", native("Object"), "has_method", "bool", { "StringName" }, false },
		{ "engine method of a base class", native("Node2D"), "is_class", "bool", { "String" }, false },
		{ "vararg engine method", native("Object"), "call", "Variant", { "StringName" }, true },
		{ "builtin method", builtin(Variant::STRING), "begins_with", "bool", { "String" }, false },
		{ "const method of an enum named as a value", enum_of("Node.Mode", "Mode", true), "has", "bool", { "Variant" }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DT result;
		List<DT> parameters;
		int defaults = -1;
		BitField<MethodFlags> flags = 0;
		ASSERT_TRUE(Access::get_function_signature(analyzer, nullptr, false, c.base, c.method, result, parameters, defaults, flags));
		EXPECT_EQ(to_std(result.to_string()), c.result);
		std::vector<std::string> texts;
		for (const DT &parameter : parameters) {
			texts.push_back(to_std(parameter.to_string()));
		}
		EXPECT_EQ(texts, c.parameters);
		EXPECT_EQ(flags.has_flag(METHOD_FLAG_VARARG), c.vararg);
	}
	EXPECT_TRUE(errors().empty());

	DT result;
	List<DT> parameters;
	int defaults = 0;
	BitField<MethodFlags> flags = 0;
	EXPECT_FALSE(Access::get_function_signature(analyzer, nullptr, false, native("Object"), "no_such_method", result, parameters, defaults, flags));
	EXPECT_FALSE(Access::get_function_signature(analyzer, nullptr, false, builtin(Variant::STRING), "no_such_method", result, parameters, defaults, flags));
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, SignatureFromAMethodDescription) {
	MethodInfo method(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "f", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::NIL, "b"), PropertyInfo(Variant::ARRAY, "c", PROPERTY_HINT_ARRAY_TYPE, "String"));
	method.default_arguments.push_back(Variant());
	method.flags = METHOD_FLAG_CONST | METHOD_FLAG_VARARG;

	DT result;
	List<DT> parameters;
	parameters.push_back(builtin(Variant::BOOL)); // Parameters are appended.
	int defaults = 0;
	BitField<MethodFlags> flags = 0;
	EXPECT_TRUE(Access::signature_from_method_info(analyzer, method, result, parameters, defaults, flags));
	EXPECT_EQ(to_std(result.to_string()), "Node");
	std::vector<std::string> texts;
	for (const DT &parameter : parameters) {
		texts.push_back(to_std(parameter.to_string()));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "bool", "int", "Variant", "Array[String]" }));
	EXPECT_EQ(defaults, 1);
	EXPECT_EQ((uint32_t)flags, (uint32_t)(METHOD_FLAG_CONST | METHOD_FLAG_VARARG));

	// A utility function's description reads the same way.
	parameters.clear();
	Access::signature_from_method_info(analyzer, Variant::get_utility_function_info("absi"), result, parameters, defaults, flags);
	EXPECT_EQ(to_std(result.to_string()), "int");
	ASSERT_EQ(parameters.size(), 1);
	EXPECT_EQ(to_std(parameters.front()->get().to_string()), "int");
}

TEST_F(OVScriptAnalyzerTypes, CalleeErrors) {
	P::ClassNode *abstract_based = make_class("res://folder/thing.ovs", "Thing");
	DT abstract_class = class_of(abstract_based, true);
	abstract_class.native_type = "CanvasItem";
	DT abstract_script;
	abstract_script.kind = DT::SCRIPT;
	abstract_script.type_source = DT::ANNOTATED_EXPLICIT;
	abstract_script.builtin_type = Variant::OBJECT;
	abstract_script.native_type = "CanvasItem";
	abstract_script.script_path = "res://folder/other.ovs";
	abstract_script.is_meta_type = true;

	struct Case {
		const char *name;
		DT base;
		bool constructor;
		const char *method;
		bool found;
		std::string error;
	};
	const Case cases[] = {
		{ "method of an enum value", enum_of("Node.Mode", "Mode"), false, "has", false, "3:7: Cannot call function on enum value." },
		{ "modifying an enum", enum_of("Node.Mode", "Mode", true), false, "clear", true, "3:7: Cannot call non-const Dictionary function \"clear()\" on enum \"Mode\"." },
		{ "unknown engine class", native("NoSuchClass"), false, "f", false, "3:7: Native class NoSuchClass used in script doesn't exist or isn't exposed." },
		{ "abstract engine class", native("CanvasItem", true), true, "new", false, "3:7: Native class \"CanvasItem\" cannot be constructed as it is abstract." },
		{ "script on an abstract class", abstract_script, true, "new", false, "3:7: Script \"other.ovs\" cannot be constructed as it is based on abstract native class \"CanvasItem\"." },
		{ "class on an abstract class", abstract_class, true, "new", false, "3:7: Class \"thing.ovs\" cannot be constructed as it is based on abstract native class \"CanvasItem\"." },
	};
	P::IdentifierNode *source = make<P::IdentifierNode>(3, 7);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		parser.clear();
		DT result;
		List<DT> parameters;
		int defaults = 0;
		BitField<MethodFlags> flags = 0;
		EXPECT_EQ(Access::get_function_signature(analyzer, source, c.constructor, c.base, c.method, result, parameters, defaults, flags), c.found);
		EXPECT_EQ(errors(), std::vector<std::string>{ c.error });
	}
}

TEST_F(OVScriptAnalyzerTypes, ConstructingAnEngineClassGivesAnInstanceOfIt) {
	DT result;
	List<DT> parameters;
	int defaults = 0;
	BitField<MethodFlags> flags = 0;
	ASSERT_TRUE(Access::get_function_signature(analyzer, nullptr, true, native("RefCounted", true), "new", result, parameters, defaults, flags));
	EXPECT_EQ(result.kind, DT::NATIVE);
	EXPECT_EQ(result.native_type, StringName("RefCounted"));
	EXPECT_FALSE(result.is_meta_type);
	EXPECT_EQ(result.type_source, DT::ANNOTATED_EXPLICIT);
	EXPECT_TRUE(flags.has_flag(METHOD_FLAG_STATIC));
	EXPECT_TRUE(parameters.is_empty());
	EXPECT_TRUE(errors().empty());
}

TEST_F(OVScriptAnalyzerTypes, SignaturesOfParsedClassFunctions) {
	// Parsed, not analyzed: the counts and flags come from the declarations.
	ASSERT_EQ(parser.parse(
					  "class Base:\n"
					  "\tstatic func f(a: int, b := 2.0, ...rest) -> String:\n"
					  "\t\treturn \"\"\n"
					  "\tfunc g():\n"
					  "\t\tpass\n"
					  "class Derived extends Base:\n"
					  "\tvar v = 1\n"
					  "\tfunc _init(x: String, y = 1):\n"
					  "\t\tpass\n",
					  "res://signatures.ov"),
			OK);
	P::ClassNode *base = parser.get_root_class()->get_member("Base").m_class;
	P::ClassNode *derived = parser.get_root_class()->get_member("Derived").m_class;
	derived->base_type = class_of(base, true);
	base->get_member("g").function->is_abstract = true;
	base->get_member("f").function->is_coroutine = true;

	DT result;
	List<DT> parameters;
	int defaults = 0;
	BitField<MethodFlags> flags = 0;
	// Found in the base class, through the derived one.
	ASSERT_TRUE(Access::get_function_signature(analyzer, nullptr, false, class_of(derived), "f", result, parameters, defaults, flags));
	EXPECT_TRUE(result.is_coroutine);
	EXPECT_EQ(parameters.size(), 2);
	EXPECT_EQ(defaults, 1);
	EXPECT_TRUE(flags.has_flag(METHOD_FLAG_STATIC));
	EXPECT_TRUE(flags.has_flag(METHOD_FLAG_VARARG));

	parameters.clear();
	ASSERT_TRUE(Access::get_function_signature(analyzer, nullptr, false, class_of(base), "g", result, parameters, defaults, flags));
	EXPECT_TRUE(flags.has_flag(METHOD_FLAG_VIRTUAL_REQUIRED));
	EXPECT_FALSE(flags.has_flag(METHOD_FLAG_STATIC));
	EXPECT_FALSE(flags.has_flag(METHOD_FLAG_VARARG));
	EXPECT_TRUE(parameters.is_empty());

	// The constructor returns an instance of the class it builds.
	parameters.clear();
	ASSERT_TRUE(Access::get_function_signature(analyzer, nullptr, true, class_of(derived, true), "new", result, parameters, defaults, flags));
	EXPECT_EQ(result.kind, DT::CLASS);
	EXPECT_EQ(result.class_type, derived);
	EXPECT_FALSE(result.is_meta_type);
	EXPECT_TRUE(flags.has_flag(METHOD_FLAG_STATIC));
	EXPECT_EQ(parameters.size(), 2);
	EXPECT_EQ(defaults, 1);
	EXPECT_TRUE(errors().empty());

	// A member of that name that is no function stops the search.
	P::IdentifierNode *source = make<P::IdentifierNode>(4, 2);
	EXPECT_FALSE(Access::get_function_signature(analyzer, source, false, class_of(derived), "v", result, parameters, defaults, flags));
	EXPECT_EQ(errors(), std::vector<std::string>{ "4:2: Member \"v\" is not a function." });
}

} // namespace ovscript_analyzer_types_test

/* Whole scripts */

// The type rules as the analyzer applies them to declarations and calls of
// analyzed scripts. Scripts are also written to their path, so that their
// classes have script objects.
// They need every pass of the analyzer and are disabled until all of them
// are in.
class OVScriptAnalyzerTypesScripts : public OVScriptAnalyzerTest {
protected:
	std::vector<std::string> script_messages(const char *p_source) {
		write_script("test.ov", p_source);
		return analyze_text(p_source)->messages();
	}
};

TEST_F(OVScriptAnalyzerTypesScripts, TypeRulesInDeclarations) {
	struct Case {
		const char *source;
		std::vector<std::string> messages;
	};
	const Case cases[] = {
		{ "var r: RID = Node.new()\n", { "Cannot assign a value of type Node to variable \"r\" with specified type RID." } },
		{ "var f: float = 1\nvar s: StringName = \"a\"\n", {} },
		{ "var a: Array[int] = [1, 2]\nvar b: Array[float] = a\n", { "Cannot assign a value of type Array[int] to variable \"b\" with specified type Array[float]." } },
		{ "var a: Array[int] = [1, 2]\nvar b: Array = a\nvar c: Array[int] = b\n", {} },
		{ "enum E { A, B }\nvar i: int = E.A\nvar e: E = 1\n", {} },
		{ "var n: Node = null\nvar m: Node = Node2D.new()\n", {} },
		{ "var n: Node2D = Resource.new()\n", { "Cannot assign a value of type Resource to variable \"n\" with specified type Node2D." } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(script_messages(c.source), c.messages) << c.source;
	}
}

TEST_F(OVScriptAnalyzerTypesScripts, ScriptsOfThisLanguageAsValuesAreTheirParsedClasses) {
	write_script("other.ov", "extends Node\nclass Inner:\n\tpass\n");
	std::unique_ptr<AnalyzedScript> script = analyze_text("extends Node\n");
	struct Case {
		const char *qualified_name;
		const char *class_name;
		const char *engine_class;
	};
	const Case cases[] = {
		{ "res://other.ov", "res://other.ov", "Node" },
		{ "res://other.ov::Inner", "Inner", "RefCounted" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.qualified_name);
		Ref<OVScript> other = memnew(OVScript);
		other->source_path = "res://other.ov";
		other->qualified_name = c.qualified_name;
		const OVScriptParser::DataType type = OVScriptAnalyzerTestAccess::datatype_from_value(*script->analyzer, other.ptr());
		EXPECT_EQ(type.kind, OVScriptParser::DataType::CLASS);
		EXPECT_TRUE(type.is_meta_type);
		EXPECT_EQ(type.native_type, StringName(c.engine_class));
		EXPECT_EQ(to_std(type.script_path), "res://other.ov");
		EXPECT_EQ(type.script_type, other);
		ASSERT_NE(type.class_type, nullptr);
		EXPECT_EQ(to_std(type.class_type->fqcn), c.qualified_name);
		EXPECT_EQ(to_std(type.to_string()), c.class_name);
	}
	EXPECT_EQ(script->errors(), std::vector<std::string>());
}

TEST_F(OVScriptAnalyzerTypesScripts, CalleeSignaturesInScripts) {
	struct Case {
		const char *source;
		std::vector<std::string> messages;
	};
	const Case cases[] = {
		{ "func f():\n\tCanvasItem.new()\n", { "Native class \"CanvasItem\" cannot be constructed as it is abstract." } },
		{ "enum E { A }\nfunc f():\n\tE.clear()\n", { "Cannot call non-const Dictionary function \"clear()\" on enum \"E\"." } },
		{ "enum E { A }\nfunc f():\n\treturn E.has(\"A\")\n", {} },
		{ "enum E { A }\nfunc f():\n\tE.A.foo()\n", { "Cannot call function on enum value." } },
		{ "class Inner:\n\tvar v = 1\nfunc f():\n\tInner.new().v()\n", { "Member \"v\" is not a function." } },
	};
	// Call reduction may add its own message after these.
	for (const Case &c : cases) {
		const std::vector<std::string> messages = script_messages(c.source);
		for (const std::string &message : c.messages) {
			EXPECT_NE(std::find(messages.begin(), messages.end(), message), messages.end()) << c.source << message;
		}
		if (c.messages.empty()) {
			EXPECT_EQ(messages, c.messages) << c.source;
		}
	}
}
