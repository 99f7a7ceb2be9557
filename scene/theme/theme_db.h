#pragma once

// The engine-wide theme database: the default and project themes, the
// fallback values at the bottom of every theme lookup, the global theme
// context and the registry of class theme-item bindings through which GUI
// classes refresh their cached theme values.
//
// The default theme's builder is not part of the engine yet: initialize_theme
// installs an empty theme as the default theme (with the fallback base scale
// and font size of the scale setting) and reports that the built-in items are
// missing.
//
// ThemeContext: an ordered stack of themes, most relevant first, re-emitting
// any stacked theme's change as its own "changed".

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "scene/resources/theme.h"

class Node;

class ThemeContext : public Object {
	OVCLASS(ThemeContext, Object);

	friend class ThemeDB;

	Vector<Ref<Theme>> themes;

	void _on_theme_changed();

protected:
	static void _bind_methods();

public:
	// Replaces the stack: empty entries are dropped; "changed" is emitted once.
	void assign_themes(const Vector<Ref<Theme>> &p_themes);
	Vector<Ref<Theme>> get_stacked_themes() const { return themes; }
	// The last stacked theme; with an empty stack the default theme of ThemeDB.
	Ref<Theme> get_final_theme() const;

	ThemeContext();
	~ThemeContext() override;
};

// Refreshes one cached theme value of a node: the node, the item name and
// the theme type (empty for the node's own theme types).
typedef void (*ThemeItemSetCallback)(Node *p_instance, const StringName &p_item_name, const StringName &p_type_name);

struct ThemeItemBinding {
	Theme::DataType data_type = Theme::DATA_TYPE_MAX;
	StringName class_name;
	StringName item_name;
	StringName type_name;
	bool external = false;
	ThemeItemSetCallback setter = nullptr;
};

class ThemeDB : public Object {
	OVCLASS(ThemeDB, Object);

	static ThemeDB *singleton;

	Ref<Theme> default_theme;
	Ref<Theme> project_theme;

	float fallback_base_scale = 1.0;
	Ref<Font> fallback_font;
	int fallback_font_size = 16;
	Ref<Texture2D> fallback_icon;
	Ref<StyleBox> fallback_stylebox;

	ThemeContext *global_theme_context = nullptr;
	HashMap<Node *, ThemeContext *> node_theme_contexts;

	HashMap<StringName, HashMap<StringName, ThemeItemBinding>> theme_item_binds;
	HashMap<StringName, List<ThemeItemBinding>> theme_item_bind_lists;

	// Guards the themes, the fallbacks and the global context pointer: fonts
	// loading on worker threads read them while the main thread may set them.
	mutable BinaryMutex data_mutex;

	void _create_global_theme_context();
	void _free_theme_contexts();
	void _sort_class_item_lists();

protected:
	static void _bind_methods();

public:
	static ThemeDB *get_singleton() { return singleton; }

	// Start-up: reads the theme settings, loads the project theme and font,
	// installs the default theme and creates the global context. Runs once.
	void initialize_theme();

	void set_default_theme(const Ref<Theme> &p_default);
	Ref<Theme> get_default_theme();

	void set_project_theme(const Ref<Theme> &p_project_default);
	Ref<Theme> get_project_theme();

	void set_fallback_base_scale(float p_base_scale);
	float get_fallback_base_scale();
	void set_fallback_font(const Ref<Font> &p_font);
	Ref<Font> get_fallback_font();
	void set_fallback_font_size(int p_font_size);
	int get_fallback_font_size();
	void set_fallback_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_fallback_icon();
	void set_fallback_stylebox(const Ref<StyleBox> &p_stylebox);
	Ref<StyleBox> get_fallback_stylebox();

	// Null before initialize_theme.
	ThemeContext *get_global_theme_context() const;
	// The context registered for the nearest ancestor of the node (the node
	// itself is not consulted); null when none is.
	ThemeContext *get_nearest_theme_context(Node *p_for_node) const;

	// Appends the class and its ancestors (nearest first), or the name alone
	// when the class database does not know it; an empty name adds nothing.
	void collect_native_type_chain(const StringName &p_base_type, Vector<StringName> &r_result) const;
	void collect_native_type_chain(const StringName &p_base_type, List<StringName> *p_list) const;

	/* Class theme-item bindings. */

	void bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemSetCallback p_callback);
	void bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemSetCallback p_callback);
	// Runs the setters of the node's class and of its ancestors, most derived first.
	void update_class_instance_items(Node *p_instance);
	void list_class_theme_items(const StringName &p_class_name, List<ThemeItemBinding> *p_list, bool p_include_inherited = false, Theme::DataType p_filter_type = Theme::DATA_TYPE_MAX);

	ThemeDB();
	~ThemeDB() override;
};
