#include "scene/property_utils.h"

#include "scene/main/node.h"

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid, const Vector<PackedNodeState> *p_states_stack_cache, bool p_update_exports, const Node *p_owner, bool *r_is_class_default) {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	return Variant();
}

bool PropertyUtils::values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b) {
	return p_a != p_b;
}

Vector<PackedNodeState> PropertyUtils::collect_node_scene_states(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner) {
	if (r_instantiated_by_owner) {
		*r_instantiated_by_owner = true;
	}
	return Vector<PackedNodeState>();
}

Ref<Script> PropertyUtils::get_custom_type_script(Object *p_object) {
	return Ref<Script>();
}

void PropertyUtils::assign_custom_type_script(Object *p_object, const Ref<Script> &p_script) {
}

bool PropertyUtils::_append_inherited_states(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<PackedNodeState> &r_states) {
	return false;
}
