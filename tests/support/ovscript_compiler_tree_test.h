#pragma once

// A fixture for compiling hand-made analyzed trees: it builds expression
// nodes with the datatypes and sources the analyzer would write, a script
// whose engine base class is Node2D, and a compile context over a recording
// code generator (see ovscript_compiler_expression_access.h).

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_analyzer_test.h"
#include "support/ovscript_compiler_expression_access.h"

#include <memory>
#include <string>
#include <vector>

class OVScriptCompilerTreeTest : public OVScriptAnalyzerTest {
protected:
	typedef OVScriptParser P;
	typedef P::DataType DataType;
	typedef P::IdentifierNode Id;

	std::vector<std::unique_ptr<P::Node>> owned_nodes;
	Ref<OVScript> script;
	P::ClassNode *class_node = nullptr;
	std::unique_ptr<OVScriptCompilerExpressionAccess> access;

	void SetUp() override {
		OVScriptAnalyzerTest::SetUp();
		script.instantiate();
		script->native = Ref<OVScriptNativeClass>(memnew(OVScriptNativeClass(StringName("Node2D"))));
		class_node = make<P::ClassNode>();
		access = std::make_unique<OVScriptCompilerExpressionAccess>();
		access->begin(script.ptr(), class_node, nullptr, StringName("test_function"));
	}

	void TearDown() override {
		access.reset();
		script.unref();
		owned_nodes.clear();
		OVScriptAnalyzerTest::TearDown();
	}

	template <typename T>
	T *make() {
		T *node = new T;
		owned_nodes.emplace_back(node);
		return node;
	}

	/* datatypes */

	static DataType hard(Variant::Type p_type) {
		DataType type;
		type.kind = DataType::BUILTIN;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = p_type;
		return type;
	}
	static DataType soft(Variant::Type p_type) {
		DataType type = hard(p_type);
		type.type_source = DataType::INFERRED;
		return type;
	}
	static DataType untyped() {
		DataType type;
		type.kind = DataType::VARIANT;
		return type;
	}
	static DataType engine(const char *p_class) {
		DataType type;
		type.kind = DataType::NATIVE;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = StringName(p_class);
		return type;
	}
	static DataType typed_array(const DataType &p_element) {
		DataType type = hard(Variant::ARRAY);
		type.set_container_element_type(0, p_element);
		return type;
	}

	static OVScriptDataType runtime_builtin(Variant::Type p_type) {
		OVScriptDataType type;
		type.kind = OVScriptDataType::BUILTIN_TYPE;
		type.variant_type = p_type;
		return type;
	}

	/* nodes */

	P::LiteralNode *literal(const Variant &p_value) {
		P::LiteralNode *node = make<P::LiteralNode>();
		node->value = p_value;
		node->reduced = true;
		node->is_constant = true;
		node->reduced_value = p_value;
		node->set_datatype(hard(p_value.get_type()));
		return node;
	}

	Id *ident(const char *p_name, Id::Source p_source, const DataType &p_type = DataType()) {
		Id *node = make<Id>();
		node->name = StringName(p_name);
		node->source = p_source;
		node->set_datatype(p_type.is_set() ? p_type : untyped());
		return node;
	}

	P::SelfNode *self_node() {
		P::SelfNode *node = make<P::SelfNode>();
		node->current_class = class_node;
		return node;
	}

	P::BinaryOpNode *binary(P::BinaryOpNode::OpType p_operation, Variant::Operator p_op, P::ExpressionNode *p_left, P::ExpressionNode *p_right, const DataType &p_type) {
		P::BinaryOpNode *node = make<P::BinaryOpNode>();
		node->operation = p_operation;
		node->variant_op = p_op;
		node->left_operand = p_left;
		node->right_operand = p_right;
		node->set_datatype(p_type);
		return node;
	}

	P::SubscriptNode *attribute(P::ExpressionNode *p_base, const char *p_name, const DataType &p_type = DataType()) {
		P::SubscriptNode *node = make<P::SubscriptNode>();
		node->base = p_base;
		node->is_attribute = true;
		node->attribute = ident(p_name, Id::UNDEFINED_SOURCE);
		node->set_datatype(p_type.is_set() ? p_type : untyped());
		return node;
	}

	P::SubscriptNode *index(P::ExpressionNode *p_base, P::ExpressionNode *p_index, const DataType &p_type = DataType()) {
		P::SubscriptNode *node = make<P::SubscriptNode>();
		node->base = p_base;
		node->is_attribute = false;
		node->index = p_index;
		node->set_datatype(p_type.is_set() ? p_type : untyped());
		return node;
	}

	P::CallNode *call(P::ExpressionNode *p_callee, const char *p_name, std::vector<P::ExpressionNode *> p_arguments, const DataType &p_type = DataType()) {
		P::CallNode *node = make<P::CallNode>();
		node->callee = p_callee;
		node->function_name = StringName(p_name);
		for (P::ExpressionNode *argument : p_arguments) {
			node->arguments.push_back(argument);
		}
		node->set_datatype(p_type.is_set() ? p_type : untyped());
		return node;
	}

	// A call by plain name.
	P::CallNode *call(const char *p_name, std::vector<P::ExpressionNode *> p_arguments, const DataType &p_type = DataType()) {
		return call(ident(p_name, Id::UNDEFINED_SOURCE), p_name, p_arguments, p_type);
	}

	P::AssignmentNode *assign(P::ExpressionNode *p_assignee, P::ExpressionNode *p_value, Variant::Operator p_op = Variant::OP_MAX, const DataType &p_type = DataType()) {
		P::AssignmentNode *node = make<P::AssignmentNode>();
		node->assignee = p_assignee;
		node->assigned_value = p_value;
		if (p_op != Variant::OP_MAX) {
			node->operation = P::AssignmentNode::OP_ADDITION; // Any compound operation.
			node->variant_op = p_op;
		}
		node->set_datatype(p_type.is_set() ? p_type : untyped());
		return node;
	}

	P::FunctionNode *function(const char *p_name, bool p_static = false) {
		P::FunctionNode *node = make<P::FunctionNode>();
		node->identifier = ident(p_name, Id::UNDEFINED_SOURCE);
		node->is_static = p_static;
		return node;
	}

	/* the script's tables */

	void add_member(const char *p_name, int p_index, const OVScriptDataType &p_type = OVScriptDataType(), const char *p_getter = "", const char *p_setter = "") {
		OVScript::MemberInfo info;
		info.index = p_index;
		info.data_type = p_type;
		info.getter = StringName(p_getter);
		info.setter = StringName(p_setter);
		script->member_indices[StringName(p_name)] = info;
	}

	void add_static(OVScript *p_script, const char *p_name, int p_index, const OVScriptDataType &p_type = OVScriptDataType(), const char *p_getter = "", const char *p_setter = "") {
		OVScript::MemberInfo info;
		info.index = p_index;
		info.data_type = p_type;
		info.getter = StringName(p_getter);
		info.setter = StringName(p_setter);
		p_script->static_indices[StringName(p_name)] = info;
	}

	// Compiles in a function of that name (static or not).
	void in_function(const char *p_name, bool p_static = false) {
		access->begin(script.ptr(), class_node, function(p_name, p_static), StringName(p_name), p_static);
	}
};
