#pragma once

// A shareable resource holding the look of GUI controls: named items of six
// data types (colours, constants, fonts, font sizes, icons and style boxes)
// grouped by theme type, with type variations and theme-wide defaults.
//
// Every map iterates in insertion order, and that order is observable: item
// lists, type lists, merges and the property list follow it.
//
// Change announcements: each held resource's "changed" signal is connected
// to _announce_theme_change with a reference count per slot holding it; bulk
// operations freeze announcements and announce once at the end.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

class Theme : public Resource {
	OVCLASS(Theme, Resource);
	OVRES_BASE_EXTENSION("theme");

public:
	enum DataType : int32_t {
		DATA_TYPE_COLOR,
		DATA_TYPE_CONSTANT,
		DATA_TYPE_FONT,
		DATA_TYPE_FONT_SIZE,
		DATA_TYPE_ICON,
		DATA_TYPE_STYLEBOX,
		DATA_TYPE_MAX
	};

	using ThemeIconMap = HashMap<StringName, Ref<Texture2D>>;
	using ThemeStyleMap = HashMap<StringName, Ref<StyleBox>>;
	using ThemeFontMap = HashMap<StringName, Ref<Font>>;
	using ThemeFontSizeMap = HashMap<StringName, int>;
	using ThemeColorMap = HashMap<StringName, Color>;
	using ThemeConstantMap = HashMap<StringName, int>;

private:
	bool changes_frozen = false;
	float default_base_scale = 0.0;
	Ref<Font> default_font;
	int default_font_size = -1;

	HashMap<StringName, ThemeIconMap> icon_map;
	HashMap<StringName, ThemeStyleMap> style_map;
	HashMap<StringName, ThemeFontMap> font_map;
	HashMap<StringName, ThemeFontSizeMap> font_size_map;
	HashMap<StringName, ThemeColorMap> color_map;
	HashMap<StringName, ThemeConstantMap> constant_map;
	HashMap<StringName, StringName> variation_map;
	HashMap<StringName, List<StringName>> variations_by_base;

	// The callable connected to every held resource's "changed" signal.
	Callable _changed_callable();
	void _connect_resource(const Ref<Resource> &p_resource);
	void _disconnect_resource(const Ref<Resource> &p_resource);
	void _freeze_changes() { changes_frozen = true; }
	// Clears the freeze flag and announces once with a property-list change.
	void _unfreeze_and_announce();

	// Bound forms of the list operations: names as strings.
	Vector<String> _get_icon_list_bind(const String &p_theme_type) const;
	Vector<String> _get_stylebox_list_bind(const String &p_theme_type) const;
	Vector<String> _get_font_list_bind(const String &p_theme_type) const;
	Vector<String> _get_font_size_list_bind(const String &p_theme_type) const;
	Vector<String> _get_color_list_bind(const String &p_theme_type) const;
	Vector<String> _get_constant_list_bind(const String &p_theme_type) const;
	Vector<String> _get_type_variation_list_bind(const StringName &p_base_type) const;
	Vector<String> _get_type_list_bind() const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

	// Called after each change and, bound with false, by held resources.
	void _announce_theme_change(bool p_list_changed = false);

public:
	// Class-level name rules: ASCII letters, digits and the underscore; an
	// item name must not be empty, a type name may.
	static bool is_valid_type_name(const String &p_name);
	static bool is_valid_item_name(const String &p_name);

	void reset_state() override;

	/* Theme-wide defaults. */

	void set_default_base_scale(float p_base_scale);
	float get_default_base_scale() const { return default_base_scale; }
	bool has_default_base_scale() const { return default_base_scale > 0.0f; }

	void set_default_font(const Ref<Font> &p_default_font);
	Ref<Font> get_default_font() const { return default_font; }
	bool has_default_font() const { return default_font.is_valid(); }

	void set_default_font_size(int p_font_size);
	int get_default_font_size() const { return default_font_size; }
	bool has_default_font_size() const { return default_font_size > 0; }

	/* Icons. */

