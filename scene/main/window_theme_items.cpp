// The window's theme overrides and item lookups: overrides first, then the
// per-window caches, then the theme owner's chain; the "theme_override"
// properties; and the refresh of the cached theme items.

#include "scene/main/window.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/viewport.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"

#include <atomic>

namespace {

// One flag per lookup and existence test: the too-early warning is printed at
// most once per method in a run.
enum WindowThemeWarning {
	WARN_GET_ICON,
	WARN_GET_STYLEBOX,
	WARN_GET_FONT,
	WARN_GET_FONT_SIZE,
	WARN_GET_COLOR,
	WARN_GET_CONSTANT,
	WARN_HAS_ICON,
	WARN_HAS_STYLEBOX,
	WARN_HAS_FONT,
	WARN_HAS_FONT_SIZE,
	WARN_HAS_COLOR,
	WARN_HAS_CONSTANT,
	WARN_MAX,
};

std::atomic<bool> window_theme_warned[WARN_MAX] = {};

template <typename T>
struct WindowThemeValue {
	static T from(const Variant &p_value) { return p_value; }
};

template <typename R>
struct WindowThemeValue<Ref<R>> {
	static Ref<R> from(const Variant &p_value) { return Ref<R>(Object::cast_to<R>(p_value.get_validated_object())); }
};

template <>
struct WindowThemeValue<int32_t> {
	static int32_t from(const Variant &p_value) { return int(p_value); }
};

template <>
struct WindowThemeValue<Color> {
	static Color from(const Variant &p_value) { return p_value.operator Color(); }
};

// Whether a theme type argument stands for the window's own types, which its
// overrides answer.
bool window_own_theme_type(const Window *p_window, const StringName &p_theme_type) {
	return p_theme_type == StringName() || p_theme_type == p_window->get_class_name() || p_theme_type == p_window->get_theme_type_variation();
}

void window_warn_early(const Window *p_window, bool p_postinitialized, WindowThemeWarning p_flag) {
	if (p_postinitialized || window_theme_warned[p_flag].exchange(true)) {
		return;
	}
	const String where = p_window->is_inside_tree() ? String(p_window->get_path()) : String(p_window->get_name());
	WARN_PRINT(vformat("Attempting to access theme items too early in %s; prefer NOTIFICATION_POSTINITIALIZE and NOTIFICATION_THEME_CHANGED", where));
}

// Override, then cache, then the owner chain; the chain's answer is cached
// under the theme type argument itself.
template <typename T>
T window_theme_lookup(const Window *p_window, Theme::DataType p_data_type, const HashMap<StringName, T> &p_overrides, HashMap<StringName, HashMap<StringName, T>> &p_cache, const StringName &p_name, const StringName &p_theme_type) {
	if (window_own_theme_type(p_window, p_theme_type)) {
		const T *overridden = p_overrides.getptr(p_name);
		if (overridden) {
			return *overridden;
		}
	}
	if (const HashMap<StringName, T> *cached_type = p_cache.getptr(p_theme_type)) {
		if (const T *cached = cached_type->getptr(p_name)) {
			return *cached;
		}
	}
	ThemeOwner *owner = p_window->get_theme_owner();
	Vector<StringName> types;
	owner->get_theme_type_dependencies(p_window, p_theme_type, types);
	const T value = WindowThemeValue<T>::from(owner->get_theme_item_in_types(p_data_type, p_name, types));
	p_cache[p_theme_type][p_name] = value;
	return value;
}

template <typename T>
bool window_theme_has(const Window *p_window, Theme::DataType p_data_type, const HashMap<StringName, T> &p_overrides, const StringName &p_name, const StringName &p_theme_type) {
	if (window_own_theme_type(p_window, p_theme_type) && p_overrides.has(p_name)) {
		return true;
	}
	ThemeOwner *owner = p_window->get_theme_owner();
	Vector<StringName> types;
	owner->get_theme_type_dependencies(p_window, p_theme_type, types);
	return owner->has_theme_item_in_types(p_data_type, p_name, types);
}

} // namespace

