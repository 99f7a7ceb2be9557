#pragma once

// A node that gives the 2D content below it a canvas of its own, drawn in its
// viewport at its own layer and with its own transform. Only what canvas items
// use exists so far: the canvas, the layer number, the transform, visibility
// (passed on to the canvas-item children), attaching to the node's viewport
// and the counter that ranks the canvas roots below it. Following the
// viewport, custom viewports, the transform parts and the registration come
// later.

#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"

class CanvasLayer : public Node {
	OVCLASS(CanvasLayer, Node);

	int32_t layer = 1;
	Transform2D transform;
	RID canvas;
	RID viewport; // The viewport's RID while the canvas is attached to it.
	Viewport *vp = nullptr;
	int32_t sort_index = 0;
	bool visible = true;

protected:
	void _notification(int p_what);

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
	Transform2D get_final_transform() const { return transform; }

	RID get_canvas() const { return canvas; }
	RID get_viewport_rid() const { return viewport; }

	// Sends the stacking key (layer, index among the siblings) to the server.
	void update_draw_order();

	// The counter that ranks the canvas roots drawn on the layer's canvas.
	void reset_sort_index() { sort_index = 0; }
	int get_sort_index() { return sort_index++; }

	CanvasLayer();
	~CanvasLayer() override;
};
