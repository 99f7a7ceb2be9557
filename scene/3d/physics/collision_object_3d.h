#pragma once

// The base of the 3D physics nodes. Only what physics picking calls exists so
// far: the mouse enter/exit callbacks, the delivery of a picked input event
// and the capture-on-drag flag.

#include "scene/3d/node_3d.h"

class Camera3D;
class InputEvent;

class CollisionObject3D : public Node3D {
	OVCLASS(CollisionObject3D, Node3D);

	bool capture_input_on_drag = false;

protected:
	static void _bind_methods();

public:
	void set_capture_input_on_drag(bool p_capture);
	bool get_capture_input_on_drag() const;

	// Called by the viewport's picking pass.
	virtual void _mouse_enter();
	virtual void _mouse_exit();
	virtual void _input_event_call(Camera3D *p_camera, const Ref<InputEvent> &p_input_event, const Vector3 &p_position, const Vector3 &p_normal, int p_shape);

	CollisionObject3D();
};
