#pragma once

// Stands in a scene for a sub-scene that is loaded only on request. It keeps
// every property value the scene gives it that Node itself does not take, in
// arrival order, and create_instance later instantiates the sub-scene in its
// place with those values.

#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

class InstancePlaceholder : public Node {
	OVCLASS(InstancePlaceholder, Node);

public:
	struct StoredProperty {
		StringName name;
		Variant value;
	};

private:
	String instance_path;
	// The same name may occur several times; applying them in order lets the
	// last one win.
	List<StoredProperty> stored_values;

	Node *_resolve_node(const Variant &p_path, Node *p_instance) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	// Applies one stored value to a new instance of the scene: node paths are
	// resolved to nodes where the instance's property holds objects, arrays
	// are converted to the instance's element typing; a value that cannot be
	// applied is reported and the instance keeps its own.
	void set_value_on_instance(Node *p_instance, const StoredProperty &p_stored) const;

	void set_instance_path(const String &p_path) { instance_path = p_path; }
	String get_instance_path() const { return instance_path; }

	// The stored values by name (the last of a name wins); with p_with_order,
	// the names in arrival order under ".order".
	Dictionary get_stored_values(bool p_with_order = false);
	// The sub-scene (or p_custom_scene) instantiated at this node's place, with
	// its name, authority and stored values; this node is removed and queued
	// for deletion when p_replace. Null when anything fails.
	Node *create_instance(bool p_replace = false, const Ref<PackedScene> &p_custom_scene = Ref<PackedScene>());

	InstancePlaceholder() {}
};
