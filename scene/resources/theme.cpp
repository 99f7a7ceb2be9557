#include "scene/resources/theme.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/templates/hash_set.h"
#include "scene/theme/theme_db.h"

// Releases the theme's link to a held resource; plain values hold none.
template <typename T>
static void _theme_unlink(const Ref<T> &p_value, const Callable &p_callable) {
	if (p_value.is_valid()) {
		p_value->disconnect_changed(p_callable);
	}
}
static void _theme_unlink(int, const Callable &) {}
static void _theme_unlink(const Color &, const Callable &) {}

static Vector<String> _theme_list_to_strings(const List<StringName> &p_names) {
	Vector<String> result;
	result.resize(p_names.size());
	int i = 0;
	for (const StringName &name : p_names) {
		result.write[i++] = name;
	}
	return result;
}

static void _theme_list_erase_first(List<StringName> &p_list, const StringName &p_name) {
	for (List<StringName>::Element *E = p_list.front(); E; E = E->next()) {
		if (E->get() == p_name) {
			p_list.erase(E);
			return;
		}
	}
}

Callable Theme::_changed_callable() {
	return callable_mp(this, &Theme::_announce_theme_change).bind(false);
}

void Theme::_connect_resource(const Ref<Resource> &p_resource) {
	if (p_resource.is_valid()) {
		p_resource->connect_changed(_changed_callable(), CONNECT_REFERENCE_COUNTED);
	}
}

void Theme::_disconnect_resource(const Ref<Resource> &p_resource) {
	if (p_resource.is_valid()) {
		p_resource->disconnect_changed(_changed_callable());
	}
}

void Theme::_unfreeze_and_announce() {
	changes_frozen = false;
	notify_property_list_changed();
	emit_changed();
}

void Theme::_announce_theme_change(bool p_list_changed) {
	if (changes_frozen) {
		return;
	}
	if (p_list_changed) {
		notify_property_list_changed();
	}
	emit_changed();
}

/* Name rules. */

bool Theme::is_valid_type_name(const String &p_name) {
	for (int i = 0; i < p_name.length(); i++) {
		if (!is_ascii_identifier_char(p_name[i])) {
			return false;
		}
	}
	return true;
}

bool Theme::is_valid_item_name(const String &p_name) {
	if (p_name.is_empty()) {
		return false;
	}
	return is_valid_type_name(p_name);
}

void Theme::reset_state() {
	clear();
}

/* Theme-wide defaults. */

void Theme::set_default_base_scale(float p_base_scale) {
	if (default_base_scale == p_base_scale) {
		return;
	}
	default_base_scale = p_base_scale;
	if (!changes_frozen) {
		emit_changed();
	}
}

void Theme::set_default_font(const Ref<Font> &p_default_font) {
	if (default_font == p_default_font) {
		return;
	}
	_disconnect_resource(default_font);
	default_font = p_default_font;
	_connect_resource(default_font);
	if (!changes_frozen) {
		emit_changed();
	}
}

void Theme::set_default_font_size(int p_font_size) {
	if (default_font_size == p_font_size) {
		return;
	}
	default_font_size = p_font_size;
	if (!changes_frozen) {
		emit_changed();
	}
}

/* Operations common to the six kinds. The condition texts name each kind's
 * own map, so every kind gets its own expansion. */

