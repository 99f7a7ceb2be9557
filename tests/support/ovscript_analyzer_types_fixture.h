#pragma once

// A parser with an analyzer over it, on top of the script fixture (engine
// classes, language, cache), and builders of datatypes and hand-made
// expression nodes, for tests that drive single steps of the analyzer's type
// work.

#include "modules/ovscript/ovscript_analyzer.h"

#include "support/ovscript_analyzer_test_access.h"
#include "support/ovscript_analyzer_test.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ovscript_analyzer_types_test {

using DT = OVScriptParser::DataType;
using P = OVScriptParser;
using Access = OVScriptAnalyzerTestAccess;

inline DT builtin(Variant::Type p_type, DT::TypeSource p_source = DT::ANNOTATED_EXPLICIT) {
	DT type;
	type.kind = DT::BUILTIN;
	type.type_source = p_source;
	type.builtin_type = p_type;
	return type;
}

inline DT native(const char *p_class, bool p_meta = false) {
	DT type;
	type.kind = DT::NATIVE;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	type.is_meta_type = p_meta;
	return type;
}

// An enum value (or, as meta type, the enum named as a value) of an owner.
inline DT enum_of(const char *p_qualified, const char *p_name, bool p_meta = false) {
	DT type;
	type.kind = DT::ENUM;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	type.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	type.native_type = p_qualified;
	type.enum_type = p_name;
	type.is_meta_type = p_meta;
	type.is_constant = true;
	return type;
}

inline DT variant_type(DT::TypeSource p_source = DT::ANNOTATED_EXPLICIT) {
	DT type;
	type.kind = DT::VARIANT;
	type.type_source = p_source;
	return type;
}

inline DT array_of(const DT &p_element) {
	DT type = builtin(Variant::ARRAY);
	type.set_container_element_type(0, p_element);
	return type;
}

inline DT dictionary_of(const DT &p_key, const DT &p_value) {
	DT type = builtin(Variant::DICTIONARY);
	type.set_container_element_type(0, p_key);
	type.set_container_element_type(1, p_value);
	return type;
}

inline DT class_of(P::ClassNode *p_class, bool p_meta = false) {
	DT type;
	type.kind = DT::CLASS;
	type.type_source = DT::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.class_type = p_class;
	type.is_meta_type = p_meta;
	return type;
}

class AnalyzerTypesTest : public OVScriptAnalyzerTest {
	std::vector<std::unique_ptr<P::Node>> nodes;

protected:
	P parser;
	OVScriptAnalyzer analyzer{ &parser };

	// A node that lives as long as the test, placed at a line and column.
	template <typename T>
	T *make(int p_line = 1, int p_column = 1) {
		T *node = new T;
		node->start_line = p_line;
		node->start_column = p_column;
		nodes.emplace_back(node);
		return node;
	}

	// A folded expression holding a value, typed as the analyzer types a
	// constant (or with the datatype given).
	P::LiteralNode *constant(const Variant &p_value, int p_line = 1, int p_column = 1) {
		return constant(p_value, builtin(p_value.get_type()), p_line, p_column);
	}
	P::LiteralNode *constant(const Variant &p_value, const DT &p_type, int p_line = 1, int p_column = 1) {
		P::LiteralNode *literal = make<P::LiteralNode>(p_line, p_column);
		literal->value = p_value;
		literal->reduced = true;
		literal->is_constant = true;
		literal->reduced_value = p_value;
		DT type = p_type;
		type.is_constant = true;
		literal->set_datatype(type);
		return literal;
	}
	// An expression that did not fold, of a datatype.
	P::IdentifierNode *unfolded(const DT &p_type, int p_line = 1, int p_column = 1) {
		P::IdentifierNode *identifier = make<P::IdentifierNode>(p_line, p_column);
		identifier->name = "value";
		identifier->reduced = true;
		identifier->set_datatype(p_type);
		return identifier;
	}

	P::ClassNode *make_class(const char *p_fqcn, const char *p_name = nullptr) {
		P::ClassNode *class_node = make<P::ClassNode>();
		class_node->fqcn = p_fqcn;
		if (p_name != nullptr) {
			class_node->identifier = make<P::IdentifierNode>();
			class_node->identifier->name = p_name;
		}
		return class_node;
	}
	// Adds a member to a class as the parser indexes it.
	template <typename T>
	void add_member(P::ClassNode *p_class, const char *p_name, T *p_member) {
		p_class->members_indices[StringName(p_name)] = p_class->members.size();
		p_class->members.push_back(P::ClassNode::Member(p_member));
	}

	// The script errors recorded so far, as "line:column: message".
	std::vector<std::string> errors() const {
		std::vector<std::string> result;
		for (const P::ParserError &error : parser.get_errors()) {
			result.push_back(std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + to_std(error.message));
		}
		return result;
	}
};

} // namespace ovscript_analyzer_types_test
