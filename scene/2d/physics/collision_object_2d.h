#pragma once

// The base of the 2D physics nodes. Only what physics picking calls exists so
// far: the mouse enter/exit callbacks, per object and per shape, and the
// delivery of a picked input event. It derives from CanvasItem until Node2D
// exists.

#include "scene/main/canvas_item.h"

class InputEvent;
class Viewport;

class CollisionObject2D : public CanvasItem {
	OVCLASS(CollisionObject2D, CanvasItem);

protected:
	static void _bind_methods();

public:
	Transform2D get_transform() const override { return Transform2D(); }

	// Called by the viewport's picking pass.
	virtual void _mouse_enter();
	virtual void _mouse_exit();
	virtual void _mouse_shape_enter(int p_shape);
	virtual void _mouse_shape_exit(int p_shape);
	virtual void _input_event_call(Viewport *p_viewport, const Ref<InputEvent> &p_input_event, int p_shape);

	CollisionObject2D();
};