#define THEME_KIND_COMMON(m_kind, m_map, m_word)                                                                                                                                 \
	void Theme::rename_##m_kind(const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type) {                                                       \
		ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));                                                                             \
		ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));                                                                 \
		ERR_FAIL_COND_MSG(!m_map.has(p_theme_type), "Cannot rename the " m_word " '" + String(p_old_name) + "' because the node type '" + String(p_theme_type) + "' does not exist."); \
		ERR_FAIL_COND_MSG(m_map[p_theme_type].has(p_name), "Cannot rename the " m_word " '" + String(p_old_name) + "' because the new name '" + String(p_name) + "' already exists."); \
		ERR_FAIL_COND_MSG(!m_map[p_theme_type].has(p_old_name), "Cannot rename the " m_word " '" + String(p_old_name) + "' because it does not exist.");                       \
		auto &items = m_map[p_theme_type];                                                                                                                                      \
		const auto value = items[p_old_name];                                                                                                                                   \
		items.insert(p_name, value);                                                                                                                                            \
		items.erase(p_old_name);                                                                                                                                                \
		_announce_theme_change(true);                                                                                                                                           \
	}                                                                                                                                                                           \
	void Theme::clear_##m_kind(const StringName &p_name, const StringName &p_theme_type) {                                                                                     \
		ERR_FAIL_COND_MSG(!m_map.has(p_theme_type), "Cannot clear the " m_word " '" + String(p_name) + "' because the node type '" + String(p_theme_type) + "' does not exist.");  \
		ERR_FAIL_COND_MSG(!m_map[p_theme_type].has(p_name), "Cannot clear the " m_word " '" + String(p_name) + "' because it does not exist.");                                  \
		auto &items = m_map[p_theme_type];                                                                                                                                      \
		_theme_unlink(items[p_name], _changed_callable());                                                                                                                      \
		items.erase(p_name);                                                                                                                                                    \
		_announce_theme_change(true);                                                                                                                                           \
	}                                                                                                                                                                           \
	void Theme::get_##m_kind##_list(const StringName &p_theme_type, List<StringName> *p_list) const {                                                                          \
		ERR_FAIL_NULL(p_list);                                                                                                                                                  \
		const auto *items = m_map.getptr(p_theme_type);                                                                                                                         \
		if (items == nullptr) {                                                                                                                                                 \
			return;                                                                                                                                                             \
		}                                                                                                                                                                       \
		for (const auto &E : *items) {                                                                                                                                          \
			p_list->push_back(E.key);                                                                                                                                           \
		}                                                                                                                                                                       \
	}                                                                                                                                                                           \
	Vector<String> Theme::_get_##m_kind##_list_bind(const String &p_theme_type) const {                                                                                        \
		List<StringName> names;                                                                                                                                                 \
		get_##m_kind##_list(p_theme_type, &names);                                                                                                                              \
		return _theme_list_to_strings(names);                                                                                                                                   \
	}                                                                                                                                                                           \
	void Theme::add_##m_kind##_type(const StringName &p_theme_type) {                                                                                                          \
		ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));                                                                 \
		if (m_map.has(p_theme_type)) {                                                                                                                                          \
			return;                                                                                                                                                             \
		}                                                                                                                                                                       \
		m_map[p_theme_type];                                                                                                                                                    \
	}                                                                                                                                                                           \
	void Theme::rename_##m_kind##_type(const StringName &p_old_theme_type, const StringName &p_theme_type) {                                                                   \
		ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));                                                                 \
		if (!m_map.has(p_old_theme_type) || m_map.has(p_theme_type)) {                                                                                                          \
			return;                                                                                                                                                             \
		}                                                                                                                                                                       \
		const auto items = m_map[p_old_theme_type];                                                                                                                             \
		m_map.insert(p_theme_type, items);                                                                                                                                      \
		m_map.erase(p_old_theme_type);                                                                                                                                          \
	}                                                                                                                                                                           \
	Vector<String> Theme::get_##m_kind##_type_list() const {                                                                                                                   \
		Vector<String> result;                                                                                                                                                  \
		for (const auto &E : m_map) {                                                                                                                                           \
			result.push_back(E.key);                                                                                                                                            \
		}                                                                                                                                                                       \
		return result;                                                                                                                                                          \
	}

// A resource kind: stored references are linked to the theme's change handler.
#define THEME_KIND_RESOURCE(m_kind, m_map, m_class)                                                           \
	void Theme::set_##m_kind(const StringName &p_name, const StringName &p_theme_type, const Ref<m_class> &p_value) { \
		ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));          \
		ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type)); \
		auto &items = m_map[p_theme_type];                                                                   \
		Ref<m_class> *existing = items.getptr(p_name);                                                       \
		const bool existed = existing != nullptr && existing->is_valid();                                    \
		if (existed) {                                                                                       \
			_disconnect_resource(*existing);                                                                 \
		}                                                                                                    \
		items[p_name] = p_value;                                                                             \
		_connect_resource(p_value);                                                                          \
		_announce_theme_change(!existed);                                                                    \
	}                                                                                                        \
	void Theme::remove_##m_kind##_type(const StringName &p_theme_type) {                                     \
		if (!m_map.has(p_theme_type)) {                                                                      \
			return;                                                                                          \
		}                                                                                                    \
		_freeze_changes();                                                                                   \
		for (const auto &E : m_map[p_theme_type]) {                                                          \
			_disconnect_resource(E.value);                                                                   \
		}                                                                                                    \
		m_map.erase(p_theme_type);                                                                           \
		_unfreeze_and_announce();                                                                            \
	}

// A plain kind: values are stored as they come.
#define THEME_KIND_PLAIN(m_kind, m_map, m_value_type)                                                         \
	void Theme::set_##m_kind(const StringName &p_name, const StringName &p_theme_type, m_value_type p_value) { \
		ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));          \
		ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type)); \
		auto &items = m_map[p_theme_type];                                                                   \
		const bool existed = items.has(p_name);                                                              \
		items[p_name] = p_value;                                                                             \
		_announce_theme_change(!existed);                                                                    \
	}                                                                                                        \
	void Theme::remove_##m_kind##_type(const StringName &p_theme_type) {                                     \
		if (!m_map.has(p_theme_type)) {                                                                      \
			return;                                                                                          \
		}                                                                                                    \
		m_map.erase(p_theme_type);                                                                           \
	}

THEME_KIND_COMMON(icon, icon_map, "icon")
THEME_KIND_COMMON(stylebox, style_map, "stylebox")
THEME_KIND_COMMON(font, font_map, "font")
THEME_KIND_COMMON(font_size, font_size_map, "font size")
THEME_KIND_COMMON(color, color_map, "color")
THEME_KIND_COMMON(constant, constant_map, "constant")

THEME_KIND_RESOURCE(icon, icon_map, Texture2D)
THEME_KIND_RESOURCE(stylebox, style_map, StyleBox)
THEME_KIND_RESOURCE(font, font_map, Font)
THEME_KIND_PLAIN(font_size, font_size_map, int)
THEME_KIND_PLAIN(color, color_map, const Color &)
THEME_KIND_PLAIN(constant, constant_map, int)

