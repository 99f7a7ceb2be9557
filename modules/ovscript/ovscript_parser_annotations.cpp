// The annotation table, the parse of one annotation and the check of its
// arguments.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;
using AI = OVScriptParser::AnnotationInfo;

// One declared argument of an annotation.
static PropertyInfo argument(Variant::Type p_type, const char *p_name) {
	return PropertyInfo(p_type, p_name);
}

static MethodInfo annotation(const char *p_name) {
	MethodInfo info;
	info.name = p_name;
	info.flags = METHOD_FLAG_NORMAL;
	return info;
}

static MethodInfo annotation(const char *p_name, std::initializer_list<PropertyInfo> p_arguments) {
	MethodInfo info = annotation(p_name);
	for (const PropertyInfo &argument_info : p_arguments) {
		info.arguments.push_back(argument_info);
	}
	return info;
}

static Vector<Variant> defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

void OVScriptParser::register_annotations() {
	// The language's annotations, in the order they are listed.
	register_annotation(annotation("@tool"), AI::SCRIPT, &OVScriptParser::tool_annotation);
	register_annotation(annotation("@icon", { argument(Variant::STRING, "icon_path") }), AI::SCRIPT, &OVScriptParser::icon_annotation);
	register_annotation(annotation("@static_unload"), AI::SCRIPT, &OVScriptParser::static_unload_annotation);
	register_annotation(annotation("@abstract"), AI::SCRIPT | AI::CLASS | AI::FUNCTION, &OVScriptParser::abstract_annotation);

	register_annotation(annotation("@onready"), AI::VARIABLE, &OVScriptParser::onready_annotation);
	register_annotation(annotation("@export"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
	register_annotation(annotation("@export_enum", { argument(Variant::STRING, "names") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
	register_annotation(annotation("@export_file", { argument(Variant::STRING, "filter") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, defaults({ "" }), true);
	register_annotation(annotation("@export_file_path", { argument(Variant::STRING, "filter") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>, defaults({ "" }), true);
	register_annotation(annotation("@export_dir"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
	register_annotation(annotation("@export_global_file", { argument(Variant::STRING, "filter") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, defaults({ "" }), true);
	register_annotation(annotation("@export_global_dir"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
	register_annotation(annotation("@export_multiline", { argument(Variant::STRING, "hint") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>, defaults({ "" }), true);
	register_annotation(annotation("@export_placeholder", { argument(Variant::STRING, "placeholder") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
	register_annotation(annotation("@export_range", { argument(Variant::FLOAT, "min"), argument(Variant::FLOAT, "max"), argument(Variant::FLOAT, "step"), argument(Variant::STRING, "extra_hints") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, defaults({ 1.0, "" }), true);
	register_annotation(annotation("@export_exp_easing", { argument(Variant::STRING, "hints") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, defaults({ "" }), true);
	register_annotation(annotation("@export_color_no_alpha"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
	register_annotation(annotation("@export_node_path", { argument(Variant::STRING, "type") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>, defaults({ "" }), true);
	register_annotation(annotation("@export_flags", { argument(Variant::STRING, "names") }), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, Vector<Variant>(), true);
	register_annotation(annotation("@export_flags_2d_render"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
	register_annotation(annotation("@export_flags_2d_physics"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
	register_annotation(annotation("@export_flags_2d_navigation"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
	register_annotation(annotation("@export_flags_3d_render"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
	register_annotation(annotation("@export_flags_3d_physics"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
	register_annotation(annotation("@export_flags_3d_navigation"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
	register_annotation(annotation("@export_flags_avoidance"), AI::VARIABLE, &OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
	register_annotation(annotation("@export_storage"), AI::VARIABLE, &OVScriptParser::export_storage_annotation);
	register_annotation(annotation("@export_custom", { PropertyInfo(Variant::INT, "hint", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "PropertyHint"), argument(Variant::STRING, "hint_string"), PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD, "PropertyUsageFlags") }), AI::VARIABLE, &OVScriptParser::export_custom_annotation, defaults({ PROPERTY_USAGE_DEFAULT }));
	register_annotation(annotation("@export_tool_button", { argument(Variant::STRING, "text"), argument(Variant::STRING, "icon") }), AI::VARIABLE, &OVScriptParser::accept_tool_button_annotation, defaults({ "" }));
	register_annotation(annotation("@export_category", { argument(Variant::STRING, "name") }), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
	register_annotation(annotation("@export_group", { argument(Variant::STRING, "name"), argument(Variant::STRING, "prefix") }), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>, defaults({ "" }));
	register_annotation(annotation("@export_subgroup", { argument(Variant::STRING, "name"), argument(Variant::STRING, "prefix") }), AI::STANDALONE, &OVScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, defaults({ "" }));

	register_annotation(annotation("@warning_ignore", { argument(Variant::STRING, "warning") }), AI::CLASS_LEVEL | AI::STATEMENT, &OVScriptParser::accept_warning_ignore_annotation, Vector<Variant>(), true);
	register_annotation(annotation("@warning_ignore_start", { argument(Variant::STRING, "warning") }), AI::STANDALONE, &OVScriptParser::accept_warning_region_annotation, Vector<Variant>(), true);
	register_annotation(annotation("@warning_ignore_restore", { argument(Variant::STRING, "warning") }), AI::STANDALONE, &OVScriptParser::accept_warning_region_annotation, Vector<Variant>(), true);

	register_annotation(annotation("@rpc", { argument(Variant::STRING, "mode"), argument(Variant::STRING, "sync"), argument(Variant::STRING, "transfer_mode"), argument(Variant::INT, "transfer_channel") }), AI::FUNCTION, &OVScriptParser::rpc_annotation, defaults({ "authority", "call_remote", "reliable", 0 }));
}

bool OVScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));

	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	new_annotation.info.default_arguments = p_default_arguments;
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;

	valid_annotations[StringName(p_info.name)] = new_annotation;
	return true;
}

OVScriptParser::AnnotationNode *OVScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = alloc_node<AnnotationNode>();
	annotation->name = previous.literal;

	bool valid = false;
	const AnnotationInfo *info = valid_annotations.getptr(annotation->name);
	if (info != nullptr) {
		annotation->info_copy = *info;
		annotation->info = &annotation->info_copy;
		if ((info->target_kind & p_valid_targets) != 0) {
			valid = true;
		} else if (info->target_kind & AnnotationInfo::SCRIPT) {
			report_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
		} else {
			report_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
		}
	} else {
		static const StringName deprecated = "@deprecated";
		static const StringName experimental = "@experimental";
		static const StringName tutorial = "@tutorial";
		if (annotation->name == deprecated) {
			report_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (annotation->name == experimental) {
			report_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (annotation->name == tutorial) {
			report_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			report_error(vformat(R"(Unrecognized annotation: "%s".)", annotation->name));
		}
	}

	// The arguments are read in any case, so that they are skipped cleanly.
	if (check(Token::TK_PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		while (!check(Token::TK_PARENTHESIS_CLOSE)) {
			ExpressionNode *argument_node = parse_expression(false);
			if (argument_node == nullptr) {
				report_error("Expected expression as the annotation argument.");
				valid = false;
			} else {
				annotation->arguments.push_back(argument_node);
			}
			if (!match(Token::TK_COMMA)) {
				break;
			}
		}
		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
	}

	complete_extents(annotation);

	match(Token::TK_NEWLINE); // A newline after an annotation is optional.

	if (valid && validate_annotation_arguments(annotation)) {
		return annotation;
	}
	return nullptr;
}

bool OVScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	ERR_FAIL_COND_V_MSG(!valid_annotations.has(p_annotation->name), false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));

	const MethodInfo &info = valid_annotations[p_annotation->name].info;
	const int declared = info.arguments.size();
	const int default_count = info.default_arguments.size();
	const int given = p_annotation->arguments.size();

	if (!(info.flags & METHOD_FLAG_VARARG) && given > declared) {
		report_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, declared, given));
		return false;
	}
	if (given < declared - default_count) {
		report_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, declared - default_count, given));
		return false;
	}

	// The parser applies these itself, so it resolves their arguments: each
	// must be a string literal.
	static const StringName icon_name = "@icon";
	static const StringName start_name = "@warning_ignore_start";
	static const StringName restore_name = "@warning_ignore_restore";
	if (p_annotation->name == icon_name || p_annotation->name == start_name || p_annotation->name == restore_name) {
		for (int i = 0; i < given; i++) {
			const ExpressionNode *argument_node = p_annotation->arguments[i];
			if (argument_node->type != Node::LITERAL || static_cast<const LiteralNode *>(argument_node)->value.get_type() != Variant::STRING) {
				report_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument_node);
				return false;
			}
			p_annotation->resolved_arguments.push_back(static_cast<const LiteralNode *>(argument_node)->value);
		}
	}
	return true;
}
