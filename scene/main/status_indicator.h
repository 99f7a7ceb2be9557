#pragma once

// A node that shows an icon in the system's status area while it is in the
// tree and visible, with a tooltip and an optional popup menu; clicks are
// reported through "pressed". The native indicator lives in the display
// server and exists only where the server offers status indicators.

#include "core/input/input_enums.h"
#include "core/math/rect2.h"
#include "core/math/vector2i.h"
#include "scene/main/node.h"

class Texture2D;

class StatusIndicator : public Node {
	OVCLASS(StatusIndicator, Node);

	Ref<Texture2D> icon;
	String tooltip;
	bool visible = true;
	int32_t indicator_id = -1; // DisplayServer::INVALID_INDICATOR_ID while none exists.
	NodePath menu;

	void _callback(MouseButton p_index, const Vector2i &p_pos);
	void _create_indicator();
	void _destroy_indicator();
	// The popup menu named by the menu path, or null.
	Node *_get_menu_node() const;
	// The native menu mirroring p_menu, bound on first use.
	static RID _bind_menu(Node *p_menu);
	static void _unbind_menu(Node *p_menu);
	static bool _has_indicator_feature();

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void set_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_icon() const;
	void set_tooltip(const String &p_tooltip);
	String get_tooltip() const { return tooltip; }
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void set_menu(const NodePath &p_menu);
	NodePath get_menu() const { return menu; }
	Rect2 get_rect() const;

	StatusIndicator();
	~StatusIndicator() override;
};
