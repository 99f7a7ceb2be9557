#pragma once

// Stands in a loaded scene for a node whose class is not available in this
// run, or for an instance of a scene that could not be loaded. It keeps every
// property the scene gave the lost node and the class name or scene path it
// had, so that the scene saves back without losing data.

#include "scene/main/node.h"

class MissingNode : public Node {
	OVCLASS(MissingNode, Node);

	// In the order in which each name was first recorded.
	HashMap<StringName, Variant> properties;
	String original_class;
	String original_scene;
	bool recording_properties = false;
	bool recording_signals = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_class);
	String get_original_class() const;
	void set_original_scene(const String &p_scene);
	String get_original_scene() const;
	// While on, writes of new names are recorded; while off, only kept names change.
	void set_recording_properties(bool p_enable);
	bool is_recording_properties() const;
	void set_recording_signals(bool p_enable);
	bool is_recording_signals() const;

	PackedStringArray get_configuration_warnings() const override;

	MissingNode() {}
};
