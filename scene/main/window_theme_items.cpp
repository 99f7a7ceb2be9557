// The window's theme overrides and item lookups. Only the least exists so
// far: overrides are stored and answered, lookups past them give empty
// values, and the theme cache keeps its initial values.

#include "scene/main/window.h"

#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

void Window::set_theme_type_variation(const StringName &p_theme_type) {
	theme_type_variation = p_theme_type;
	_notify_theme_override_changed();
}

void Window::_update_theme_item_cache() {}

void Window::_invalidate_theme_cache() {
	icon_cache.clear();
	stylebox_cache.clear();
	font_cache.clear();
	font_size_cache.clear();
	color_cache.clear();
	constant_cache.clear();
}

void Window::_theme_changed() {}

void Window::_notify_theme_override_changed() {
	if (!bulk_theme_override && is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

void Window::_update_embedded_window() {}

void Window::begin_bulk_theme_override() {
	bulk_theme_override = true;
}

void Window::end_bulk_theme_override() {
	ERR_FAIL_COND(!bulk_theme_override);
	bulk_theme_override = false;
	_notify_theme_override_changed();
}

void Window::add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon) {
	ERR_FAIL_COND(p_icon.is_null());
	icon_overrides[p_name] = p_icon;
	_notify_theme_override_changed();
}

void Window::add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style) {
	ERR_FAIL_COND(p_style.is_null());
	stylebox_overrides[p_name] = p_style;
	_notify_theme_override_changed();
}

void Window::add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font) {
	ERR_FAIL_COND(p_font.is_null());
	font_overrides[p_name] = p_font;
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
	icon_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_style_override(const StringName &p_name) {
	stylebox_overrides.erase(p_name);
	_notify_theme_override_changed();
}

void Window::remove_theme_font_override(const StringName &p_name) {
	font_overrides.erase(p_name);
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

namespace {

template <typename T>
T window_override_or(const HashMap<StringName, T> &p_overrides, const StringName &p_name, const T &p_default) {
	const T *v = p_overrides.getptr(p_name);
	return v ? *v : p_default;
}

} // namespace

Ref<Texture2D> Window::get_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(icon_overrides, p_name, Ref<Texture2D>());
}

Ref<StyleBox> Window::get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(stylebox_overrides, p_name, Ref<StyleBox>());
}

Ref<Font> Window::get_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(font_overrides, p_name, Ref<Font>());
}

int Window::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(font_size_overrides, p_name, int32_t(0));
}

Color Window::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(color_overrides, p_name, Color());
}

int Window::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	return window_override_or(constant_overrides, p_name, int32_t(0));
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
	return has_theme_icon_override(p_name);
}

bool Window::has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	return has_theme_stylebox_override(p_name);
}

bool Window::has_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	return has_theme_font_override(p_name);
}

bool Window::has_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	return has_theme_font_size_override(p_name);
}

bool Window::has_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	return has_theme_color_override(p_name);
}

bool Window::has_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	return has_theme_constant_override(p_name);
}

bool Window::_set(const StringName &p_name, const Variant &p_value) {
	return false;
}

bool Window::_get(const StringName &p_name, Variant &r_ret) const {
	return false;
}

void Window::_get_property_list(List<PropertyInfo> *p_list) const {}
