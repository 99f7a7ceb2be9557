#pragma once

// A viewport with a window of its own. Only what the scene tree uses of its
// root exists so far: the native window id, the title, the minimum size, the
// visibility flag, the window signals the tree connects to, the lookup of a
// window by its id and the mouse cursor update. Creating the native window,
// embedding, popups, content scaling and theme lookups come later; the
// window has its theme owner and its own theme.

#include "core/math/vector2i.h"
#include "scene/main/viewport.h"

class Font;
class Theme;
class ThemeOwner;

class Window : public Viewport {
	OVCLASS(Window, Viewport);

	// The native window's id: -1 while there is none, 0 for the main window.
	int32_t window_id = -1;
	String title;
	Vector2i min_size;
	bool visible = true;

	// The theme lookup of the window; its own theme and variation.
	ThemeOwner *theme_owner = nullptr;
	Ref<Theme> theme;
	StringName theme_type_variation;

	// The handler of the window's own theme's "changed" signal.
	void _on_own_theme_changed();

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	enum {
		NOTIFICATION_VISIBILITY_CHANGED = 30,
		NOTIFICATION_THEME_CHANGED = 32,
	};

	int32_t get_window_id() const override { return window_id; }
	// The window whose native window has the id; null for -1 and for ids no
	// live window holds.
	static Window *get_from_id(int32_t p_window_id);

	void update_mouse_cursor_state() override;

	void set_title(const String &p_title);
	String get_title() const { return title; }
	void set_min_size(const Vector2i &p_min_size);
	Vector2i get_min_size() const { return min_size; }
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	// Whether an ancestor viewport draws this window; none does yet.
	bool is_embedded() const { return false; }

	/* The window's own theme and its theme owner (window_theme.cpp). */
	void set_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_theme() const;
	StringName get_theme_type_variation() const { return theme_type_variation; }
	ThemeOwner *get_theme_owner() const { return theme_owner; }
	void set_theme_owner_node(Node *p_node) const;
	Node *get_theme_owner_node() const;
	bool has_theme_owner_node() const;
	float get_theme_default_base_scale() const;
	Ref<Font> get_theme_default_font() const;
	int get_theme_default_font_size() const;

	Window();
	~Window() override;
};
