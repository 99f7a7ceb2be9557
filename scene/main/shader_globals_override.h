#pragma once

// A node that overrides the rendering server's global shader parameters while
// it is in the tree, through "params/<name>" dynamic properties. One node of
// the class is in force at a time; the others wait and one takes over, by a
// deferred call, when the active one leaves the tree.

#include "core/templates/hash_map.h"
#include "scene/main/node.h"

class ShaderGlobalsOverride : public Node {
	OVCLASS(ShaderGlobalsOverride, Node);

	struct ParameterOverride {
		bool is_set = false;
		Variant value;
	};

	bool active = false;
	// Both maps are filled lazily, also from the read-only hooks.
	mutable HashMap<StringName, ParameterOverride> parameter_overrides;
	mutable HashMap<StringName, StringName> property_name_cache;

	// The parameter a property names; false when it is not a "params/" one.
	bool _remap(const StringName &p_property, StringName &r_parameter) const;
	// Sends one override, objects as their RID: the server refuses objects.
	static void _send_override(const StringName &p_parameter, const Variant &p_value);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _notification(int p_what);
	static void _bind_methods();

public:
	void _activate();
	bool is_active() const { return active; }

	PackedStringArray get_configuration_warnings() const override;
};