#undef THEME_KIND_COMMON
#undef THEME_KIND_RESOURCE
#undef THEME_KIND_PLAIN

/* Getters and presence tests. */

template <typename V>
static const V *_theme_find(const HashMap<StringName, HashMap<StringName, V>> &p_map, const StringName &p_name, const StringName &p_theme_type) {
	const HashMap<StringName, V> *items = p_map.getptr(p_theme_type);
	return items ? items->getptr(p_name) : nullptr;
}

Ref<Texture2D> Theme::get_icon(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Texture2D> *icon = _theme_find(icon_map, p_name, p_theme_type);
	if (icon && icon->is_valid()) {
		return *icon;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_icon() : Ref<Texture2D>();
}

bool Theme::has_icon(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Texture2D> *icon = _theme_find(icon_map, p_name, p_theme_type);
	return icon && icon->is_valid();
}

Ref<StyleBox> Theme::get_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<StyleBox> *style = _theme_find(style_map, p_name, p_theme_type);
	if (style && style->is_valid()) {
		return *style;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_stylebox() : Ref<StyleBox>();
}

bool Theme::has_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<StyleBox> *style = _theme_find(style_map, p_name, p_theme_type);
	return style && style->is_valid();
}

Ref<Font> Theme::get_font(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Font> *font = _theme_find(font_map, p_name, p_theme_type);
	if (font && font->is_valid()) {
		return *font;
	}
	if (default_font.is_valid()) {
		return default_font;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_font() : Ref<Font>();
}

bool Theme::has_font(const StringName &p_name, const StringName &p_theme_type) const {
	return has_font_no_default(p_name, p_theme_type) || default_font.is_valid();
}

bool Theme::has_font_no_default(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Font> *font = _theme_find(font_map, p_name, p_theme_type);
	return font && font->is_valid();
}

int Theme::get_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	const int *size = _theme_find(font_size_map, p_name, p_theme_type);
	if (size && *size > 0) {
		return *size;
	}
	if (default_font_size > 0) {
		return default_font_size;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_fallback_font_size() : 16;
}

bool Theme::has_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	return has_font_size_no_default(p_name, p_theme_type) || default_font_size > 0;
}

bool Theme::has_font_size_no_default(const StringName &p_name, const StringName &p_theme_type) const {
	const int *size = _theme_find(font_size_map, p_name, p_theme_type);
	return size && *size > 0;
}

Color Theme::get_color(const StringName &p_name, const StringName &p_theme_type) const {
	const Color *color = _theme_find(color_map, p_name, p_theme_type);
	return color ? *color : Color(0, 0, 0, 1);
}

bool Theme::has_color(const StringName &p_name, const StringName &p_theme_type) const {
	return _theme_find(color_map, p_name, p_theme_type) != nullptr;
}

int Theme::get_constant(const StringName &p_name, const StringName &p_theme_type) const {
	const int *constant = _theme_find(constant_map, p_name, p_theme_type);
	return constant ? *constant : 0;
}

bool Theme::has_constant(const StringName &p_name, const StringName &p_theme_type) const {
	return _theme_find(constant_map, p_name, p_theme_type) != nullptr;
}

/* By data type. */

void Theme::set_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value) {
	switch (p_data_type) {
		case DATA_TYPE_COLOR: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::COLOR, "Theme item's data type (Color) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_color(p_name, p_theme_type, p_value);
		} break;
		case DATA_TYPE_CONSTANT: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::INT, "Theme item's data type (int) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_constant(p_name, p_theme_type, p_value);
		} break;
		case DATA_TYPE_FONT: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::OBJECT, "Theme item's data type (Object) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_font(p_name, p_theme_type, Ref<Font>(Object::cast_to<Font>(p_value.get_validated_object())));
		} break;
		case DATA_TYPE_FONT_SIZE: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::INT, "Theme item's data type (int) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_font_size(p_name, p_theme_type, p_value);
		} break;
		case DATA_TYPE_ICON: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::OBJECT, "Theme item's data type (Object) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_icon(p_name, p_theme_type, Ref<Texture2D>(Object::cast_to<Texture2D>(p_value.get_validated_object())));
		} break;
		case DATA_TYPE_STYLEBOX: {
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::OBJECT, "Theme item's data type (Object) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_stylebox(p_name, p_theme_type, Ref<StyleBox>(Object::cast_to<StyleBox>(p_value.get_validated_object())));
		} break;
		default:
			break;
	}
}

Variant Theme::get_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case DATA_TYPE_COLOR:
			return get_color(p_name, p_theme_type);
		case DATA_TYPE_CONSTANT:
			return get_constant(p_name, p_theme_type);
		case DATA_TYPE_FONT:
			return Variant(get_font(p_name, p_theme_type).ptr());
		case DATA_TYPE_FONT_SIZE:
			return get_font_size(p_name, p_theme_type);
		case DATA_TYPE_ICON:
			return Variant(get_icon(p_name, p_theme_type).ptr());
		case DATA_TYPE_STYLEBOX:
			return Variant(get_stylebox(p_name, p_theme_type).ptr());
		default:
			return Variant();
	}
}

