#pragma once

// Stands in for the analyzer in tests of OVScript annotation handlers: it
// resolves literal arguments and applies annotations, and registers the
// engine classes ("Node", "Resource", ...) whose ancestry the handlers ask for.

#include "modules/ovscript/ovscript_parser.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovscript_annotation_test {

// The values of literal arguments, converted as the analyzer converts them
// to the declared type where an integer stands for a float. Arguments past
// the declared ones take the type of the last declared one.
inline void resolve_literals(OVScriptParser::AnnotationNode *p_annotation) {
	const MethodInfo &info = p_annotation->info->info;
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		const OVScriptParser::ExpressionNode *argument = p_annotation->arguments[i];
		ASSERT_EQ(argument->type, OVScriptParser::Node::LITERAL);
		Variant value = static_cast<const OVScriptParser::LiteralNode *>(argument)->value;
		const int declared = MIN(i, (int)info.arguments.size() - 1);
		if (declared >= 0 && info.arguments[declared].type == Variant::FLOAT && value.get_type() == Variant::INT) {
			value = (double)(int64_t)value;
		}
		p_annotation->resolved_arguments.push_back(value);
	}
}

// Resolves and applies every annotation of a target, in order, with the
// script's class as the declaring class.
inline void apply_all(OVScriptParser &p_parser, OVScriptParser::Node *p_target) {
	for (OVScriptParser::AnnotationNode *annotation : p_target->annotations) {
		if (annotation->resolved_arguments.is_empty()) {
			resolve_literals(annotation);
		}
		annotation->apply(&p_parser, p_target, p_parser.get_root_class());
	}
}

// Engine classes registered by name for the length of a test, when the test
// executable does not have them; removed again in reverse order.
class EngineClasses {
	std::vector<OVExtensionClass *> added;

public:
	void add(const char *p_name, const char *p_parent) {
		if (ClassDB::class_exists(p_name)) {
			return;
		}
		OVExtensionClass *record = memnew(OVExtensionClass);
		record->class_name = p_name;
		record->parent_class_name = p_parent;
		record->is_abstract = true;
		ClassDB::register_extension_class(record);
		added.push_back(record);
	}
	~EngineClasses() {
		for (auto it = added.rbegin(); it != added.rend(); ++it) {
			ClassDB::unregister_extension_class((*it)->class_name);
			memdelete(*it);
		}
	}
};

inline OVScriptParser::DataType native_type(const char *p_class) {
	OVScriptParser::DataType type;
	type.kind = OVScriptParser::DataType::NATIVE;
	type.type_source = OVScriptParser::DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

} // namespace ovscript_annotation_test
