// The export annotations: the property descriptions of exported variables and the export groups.

#include "modules/ovscript/ovscript_parser.h"

bool OVScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_storage_annotation: not available.");
	return false;
}

bool OVScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_custom_annotation: not available.");
	return false;
}

bool OVScriptParser::accept_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("accept_tool_button_annotation: not available.");
	return false;
}

template <PropertyHint t_hint, Variant::Type t_type>
bool OVScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_annotations: not available.");
	return false;
}

template <PropertyUsageFlags t_usage>
bool OVScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_group_annotations: not available.");
	return false;
}

// The handlers the annotation table registers.
template bool OVScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>(AnnotationNode *, Node *, ClassNode *);