bool Theme::has_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case DATA_TYPE_COLOR:
			return has_color(p_name, p_theme_type);
		case DATA_TYPE_CONSTANT:
			return has_constant(p_name, p_theme_type);
		case DATA_TYPE_FONT:
			// A variation does not take the theme-wide default font: its base type may have a font of its own.
			return variation_map.has(p_theme_type) ? has_font_no_default(p_name, p_theme_type) : has_font(p_name, p_theme_type);
		case DATA_TYPE_FONT_SIZE:
			return variation_map.has(p_theme_type) ? has_font_size_no_default(p_name, p_theme_type) : has_font_size(p_name, p_theme_type);
		case DATA_TYPE_ICON:
			return has_icon(p_name, p_theme_type);
		case DATA_TYPE_STYLEBOX:
			return has_stylebox(p_name, p_theme_type);
		default:
			return false;
	}
}

namespace {

// The per-kind operations that have the same shape for every kind, so the
// by-data-type calls pick them from one table instead of a switch each.
struct ThemeKindOps {
	void (Theme::*rename)(const StringName &, const StringName &, const StringName &);
	void (Theme::*clear)(const StringName &, const StringName &);
	Vector<String> (Theme::*list)(const String &) const;
	Vector<String> (Theme::*type_list)() const;
	void (Theme::*add_type)(const StringName &);
	void (Theme::*remove_type)(const StringName &);
	void (Theme::*rename_type)(const StringName &, const StringName &);
};

using ThemeListByString = Vector<String> (Theme::*)(const String &) const;

#define THEME_KIND_OPS(m_kind)                                                       \
	ThemeKindOps {                                                                   \
		&Theme::rename_##m_kind, &Theme::clear_##m_kind,                             \
				static_cast<ThemeListByString>(&Theme::get_##m_kind##_list),         \
				&Theme::get_##m_kind##_type_list, &Theme::add_##m_kind##_type,       \
				&Theme::remove_##m_kind##_type, &Theme::rename_##m_kind##_type       \
	}

// Indexed by Theme::DataType.
const ThemeKindOps theme_kind_ops[Theme::DATA_TYPE_MAX] = {
	THEME_KIND_OPS(color),
	THEME_KIND_OPS(constant),
	THEME_KIND_OPS(font),
	THEME_KIND_OPS(font_size),
	THEME_KIND_OPS(icon),
	THEME_KIND_OPS(stylebox),
};

#undef THEME_KIND_OPS

const ThemeKindOps *_theme_kind_ops(Theme::DataType p_data_type) {
	if (p_data_type < 0 || p_data_type >= Theme::DATA_TYPE_MAX) {
		return nullptr;
	}
	return &theme_kind_ops[p_data_type];
}

} // namespace

void Theme::rename_theme_item(DataType p_data_type, const StringName &p_old_name, const StringName &p_name, const StringName &p_theme_type) {
	if (const ThemeKindOps *ops = _theme_kind_ops(p_data_type)) {
		(this->*ops->rename)(p_old_name, p_name, p_theme_type);
	}
}

void Theme::clear_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) {
	if (const ThemeKindOps *ops = _theme_kind_ops(p_data_type)) {
		(this->*ops->clear)(p_name, p_theme_type);
	}
}

Vector<String> Theme::get_theme_item_list(DataType p_data_type, const String &p_theme_type) const {
	const ThemeKindOps *ops = _theme_kind_ops(p_data_type);
	return ops ? (this->*ops->list)(p_theme_type) : Vector<String>();
}

Vector<String> Theme::get_theme_item_type_list(DataType p_data_type) const {
	const ThemeKindOps *ops = _theme_kind_ops(p_data_type);
	return ops ? (this->*ops->type_list)() : Vector<String>();
}

void Theme::add_theme_item_type(DataType p_data_type, const StringName &p_theme_type) {
	if (const ThemeKindOps *ops = _theme_kind_ops(p_data_type)) {
		(this->*ops->add_type)(p_theme_type);
	}
}

void Theme::remove_theme_item_type(DataType p_data_type, const StringName &p_theme_type) {
	if (const ThemeKindOps *ops = _theme_kind_ops(p_data_type)) {
		(this->*ops->remove_type)(p_theme_type);
	}
}

void Theme::rename_theme_item_type(DataType p_data_type, const StringName &p_old_theme_type, const StringName &p_theme_type) {
	if (const ThemeKindOps *ops = _theme_kind_ops(p_data_type)) {
		(this->*ops->rename_type)(p_old_theme_type, p_theme_type);
	}
}

/* Type variations. */

void Theme::set_type_variation(const StringName &p_theme_type, const StringName &p_base_type) {
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_base_type), vformat("Invalid type name: '%s'", p_base_type));
	ERR_FAIL_COND_MSG(p_theme_type == StringName(), vformat("An empty theme type cannot be marked as a variation of another type (\"%s\").", p_base_type));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(p_theme_type), vformat("A type associated with a built-in class cannot be marked as a variation of another type (variation: \"%s\", base: \"%s\").", p_theme_type, p_base_type));
	ERR_FAIL_COND_MSG(p_base_type == StringName(), "An empty theme type cannot be the base type of a variation. Use clear_type_variation() instead if you want to unmark '" + String(p_theme_type) + "' as a variation.");

	const StringName *old_base = variation_map.getptr(p_theme_type);
	if (old_base) {
		List<StringName> *siblings = variations_by_base.getptr(*old_base);
		if (siblings) {
			_theme_list_erase_first(*siblings, p_theme_type);
		}
	}
	variation_map[p_theme_type] = p_base_type;
	variations_by_base[p_base_type].push_back(p_theme_type);
	_announce_theme_change(true);
}

