#include "scene/3d/physics/collision_object_3d.h"

#include "core/input/input_event.h"
#include "core/object/class_db_binding.h"
#include "scene/3d/camera_3d.h"

void CollisionObject3D::set_capture_input_on_drag(bool p_capture) {
	capture_input_on_drag = p_capture;
}

bool CollisionObject3D::get_capture_input_on_drag() const {
	return capture_input_on_drag;
}

void CollisionObject3D::_mouse_enter() {
	emit_signal(StringName("mouse_entered"));
}

void CollisionObject3D::_mouse_exit() {
	emit_signal(StringName("mouse_exited"));
}

void CollisionObject3D::_input_event_call(Camera3D *p_camera, const Ref<InputEvent> &p_input_event, const Vector3 &p_position, const Vector3 &p_normal, int p_shape) {
	emit_signal(StringName("input_event"), p_camera, Variant(p_input_event.ptr()), p_position, p_normal, p_shape);
}

void CollisionObject3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_capture_input_on_drag", "enable"), &CollisionObject3D::set_capture_input_on_drag);
	ClassDB::bind_method(D_METHOD("get_capture_input_on_drag"), &CollisionObject3D::get_capture_input_on_drag);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "input_capture_on_drag"), "set_capture_input_on_drag", "get_capture_input_on_drag");
	ADD_SIGNAL(MethodInfo("input_event", PropertyInfo(Variant::OBJECT, "camera", PROPERTY_HINT_RESOURCE_TYPE, "Node"), PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent"), PropertyInfo(Variant::VECTOR3, "event_position"), PropertyInfo(Variant::VECTOR3, "normal"), PropertyInfo(Variant::INT, "shape_idx")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
}

CollisionObject3D::CollisionObject3D() {
	_add_known_base(KNOWN_BASE_COLLISION_OBJECT_3D);
}