void Window::set_theme_type_variation(const StringName &p_theme_type) {
	theme_type_variation = p_theme_type;
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

void Window::_update_theme_item_cache() {
	// A burst of theme changes costs one embedder update.
	if (is_wrapping_controls()) {
		child_controls_changed();
	} else if (!embedded_update_pending) {
		embedded_update_pending = true;
		if (MessageQueue::get_singleton()) {
			callable_mp(this, &Window::_update_embedded_window).call_deferred();
		} else {
			// Without a queue (a window made before the engine runs) there is
			// nothing to batch with.
			_update_embedded_window();
		}
	}
	if (ThemeDB *db = ThemeDB::get_singleton()) {
		_bind_theme_items(db);
		db->update_class_instance_items(this);
	}
}

void Window::_invalidate_theme_cache() {
	icon_cache.clear();
	stylebox_cache.clear();
	font_cache.clear();
	font_size_cache.clear();
	color_cache.clear();
	constant_cache.clear();
}

void Window::_theme_changed() {
	_on_own_theme_changed();
}

void Window::_notify_theme_override_changed() {
	if (!bulk_theme_override && is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

void Window::_update_embedded_window() {
	if (!embedded_update_pending) {
		return;
	}
	if (embedder) {
		embedder->_sub_window_update(this);
	}
	embedded_update_pending = false;
}

void Window::begin_bulk_theme_override() {
	bulk_theme_override = true;
}

void Window::end_bulk_theme_override() {
	ERR_FAIL_COND(!bulk_theme_override);
	bulk_theme_override = false;
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

/* Overrides. */

namespace {

template <typename R>
void window_store_resource_override(HashMap<StringName, Ref<R>> &p_overrides, const StringName &p_name, const Ref<R> &p_value, const Callable &p_handler) {
	if (Ref<R> *old = p_overrides.getptr(p_name)) {
		if (old->is_valid()) {
			(*old)->disconnect_changed(p_handler);
		}
	}
	p_overrides[p_name] = p_value;
	p_value->connect_changed(p_handler, Object::CONNECT_REFERENCE_COUNTED);
}

template <typename R>
void window_erase_resource_override(HashMap<StringName, Ref<R>> &p_overrides, const StringName &p_name, const Callable &p_handler) {
	if (Ref<R> *old = p_overrides.getptr(p_name)) {
		if (old->is_valid()) {
			(*old)->disconnect_changed(p_handler);
		}
		p_overrides.erase(p_name);
	}
}

} // namespace

void Window::add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon) {
	ERR_FAIL_COND(p_icon.is_null());
	window_store_resource_override(icon_overrides, p_name, p_icon, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style) {
	ERR_FAIL_COND(p_style.is_null());
	window_store_resource_override(stylebox_overrides, p_name, p_style, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font) {
	ERR_FAIL_COND(p_font.is_null());
	window_store_resource_override(font_overrides, p_name, p_font, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::add_theme_font_size_override(const StringName &p_name, int p_font_size) {
	font_size_overrides[p_name] = p_font_size;
	_notify_theme_override_changed();
}

void Window::add_theme_color_override(const StringName &p_name, const Color &p_color) {
	color_overrides[p_name] = p_color;
	_notify_theme_override_changed();
}

void Window::add_theme_constant_override(const StringName &p_name, int p_constant) {
	constant_overrides[p_name] = p_constant;
	_notify_theme_override_changed();
}

void Window::remove_theme_icon_override(const StringName &p_name) {
	window_erase_resource_override(icon_overrides, p_name, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::remove_theme_style_override(const StringName &p_name) {
	window_erase_resource_override(stylebox_overrides, p_name, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::remove_theme_font_override(const StringName &p_name) {
	window_erase_resource_override(font_overrides, p_name, callable_mp(this, &Window::_notify_theme_override_changed));
	_notify_theme_override_changed();
}

void Window::remove_theme_font_size_override(const StringName &p_name) {
	font_size_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_color_override(const StringName &p_name) {
	color_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_constant_override(const StringName &p_name) {
	constant_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::_disconnect_theme_overrides() {
	const Callable handler = callable_mp(this, &Window::_notify_theme_override_changed);
	for (const KeyValue<StringName, Ref<Texture2D>> &E : icon_overrides) {
		if (E.value.is_valid()) {
			E.value->disconnect_changed(handler);
		}
	}
	for (const KeyValue<StringName, Ref<StyleBox>> &E : stylebox_overrides) {
		if (E.value.is_valid()) {
			E.value->disconnect_changed(handler);
		}
	}
	for (const KeyValue<StringName, Ref<Font>> &E : font_overrides) {
		if (E.value.is_valid()) {
			E.value->disconnect_changed(handler);
		}
	}
}

/* Lookups. */

Ref<Texture2D> Window::get_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_ICON);
	return window_theme_lookup(this, Theme::DATA_TYPE_ICON, icon_overrides, icon_cache, p_name, p_theme_type);
}

Ref<StyleBox> Window::get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_STYLEBOX);
	return window_theme_lookup(this, Theme::DATA_TYPE_STYLEBOX, stylebox_overrides, stylebox_cache, p_name, p_theme_type);
}

Ref<Font> Window::get_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_FONT);
	return window_theme_lookup(this, Theme::DATA_TYPE_FONT, font_overrides, font_cache, p_name, p_theme_type);
}

int Window::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_FONT_SIZE);
	return window_theme_lookup(this, Theme::DATA_TYPE_FONT_SIZE, font_size_overrides, font_size_cache, p_name, p_theme_type);
}

Color Window::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_COLOR);
	return window_theme_lookup(this, Theme::DATA_TYPE_COLOR, color_overrides, color_cache, p_name, p_theme_type);
}

int Window::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_GET_CONSTANT);
	return window_theme_lookup(this, Theme::DATA_TYPE_CONSTANT, constant_overrides, constant_cache, p_name, p_theme_type);
}

Variant Window::get_theme_item(Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case Theme::DATA_TYPE_COLOR:
			return get_theme_color(p_name, p_theme_type);
		case Theme::DATA_TYPE_CONSTANT:
			return get_theme_constant(p_name, p_theme_type);
		case Theme::DATA_TYPE_FONT:
			return Variant(get_theme_font(p_name, p_theme_type).ptr());
		case Theme::DATA_TYPE_FONT_SIZE:
			return get_theme_font_size(p_name, p_theme_type);
		case Theme::DATA_TYPE_ICON:
			return Variant(get_theme_icon(p_name, p_theme_type).ptr());
		case Theme::DATA_TYPE_STYLEBOX:
			return Variant(get_theme_stylebox(p_name, p_theme_type).ptr());
		default:
			return Variant();
	}
}

bool Window::has_theme_icon_override(const StringName &p_name) const {
	return icon_overrides.has(p_name);
}

bool Window::has_theme_stylebox_override(const StringName &p_name) const {
	return stylebox_overrides.has(p_name);
}

bool Window::has_theme_font_override(const StringName &p_name) const {
	return font_overrides.has(p_name);
}

bool Window::has_theme_font_size_override(const StringName &p_name) const {
	return font_size_overrides.has(p_name);
}

bool Window::has_theme_color_override(const StringName &p_name) const {
	return color_overrides.has(p_name);
}

bool Window::has_theme_constant_override(const StringName &p_name) const {
	return constant_overrides.has(p_name);
}

bool Window::has_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_ICON);
	return window_theme_has(this, Theme::DATA_TYPE_ICON, icon_overrides, p_name, p_theme_type);
}