bool Theme::is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	return base && *base == p_base_type;
}

void Theme::clear_type_variation(const StringName &p_theme_type) {
	ERR_FAIL_COND_MSG(!variation_map.has(p_theme_type), "Cannot clear the type variation '" + String(p_theme_type) + "' because it does not exist.");
	const StringName base = variation_map[p_theme_type];
	List<StringName> *siblings = variations_by_base.getptr(base);
	if (siblings) {
		_theme_list_erase_first(*siblings, p_theme_type);
	}
	variation_map.erase(p_theme_type);
	_announce_theme_change(true);
}

StringName Theme::get_type_variation_base(const StringName &p_theme_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	return base ? *base : StringName();
}

void Theme::get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	const List<StringName> *top = variations_by_base.getptr(p_base_type);
	if (top == nullptr) {
		return;
	}
	// Names already in the list, also from before the call, are skipped with
	// everything below them; this also ends loops of variations.
	HashSet<StringName> listed;
	for (const StringName &name : *p_list) {
		listed.insert(name);
	}
	// An explicit stack keeps the depth-first pre-order without recursing as
	// deep as the data: each frame is a base and the next of its variations.
	struct Frame {
		const List<StringName>::Element *next;
	};
	LocalVector<Frame> stack;
	stack.push_back({ top->front() });
	while (!stack.is_empty()) {
		Frame &frame = stack[stack.size() - 1];
		if (frame.next == nullptr) {
			stack.remove_at(stack.size() - 1);
			continue;
		}
		const StringName variation = frame.next->get();
		frame.next = frame.next->next();
		if (listed.has(variation)) {
			continue;
		}
		listed.insert(variation);
		p_list->push_back(variation);
		const List<StringName> *children = variations_by_base.getptr(variation);
		if (children && children->front()) {
			stack.push_back({ children->front() });
		}
	}
}

Vector<String> Theme::_get_type_variation_list_bind(const StringName &p_base_type) const {
	List<StringName> names;
	get_type_variation_list(p_base_type, &names);
	return _theme_list_to_strings(names);
}

void Theme::collect_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_result) const {
	if (p_type_variation != StringName()) {
		const int first = r_result.size();
		StringName variation = p_type_variation;
		while (true) {
			r_result.push_back(variation);
			variation = get_type_variation_base(variation);
			if (variation == StringName() || variation == p_base_type) {
				break;
			}
			// Variation links read from data may loop: stop at a type already listed.
			bool seen = false;
			for (int i = first; i < r_result.size(); i++) {
				if (r_result[i] == variation) {
					seen = true;
					break;
				}
			}
			if (seen) {
				ERR_PRINT_ONCE(vformat("The type variations of '%s' form a loop; the lookup stops at '%s'.", p_type_variation, variation));
				break;
			}
		}
	}
	if (p_base_type != StringName()) {
		ThemeDB *db = ThemeDB::get_singleton();
		ERR_FAIL_NULL(db);
		db->collect_native_type_chain(p_base_type, r_result);
	}
}

/* Theme types across data types. */

void Theme::add_type(const StringName &p_theme_type) {
	add_color_type(p_theme_type);
	add_constant_type(p_theme_type);
	add_font_type(p_theme_type);
	add_font_size_type(p_theme_type);
	add_icon_type(p_theme_type);
	add_stylebox_type(p_theme_type);
	_announce_theme_change(true);
}

void Theme::remove_type(const StringName &p_theme_type) {
	remove_color_type(p_theme_type);
	remove_constant_type(p_theme_type);
	remove_font_type(p_theme_type);
	remove_font_size_type(p_theme_type);
	remove_icon_type(p_theme_type);
	remove_stylebox_type(p_theme_type);

	if (get_type_variation_base(p_theme_type) != StringName()) {
		clear_type_variation(p_theme_type);
	}
	List<StringName> variations;
	get_type_variation_list(p_theme_type, &variations);
	for (const StringName &variation : variations) {
		clear_type_variation(variation);
	}
	_announce_theme_change(true);
}

void Theme::rename_type(const StringName &p_old_theme_type, const StringName &p_theme_type) {
	rename_color_type(p_old_theme_type, p_theme_type);
	rename_constant_type(p_old_theme_type, p_theme_type);
	rename_font_type(p_old_theme_type, p_theme_type);
	rename_font_size_type(p_old_theme_type, p_theme_type);
	rename_icon_type(p_old_theme_type, p_theme_type);
	rename_stylebox_type(p_old_theme_type, p_theme_type);

	const StringName base = get_type_variation_base(p_old_theme_type);
	if (base != StringName()) {
		clear_type_variation(p_old_theme_type);
		if (p_theme_type != StringName() && !ClassDB::class_exists(p_theme_type)) {
			set_type_variation(p_theme_type, base);
		}
	}
	List<StringName> variations;
	get_type_variation_list(p_old_theme_type, &variations);
	for (const StringName &variation : variations) {
		clear_type_variation(variation);
		if (p_theme_type != StringName()) {
			set_type_variation(variation, p_theme_type);
		}
	}
	_announce_theme_change(true);
}

