#pragma once

// A node that gives the 2D content below it a canvas of its own, attached to a
// viewport with its own draw-order key (layer number, index among siblings)
// and its own 2D transform; the canvas may follow the viewport's world canvas.

#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"

class CanvasLayer : public Node {
	OVCLASS(CanvasLayer, Node);

	// offset, scale and rotation are stale and must be derived from
	// transform before they are read or changed.
	mutable bool decomposition_dirty = false;
	mutable Vector2 offset;
	mutable Vector2 scale = Vector2(1, 1);
	mutable real_t rotation = 0;

	int32_t layer = 1;
	Transform2D transform;
	RID canvas;

	// The custom viewport, by instance id: a script may free it while it is
	// set, so it is looked up at each use.
	ObjectID custom_viewport_id;
	// The viewport's RID while the canvas is attached to it.
	RID viewport;
	// The viewport in use, by instance id; kept when the layer leaves the tree.
	ObjectID vp_id;

	int32_t sort_index = 0;
	bool visible = true;
	bool follow_viewport = false;
	float follow_viewport_scale = 1.0f;

	void _refresh_decomposition() const;
	void _rebuild_transform();
	void _send_transform();
	void _update_follow_viewport();
	// Attaches the canvas to the viewport in use and registers the layer.
	void _attach(Viewport *p_vp);
	// Detaches the canvas from p_vp (null when it has been freed).
	void _detach(Viewport *p_vp);
	void _connect_parent_order(Viewport *p_vp);
	void _disconnect_parent_order(Viewport *p_vp);
	Viewport *_get_vp() const;

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void set_layer(int p_layer);
	int get_layer() const { return layer; }

	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }

	void set_transform(const Transform2D &p_transform);
	Transform2D get_transform() const { return transform; }
	// The transform canvas items below the layer use as their canvas transform.
	Transform2D get_final_transform() const;

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;
	void set_rotation(real_t p_radians);
	real_t get_rotation() const;
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const;

	void set_follow_viewport(bool p_enable);
	bool is_following_viewport() const { return follow_viewport; }
	void set_follow_viewport_scale(float p_ratio);
	float get_follow_viewport_scale() const { return follow_viewport_scale; }

	void set_custom_viewport(Node *p_viewport);
	// The custom viewport, or null when none is set or it has been freed.
	Node *get_custom_viewport() const;

	RID get_canvas() const { return canvas; }
	RID get_viewport_rid() const { return viewport; }
	Vector2 get_viewport_size() const;

	// Sends the stacking key (layer, index among the siblings) to the server.
	void update_draw_order();

	// The counter that ranks the canvas roots drawn on the layer's canvas.
	void reset_sort_index() { sort_index = 0; }
	int get_sort_index() { return sort_index++; }

	CanvasLayer();
	~CanvasLayer() override;
};
