#pragma once

// Default values of properties as scene saving sees them (stored in the scenes
// that instance or are inherited by a node, else the script default, else the
// class default), the comparison of a value with such a default, and the script
// of an object's custom type, kept as its "uid://" text in metadata.

#include "core/object/script_language.h"
#include "scene/resources/scene_state.h"

class Node;

// One stored node record that may hold property values: a state and the index
// of the node inside it (-1 for none). Lists are ordered highest precedence first.
struct PackedNodeState {
	Ref<SceneState> state;
	int node = -1;
};

class PropertyUtils {
public:
	// The value the property would have if nobody had changed it on this object.
	// p_states_stack_cache: the result of collect_node_scene_states for the same
	// node, computed once by callers asking for many properties. p_update_exports
	// has no effect in this run-time. p_owner: the scene root the node's scenes
	// are resolved against when no cache is given. r_is_class_default: the answer
	// came from the native class or from nothing.
	static Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid = nullptr, const Vector<PackedNodeState> *p_states_stack_cache = nullptr, bool p_update_exports = false, const Node *p_owner = nullptr, bool *r_is_class_default = nullptr);
	// Whether p_a (a current value) differs from p_b (a default) for a property of p_object.
	static bool values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b);
	// The stored node records for the node, highest precedence first.
	// r_instantiated_by_owner is false when the owner's inherited scene holds the node.
	static Vector<PackedNodeState> collect_node_scene_states(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner = nullptr);

	// Rewrites an old script-object entry to text and removes an invalid one.
	static Ref<Script> get_custom_type_script(Object *p_object);
	static void assign_custom_type_script(Object *p_object, const Ref<Script> &p_script);

private:
	static bool _append_inherited_states(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<PackedNodeState> &r_states);
};