void Theme::get_type_list(List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	HashSet<StringName> seen;
	auto add = [&](const StringName &p_type) {
		if (!seen.has(p_type)) {
			seen.insert(p_type);
			p_list->push_back(p_type);
		}
	};
	for (const auto &E : icon_map) {
		add(E.key);
	}
	for (const auto &E : style_map) {
		add(E.key);
	}
	for (const auto &E : font_map) {
		add(E.key);
	}
	for (const auto &E : font_size_map) {
		add(E.key);
	}
	for (const auto &E : color_map) {
		add(E.key);
	}
	for (const auto &E : constant_map) {
		add(E.key);
	}
	for (const auto &E : variation_map) {
		add(E.key);
	}
}

Vector<String> Theme::_get_type_list_bind() const {
	List<StringName> names;
	get_type_list(&names);
	return _theme_list_to_strings(names);
}

/* Property interface. */

bool Theme::_set(const StringName &p_name, const Variant &p_value) {
	const String sname = p_name;
	if (!sname.contains_char('/')) {
		return false;
	}
	const String type = sname.get_slicec('/', 0);
	const String kind = sname.get_slicec('/', 1);
	const String item = sname.get_slicec('/', 2);

	if (kind == "icons") {
		set_icon(item, type, Ref<Texture2D>(Object::cast_to<Texture2D>(p_value.get_validated_object())));
	} else if (kind == "styles") {
		set_stylebox(item, type, Ref<StyleBox>(Object::cast_to<StyleBox>(p_value.get_validated_object())));
	} else if (kind == "fonts") {
		set_font(item, type, Ref<Font>(Object::cast_to<Font>(p_value.get_validated_object())));
	} else if (kind == "font_sizes") {
		set_font_size(item, type, p_value);
	} else if (kind == "colors") {
		set_color(item, type, p_value);
	} else if (kind == "constants") {
		set_constant(item, type, p_value);
	} else if (kind == "base_type") {
		const bool is_name = p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
		set_type_variation(type, is_name ? StringName(p_value) : StringName());
	} else {
		return false;
	}
	return true;
}

bool Theme::_get(const StringName &p_name, Variant &r_ret) const {
	const String sname = p_name;
	if (!sname.contains_char('/')) {
		return false;
	}
	const StringName type = sname.get_slicec('/', 0);
	const String kind = sname.get_slicec('/', 1);
	const StringName item = sname.get_slicec('/', 2);

	if (kind == "icons") {
		r_ret = has_icon(item, type) ? Variant(get_icon(item, type).ptr()) : Variant((Object *)nullptr);
	} else if (kind == "styles") {
		r_ret = has_stylebox(item, type) ? Variant(get_stylebox(item, type).ptr()) : Variant((Object *)nullptr);
	} else if (kind == "fonts") {
		r_ret = has_font(item, type) ? Variant(get_font(item, type).ptr()) : Variant((Object *)nullptr);
	} else if (kind == "font_sizes") {
		r_ret = get_font_size(item, type);
	} else if (kind == "colors") {
		r_ret = get_color(item, type);
	} else if (kind == "constants") {
		r_ret = get_constant(item, type);
	} else if (kind == "base_type") {
		r_ret = get_type_variation_base(type);
	} else {
		return false;
	}
	return true;
}

void Theme::_get_property_list(List<PropertyInfo> *p_list) const {
	Vector<PropertyInfo> entries;
	const uint32_t resource_usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL;

	for (const auto &E : variation_map) {
		entries.push_back(PropertyInfo(Variant::STRING_NAME, String(E.key) + "/base_type"));
	}
	for (const auto &E : icon_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::OBJECT, String(E.key) + "/icons/" + String(F.key), PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", resource_usage));
		}
	}
	for (const auto &E : style_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::OBJECT, String(E.key) + "/styles/" + String(F.key), PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", resource_usage));
		}
	}
	for (const auto &E : font_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::OBJECT, String(E.key) + "/fonts/" + String(F.key), PROPERTY_HINT_RESOURCE_TYPE, "Font", resource_usage));
		}
	}
	for (const auto &E : font_size_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::INT, String(E.key) + "/font_sizes/" + String(F.key), PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"));
		}
	}
	for (const auto &E : color_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::COLOR, String(E.key) + "/colors/" + String(F.key)));
		}
	}
	for (const auto &E : constant_map) {
		for (const auto &F : E.value) {
			entries.push_back(PropertyInfo(Variant::INT, String(E.key) + "/constants/" + String(F.key)));
		}
	}
	if (entries.is_empty()) {
		return;
	}

	struct ByName {
		bool operator()(const PropertyInfo &p_a, const PropertyInfo &p_b) const { return p_a.name < p_b.name; }
	};
	entries.sort_custom<ByName>();

	String previous_type;
	for (const PropertyInfo &entry : entries) {
		const String type = entry.name.get_slicec('/', 0);
		if (type != previous_type) {
			p_list->push_back(PropertyInfo(Variant::NIL, type, PROPERTY_HINT_NONE, type + "/", PROPERTY_USAGE_GROUP));
			previous_type = type;
		}
		p_list->push_back(entry);
	}
}