bool Window::has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_STYLEBOX);
	return window_theme_has(this, Theme::DATA_TYPE_STYLEBOX, stylebox_overrides, p_name, p_theme_type);
}

bool Window::has_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_FONT);
	return window_theme_has(this, Theme::DATA_TYPE_FONT, font_overrides, p_name, p_theme_type);
}

bool Window::has_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_FONT_SIZE);
	return window_theme_has(this, Theme::DATA_TYPE_FONT_SIZE, font_size_overrides, p_name, p_theme_type);
}

bool Window::has_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_COLOR);
	return window_theme_has(this, Theme::DATA_TYPE_COLOR, color_overrides, p_name, p_theme_type);
}

bool Window::has_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	window_warn_early(this, postinitialized, WARN_HAS_CONSTANT);
	return window_theme_has(this, Theme::DATA_TYPE_CONSTANT, constant_overrides, p_name, p_theme_type);
}

/* The "theme_override" properties. */

namespace {

// The item name of an override property: the part after the first slash, up
// to the next slash or the end.
StringName window_override_item(const String &p_name) {
	return p_name.get_slicec('/', 1);
}

} // namespace

bool Window::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (!name.begins_with("theme_override")) {
		return false;
	}
	const StringName item = window_override_item(name);
	const bool clearing = p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr);
	if (clearing) {
		const Callable handler = callable_mp(this, &Window::_notify_theme_override_changed);
		if (name.begins_with("theme_override_icons/")) {
			window_erase_resource_override(icon_overrides, item, handler);
		} else if (name.begins_with("theme_override_styles/")) {
			window_erase_resource_override(stylebox_overrides, item, handler);
		} else if (name.begins_with("theme_override_fonts/")) {
			window_erase_resource_override(font_overrides, item, handler);
		} else if (name.begins_with("theme_override_font_sizes/")) {
			font_size_overrides.erase(item);
		} else if (name.begins_with("theme_override_colors/")) {
			color_overrides.erase(item);
		} else if (name.begins_with("theme_override_constants/")) {
			constant_overrides.erase(item);
		} else {
			return false;
		}
		_notify_theme_override_changed();
		return true;
	}

	if (name.begins_with("theme_override_icons/")) {
		add_theme_icon_override(item, WindowThemeValue<Ref<Texture2D>>::from(p_value));
	} else if (name.begins_with("theme_override_styles/")) {
		add_theme_style_override(item, WindowThemeValue<Ref<StyleBox>>::from(p_value));
	} else if (name.begins_with("theme_override_fonts/")) {
		add_theme_font_override(item, WindowThemeValue<Ref<Font>>::from(p_value));
	} else if (name.begins_with("theme_override_font_sizes/")) {
		add_theme_font_size_override(item, int(p_value));
	} else if (name.begins_with("theme_override_colors/")) {
		add_theme_color_override(item, p_value.operator Color());
	} else if (name.begins_with("theme_override_constants/")) {
		add_theme_constant_override(item, int(p_value));
	} else {
		return false;
	}
	return true;
}

