#pragma once

// The theme lookup object of one Control or Window (its host). It knows the
// owner node, the nearest Control or Window at or above the host that has a
// theme of its own, and the theme context in effect for the host. Lookups
// walk the chain of owner nodes, then the themes of the context, and end in
// the context's final theme.
//
// It also keeps the owner nodes of a subtree up to date when a theme is set
// or cleared and when nodes move, and sends the theme-changed notification
// (45 to a Control, 32 to a Window).
//
// The owner node and the context are held by id and looked up on use: script
// code can free either while the host holds them.

#include "core/object/object.h"
#include "core/templates/vector.h"
#include "scene/resources/theme.h"

class Node;
class ThemeContext;

class ThemeOwner : public Object {
	OVCLASS(ThemeOwner, Object);

	Node *host_node = nullptr;
	ObjectID owner_node_id;
	ObjectID context_id;

	// The context this owner listens to; kept so that it can disconnect
	// from it even after the context setting changed.
	ObjectID connected_context_id;

	// The theme of a Control or Window; none for any other node.
	static Ref<Theme> get_node_theme(Node *p_node);
	// The owner node that the parent of p_from hands down, or null.
	static Node *get_next_owner(Node *p_from);
	// The context if set, else the global context of ThemeDB (null before it exists).
	ThemeContext *get_active_context() const;
	// The themes of the active context, in lookup order.
	Vector<Ref<Theme>> get_context_themes() const;
	static void send_theme_changed(Node *p_node);

public:
	void set_owner_node(Node *p_node);
	Node *get_owner_node() const;
	bool has_owner_node() const { return get_owner_node() != nullptr; }

	// The context none stands for the global context of ThemeDB.
	void set_theme_context(ThemeContext *p_context, bool p_propagate = true);
	ThemeContext *get_theme_context() const;
	void on_theme_context_changed();

	// Sets owner nodes and sends theme-changed notifications through the
	// Controls and Windows of a subtree.
	void spread_theme_change(Node *p_target, Node *p_owner, bool p_notify, bool p_assign);
	void adopt_parent_owner(Node *p_node);
	void release_parent_owner(Node *p_node);

	// Appends the theme types to search for p_for_node; an empty requested
	// type, the node's class or its variation ask for the node's own chain.
	void get_theme_type_dependencies(const Node *p_for_node, const StringName &p_theme_type, Vector<StringName> &r_result) const;
	Variant get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types);
	bool has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types);

	float find_default_base_scale();
	Ref<Font> find_default_font();
	int find_default_font_size();

	explicit ThemeOwner(Node *p_host);
	ThemeOwner() = default;
	~ThemeOwner() override;
};