/* Merging and clearing. */

void Theme::merge_with(const Ref<Theme> &p_other) {
	if (p_other.is_null()) {
		return;
	}
	_freeze_changes();

	// Copies of the other theme's maps: merging a theme into itself must not
	// walk maps that the setters write.
	const auto colors = p_other->color_map;
	for (const auto &E : colors) {
		for (const auto &F : E.value) {
			set_color(F.key, E.key, F.value);
		}
	}
	const auto constants = p_other->constant_map;
	for (const auto &E : constants) {
		for (const auto &F : E.value) {
			set_constant(F.key, E.key, F.value);
		}
	}
	const auto fonts = p_other->font_map;
	for (const auto &E : fonts) {
		for (const auto &F : E.value) {
			set_font(F.key, E.key, F.value);
		}
	}
	const auto font_sizes = p_other->font_size_map;
	for (const auto &E : font_sizes) {
		for (const auto &F : E.value) {
			set_font_size(F.key, E.key, F.value);
		}
	}
	const auto icons = p_other->icon_map;
	for (const auto &E : icons) {
		for (const auto &F : E.value) {
			set_icon(F.key, E.key, F.value);
		}
	}
	const auto styles = p_other->style_map;
	for (const auto &E : styles) {
		for (const auto &F : E.value) {
			set_stylebox(F.key, E.key, F.value);
		}
	}
	const auto variations = p_other->variation_map;
	for (const auto &E : variations) {
		set_type_variation(E.key, E.value);
	}

	if (p_other->default_font.is_valid()) {
		set_default_font(p_other->default_font);
	}
	if (p_other->default_font_size > 0 && p_other->default_font_size != default_font_size) {
		default_font_size = p_other->default_font_size;
	}
	if (p_other->default_base_scale > 0.0f && p_other->default_base_scale != default_base_scale) {
		default_base_scale = p_other->default_base_scale;
	}

	_unfreeze_and_announce();
}

void Theme::clear() {
	const Callable callable = _changed_callable();
	for (const auto &E : icon_map) {
		for (const auto &F : E.value) {
			_theme_unlink(F.value, callable);
		}
	}
	for (const auto &E : style_map) {
		for (const auto &F : E.value) {
			_theme_unlink(F.value, callable);
		}
	}
	for (const auto &E : font_map) {
		for (const auto &F : E.value) {
			_theme_unlink(F.value, callable);
		}
	}
	icon_map.clear();
	style_map.clear();
	font_map.clear();
	font_size_map.clear();
	color_map.clear();
	constant_map.clear();
	variation_map.clear();
	variations_by_base.clear();
	_announce_theme_change(true);
}

/* Registration. */

