#pragma once

// A node that keeps resources under names, so that a scene carries them with
// it and scripts fetch them by name. Its content is stored with the scene in
// the "resources" property: [names (PackedStringArray), resources (Array)].

#include "core/io/resource.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
	OVCLASS(ResourcePreloader, Node);

	// In insertion order; every walk follows it.
	HashMap<StringName, Ref<Resource>> resources;

protected:
	static void _bind_methods();

public:
	// The stored form (setter and getter of "resources").
	void _set_resources(const Array &p_data);
	Array _get_resources() const;

	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const;
	Ref<Resource> get_resource(const StringName &p_name) const;
	Vector<String> _get_resource_list() const;
	void get_resource_list(List<StringName> *p_list) const;

	~ResourcePreloader() override;
};