namespace {

template <typename T>
Variant window_override_variant(const HashMap<StringName, T> &p_overrides, const StringName &p_item) {
	const T *value = p_overrides.getptr(p_item);
	if (value == nullptr) {
		return Variant();
	}
	if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, Color>) {
		return *value;
	} else {
		return Variant(value->ptr());
	}
}

} // namespace

bool Window::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (!name.begins_with("theme_override")) {
		return false;
	}
	const StringName item = window_override_item(name);
	if (name.begins_with("theme_override_icons/")) {
		r_ret = window_override_variant(icon_overrides, item);
	} else if (name.begins_with("theme_override_styles/")) {
		r_ret = window_override_variant(stylebox_overrides, item);
	} else if (name.begins_with("theme_override_fonts/")) {
		r_ret = window_override_variant(font_overrides, item);
	} else if (name.begins_with("theme_override_font_sizes/")) {
		r_ret = window_override_variant(font_size_overrides, item);
	} else if (name.begins_with("theme_override_colors/")) {
		r_ret = window_override_variant(color_overrides, item);
	} else if (name.begins_with("theme_override_constants/")) {
		r_ret = window_override_variant(constant_overrides, item);
	} else {
		return false;
	}
	return true;
}

void Window::_get_property_list(List<PropertyInfo> *p_list) const {
	ThemeDB *db = ThemeDB::get_singleton();
	const Ref<Theme> default_theme = db ? db->get_default_theme() : Ref<Theme>();
	p_list->push_back(PropertyInfo(Variant::NIL, "Theme Overrides", PROPERTY_HINT_NONE, "theme_override_", PROPERTY_USAGE_GROUP));
	if (default_theme.is_null()) {
		return;
	}
	const StringName type = get_class_name();
	const uint32_t plain = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE;
	const uint32_t overridden = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED;

	struct Section {
		Theme::DataType data_type;
		const char *prefix;
		Variant::Type variant_type;
		PropertyHint hint;
		const char *hint_string;
	};
	static const Section sections[] = {
		{ Theme::DATA_TYPE_COLOR, "theme_override_colors/", Variant::COLOR, PROPERTY_HINT_NONE, "" },
		{ Theme::DATA_TYPE_CONSTANT, "theme_override_constants/", Variant::INT, PROPERTY_HINT_RANGE, "-16384,16384" },
		{ Theme::DATA_TYPE_FONT, "theme_override_fonts/", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Font" },
		{ Theme::DATA_TYPE_FONT_SIZE, "theme_override_font_sizes/", Variant::INT, PROPERTY_HINT_RANGE, "1,256,1,or_greater,suffix:px" },
		{ Theme::DATA_TYPE_ICON, "theme_override_icons/", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
		{ Theme::DATA_TYPE_STYLEBOX, "theme_override_styles/", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "StyleBox" },
	};
	for (const Section &section : sections) {
		for (const String &item_name : default_theme->get_theme_item_list(section.data_type, type)) {
			const StringName item = item_name;
			bool has_override = false;
			switch (section.data_type) {
				case Theme::DATA_TYPE_COLOR:
					has_override = color_overrides.has(item);
					break;
				case Theme::DATA_TYPE_CONSTANT:
					has_override = constant_overrides.has(item);
					break;
				case Theme::DATA_TYPE_FONT:
					has_override = font_overrides.has(item);
					break;
				case Theme::DATA_TYPE_FONT_SIZE:
					has_override = font_size_overrides.has(item);
					break;
				case Theme::DATA_TYPE_ICON:
					has_override = icon_overrides.has(item);
					break;
				case Theme::DATA_TYPE_STYLEBOX:
					has_override = stylebox_overrides.has(item);
					break;
				default:
					break;
			}
			p_list->push_back(PropertyInfo(section.variant_type, String(section.prefix) + item_name, section.hint, section.hint_string, has_override ? overridden : plain));
		}
	}
}
