#pragma once

// The base of every shareable, savable data object: a path that names it in
// the project, a free-form name, and the hooks through which loaders and
// savers reach it.
//
// Only what scripts need is here so far: the path and name, the text form,
// and the reload hooks. The resource cache, the "changed" signal, scene
// unique ids, local-to-scene copies, duplication and the script-facing
// bindings come with the resource system.

#include "core/object/ref_counted.h"

class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

	String name;
	String path_cache;

protected:
	virtual String _class_to_string() const override;

public:
	// The class's base file extension.
	virtual String get_base_extension() const;
	// Called at the end of every set_path that changed the path.
	virtual void _resource_path_changed();
	virtual bool editor_can_reload_from_file();
	// Reloads the data from the resource's file; without a loader nothing is read.
	virtual void reload_from_file();
	// The resource cache is not kept yet: the path is only stored, and taking
	// it over from another resource is the same as setting it.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	// Sets the path without touching the resource cache.
	virtual void set_path_cache(const String &p_path);

	_FORCE_INLINE_ String get_path() const { return path_cache; }
	void take_over_path(const String &p_path) { set_path(p_path, true); }

	void set_name(const String &p_name);
	String get_name() const { return name; }

	// True without a file of its own: an empty path, a sub-resource ("::") or an internal one ("local://").
	bool is_built_in() const;

	Resource();
	~Resource() override;
};