	void set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_icon);
	virtual Ref<Texture2D> get_icon(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_icon(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_icon(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_icon(const StringName &p_name, const StringName &p_theme_type);
	void get_icon_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_icon_list(const String &p_theme_type) const { return _get_icon_list_bind(p_theme_type); }
	void add_icon_type(const StringName &p_theme_type);
	void remove_icon_type(const StringName &p_theme_type);
	void rename_icon_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_icon_type_list() const;

	/* Style boxes. */

	void set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style);
	virtual Ref<StyleBox> get_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_stylebox(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_stylebox(const StringName &p_name, const StringName &p_theme_type);
	void get_stylebox_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_stylebox_list(const String &p_theme_type) const { return _get_stylebox_list_bind(p_theme_type); }
	void add_stylebox_type(const StringName &p_theme_type);
	void remove_stylebox_type(const StringName &p_theme_type);
	void rename_stylebox_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_stylebox_type_list() const;

	/* Fonts. */

	void set_font(const StringName &p_name, const StringName &p_theme_type, const Ref<Font> &p_font);
	virtual Ref<Font> get_font(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font_no_default(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_font(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_font(const StringName &p_name, const StringName &p_theme_type);
	void get_font_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_font_list(const String &p_theme_type) const { return _get_font_list_bind(p_theme_type); }
	void add_font_type(const StringName &p_theme_type);
	void remove_font_type(const StringName &p_theme_type);
	void rename_font_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_font_type_list() const;

	/* Font sizes. */

	void set_font_size(const StringName &p_name, const StringName &p_theme_type, int p_font_size);
	virtual int get_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font_size_no_default(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_font_size(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_font_size(const StringName &p_name, const StringName &p_theme_type);
	void get_font_size_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_font_size_list(const String &p_theme_type) const { return _get_font_size_list_bind(p_theme_type); }
	void add_font_size_type(const StringName &p_theme_type);
	void remove_font_size_type(const StringName &p_theme_type);
	void rename_font_size_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_font_size_type_list() const;

	/* Colours. */

	void set_color(const StringName &p_name, const StringName &p_theme_type, const Color &p_color);
	virtual Color get_color(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_color(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_color(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_color(const StringName &p_name, const StringName &p_theme_type);
	void get_color_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_color_list(const String &p_theme_type) const { return _get_color_list_bind(p_theme_type); }
	void add_color_type(const StringName &p_theme_type);
	void remove_color_type(const StringName &p_theme_type);
	void rename_color_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_color_type_list() const;

	/* Constants. */

	void set_constant(const StringName &p_name, const StringName &p_theme_type, int p_constant);
	virtual int get_constant(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_constant(const StringName &p_name, const StringName &p_theme_type) const;
	void rename_constant(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_constant(const StringName &p_name, const StringName &p_theme_type);
	void get_constant_list(const StringName &p_theme_type, List<StringName> *p_list) const;
	Vector<String> get_constant_list(const String &p_theme_type) const { return _get_constant_list_bind(p_theme_type); }
	void add_constant_type(const StringName &p_theme_type);
	void remove_constant_type(const StringName &p_theme_type);
	void rename_constant_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	Vector<String> get_constant_type_list() const;

	/* By data type. A data type outside the enumeration does nothing and answers empty. */

	void set_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value);
	Variant get_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool has_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const;
	void rename_theme_item(DataType p_data_type, const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type);
	void clear_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type);
	Vector<String> get_theme_item_list(DataType p_data_type, const String &p_theme_type) const;
	Vector<String> get_theme_item_type_list(DataType p_data_type) const;
	void add_theme_item_type(DataType p_data_type, const StringName &p_theme_type);
	void remove_theme_item_type(DataType p_data_type, const StringName &p_theme_type);
	void rename_theme_item_type(DataType p_data_type, const StringName &p_old_theme_type, const StringName &p_theme_type);

	/* Type variations. */

	void set_type_variation(const StringName &p_theme_type, const StringName &p_base_type);
	bool is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const;
	void clear_type_variation(const StringName &p_theme_type);
	StringName get_type_variation_base(const StringName &p_theme_type) const;
	void get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const;
	Vector<String> get_type_variation_list(const StringName &p_base_type) const { return _get_type_variation_list_bind(p_base_type); }
	// The types a lookup walks for a node of class p_base_type with the
	// variation p_type_variation: the variation's chain, then the class chain.
	void collect_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_result) const;

	/* Theme types across data types. */

	void add_type(const StringName &p_theme_type);
	void remove_type(const StringName &p_theme_type);
	void rename_type(const StringName &p_old_theme_type, const StringName &p_theme_type);
	void get_type_list(List<StringName> *p_list) const;
	Vector<String> get_type_list() const { return _get_type_list_bind(); }

	// Copies the other theme's items, variations and set defaults over this
	// one's, announcing once.
	void merge_with(const Ref<Theme> &p_other);
	// Empties every item and variation map; the defaults stay.
	void clear();

	Theme();
	~Theme() override;
};

VARIANT_ENUM_CAST(Theme::DataType);