void Theme::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_icon"), &Theme::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon"), &Theme::get_icon);
	ClassDB::bind_method(D_METHOD("has_icon"), &Theme::has_icon);
	ClassDB::bind_method(D_METHOD("rename_icon"), &Theme::rename_icon);
	ClassDB::bind_method(D_METHOD("clear_icon"), &Theme::clear_icon);
	ClassDB::bind_method(D_METHOD("get_icon_list"), &Theme::_get_icon_list_bind);
	ClassDB::bind_method(D_METHOD("get_icon_type_list"), &Theme::get_icon_type_list);

	ClassDB::bind_method(D_METHOD("set_stylebox"), &Theme::set_stylebox);
	ClassDB::bind_method(D_METHOD("get_stylebox"), &Theme::get_stylebox);
	ClassDB::bind_method(D_METHOD("has_stylebox"), &Theme::has_stylebox);
	ClassDB::bind_method(D_METHOD("rename_stylebox"), &Theme::rename_stylebox);
	ClassDB::bind_method(D_METHOD("clear_stylebox"), &Theme::clear_stylebox);
	ClassDB::bind_method(D_METHOD("get_stylebox_list"), &Theme::_get_stylebox_list_bind);
	ClassDB::bind_method(D_METHOD("get_stylebox_type_list"), &Theme::get_stylebox_type_list);

	ClassDB::bind_method(D_METHOD("set_font"), &Theme::set_font);
	ClassDB::bind_method(D_METHOD("get_font"), &Theme::get_font);
	ClassDB::bind_method(D_METHOD("has_font"), &Theme::has_font);
	ClassDB::bind_method(D_METHOD("rename_font"), &Theme::rename_font);
	ClassDB::bind_method(D_METHOD("clear_font"), &Theme::clear_font);
	ClassDB::bind_method(D_METHOD("get_font_list"), &Theme::_get_font_list_bind);
	ClassDB::bind_method(D_METHOD("get_font_type_list"), &Theme::get_font_type_list);

	ClassDB::bind_method(D_METHOD("set_font_size"), &Theme::set_font_size);
	ClassDB::bind_method(D_METHOD("get_font_size"), &Theme::get_font_size);
	ClassDB::bind_method(D_METHOD("has_font_size"), &Theme::has_font_size);
	ClassDB::bind_method(D_METHOD("rename_font_size"), &Theme::rename_font_size);
	ClassDB::bind_method(D_METHOD("clear_font_size"), &Theme::clear_font_size);
	ClassDB::bind_method(D_METHOD("get_font_size_list"), &Theme::_get_font_size_list_bind);
	ClassDB::bind_method(D_METHOD("get_font_size_type_list"), &Theme::get_font_size_type_list);

	ClassDB::bind_method(D_METHOD("set_color"), &Theme::set_color);
	ClassDB::bind_method(D_METHOD("get_color"), &Theme::get_color);
	ClassDB::bind_method(D_METHOD("has_color"), &Theme::has_color);
	ClassDB::bind_method(D_METHOD("rename_color"), &Theme::rename_color);
	ClassDB::bind_method(D_METHOD("clear_color"), &Theme::clear_color);
	ClassDB::bind_method(D_METHOD("get_color_list"), &Theme::_get_color_list_bind);
	ClassDB::bind_method(D_METHOD("get_color_type_list"), &Theme::get_color_type_list);

	ClassDB::bind_method(D_METHOD("set_constant"), &Theme::set_constant);
	ClassDB::bind_method(D_METHOD("get_constant"), &Theme::get_constant);
	ClassDB::bind_method(D_METHOD("has_constant"), &Theme::has_constant);
	ClassDB::bind_method(D_METHOD("rename_constant"), &Theme::rename_constant);
	ClassDB::bind_method(D_METHOD("clear_constant"), &Theme::clear_constant);
	ClassDB::bind_method(D_METHOD("get_constant_list"), &Theme::_get_constant_list_bind);
	ClassDB::bind_method(D_METHOD("get_constant_type_list"), &Theme::get_constant_type_list);

	ClassDB::bind_method(D_METHOD("set_default_base_scale"), &Theme::set_default_base_scale);
	ClassDB::bind_method(D_METHOD("get_default_base_scale"), &Theme::get_default_base_scale);
	ClassDB::bind_method(D_METHOD("has_default_base_scale"), &Theme::has_default_base_scale);
	ClassDB::bind_method(D_METHOD("set_default_font"), &Theme::set_default_font);
	ClassDB::bind_method(D_METHOD("get_default_font"), &Theme::get_default_font);
	ClassDB::bind_method(D_METHOD("has_default_font"), &Theme::has_default_font);
	ClassDB::bind_method(D_METHOD("set_default_font_size"), &Theme::set_default_font_size);
	ClassDB::bind_method(D_METHOD("get_default_font_size"), &Theme::get_default_font_size);
	ClassDB::bind_method(D_METHOD("has_default_font_size"), &Theme::has_default_font_size);

	ClassDB::bind_method(D_METHOD("set_theme_item"), &Theme::set_theme_item);
	ClassDB::bind_method(D_METHOD("get_theme_item"), &Theme::get_theme_item);
	ClassDB::bind_method(D_METHOD("has_theme_item"), &Theme::has_theme_item);
	ClassDB::bind_method(D_METHOD("rename_theme_item"), &Theme::rename_theme_item);
	ClassDB::bind_method(D_METHOD("clear_theme_item"), &Theme::clear_theme_item);
	ClassDB::bind_method(D_METHOD("get_theme_item_list"), &Theme::get_theme_item_list);
	ClassDB::bind_method(D_METHOD("get_theme_item_type_list"), &Theme::get_theme_item_type_list);

	ClassDB::bind_method(D_METHOD("set_type_variation"), &Theme::set_type_variation);
	ClassDB::bind_method(D_METHOD("is_type_variation"), &Theme::is_type_variation);
	ClassDB::bind_method(D_METHOD("clear_type_variation"), &Theme::clear_type_variation);
	ClassDB::bind_method(D_METHOD("get_type_variation_base"), &Theme::get_type_variation_base);
	ClassDB::bind_method(D_METHOD("get_type_variation_list"), &Theme::_get_type_variation_list_bind);

	ClassDB::bind_method(D_METHOD("add_type"), &Theme::add_type);
	ClassDB::bind_method(D_METHOD("remove_type"), &Theme::remove_type);
	ClassDB::bind_method(D_METHOD("rename_type"), &Theme::rename_type);
	ClassDB::bind_method(D_METHOD("get_type_list"), &Theme::_get_type_list_bind);

	ClassDB::bind_method(D_METHOD("merge_with"), &Theme::merge_with);
	ClassDB::bind_method(D_METHOD("clear"), &Theme::clear);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "default_base_scale", PROPERTY_HINT_RANGE, "0.0,2.0,0.01,or_greater"), "set_default_base_scale", "get_default_base_scale");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "default_font", PROPERTY_HINT_RESOURCE_TYPE, "Font"), "set_default_font", "get_default_font");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_font_size", PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"), "set_default_font_size", "get_default_font_size");

	BIND_ENUM_CONSTANT(DATA_TYPE_COLOR);
	BIND_ENUM_CONSTANT(DATA_TYPE_CONSTANT);
	BIND_ENUM_CONSTANT(DATA_TYPE_FONT);
	BIND_ENUM_CONSTANT(DATA_TYPE_FONT_SIZE);
	BIND_ENUM_CONSTANT(DATA_TYPE_ICON);
	BIND_ENUM_CONSTANT(DATA_TYPE_STYLEBOX);
	BIND_ENUM_CONSTANT(DATA_TYPE_MAX);

}

Theme::Theme() {}

Theme::~Theme() {}
