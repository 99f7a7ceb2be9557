#pragma once

// Stands in for a resource whose class does not exist in this program, so that
// a file using that class loads and saves back without losing data. It keeps
// the class name it was stored under and, while recording, every property
// written to it, and saves itself under that class name.

#include "core/io/resource.h"

class MissingResource : public Resource {
	OVCLASS(MissingResource, Resource);

	// In the order in which each name was first recorded.
	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_class);
	String get_original_class() const;
	// While on, writes of new names are recorded; while off, only stored names change.
	void set_recording_properties(bool p_enable);
	bool is_recording_properties() const;

	String get_saved_class_name() const override;

	MissingResource();
	~MissingResource() override {}
};
