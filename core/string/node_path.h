#pragma once

// A path to a node in the scene tree ("Player/Sprite"), absolute when it starts
// with "/", optionally followed by property sub-names (":texture:size"). Copies
// share one reference-counted block; names and sub-names are StringNames.

#include "core/string/string_name.h"

class NodePath {
	struct Data;

	Data *data = nullptr;

	void unref();
	// Gives this path a block of its own before a change.
	void _make_unique();

public:
	bool is_absolute() const;
	bool is_empty() const { return data == nullptr; }

	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	NodePath get_as_property_path() const;
	NodePath slice(int p_begin, int p_end = INT32_MAX) const;
	NodePath rel_path_to(const NodePath &p_np) const;
	NodePath simplified() const;

	void prepend_period();
	void simplify();

	uint32_t hash() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }
	NodePath &operator=(const NodePath &p_path);

	NodePath() {}
	NodePath(const NodePath &p_path);
	NodePath(const String &p_path);
	NodePath(const char *p_path) :
			NodePath(String(p_path)) {}
	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	~NodePath();
};

static_assert(sizeof(NodePath) == sizeof(void *), "NodePath is one pointer.");
