#include "scene/2d/physics/collision_object_2d.h"

#include "core/input/input_event.h"
#include "core/object/class_db_binding.h"
#include "scene/main/viewport.h"

void CollisionObject2D::_mouse_enter() {
	emit_signal(StringName("mouse_entered"));
}

void CollisionObject2D::_mouse_exit() {
	emit_signal(StringName("mouse_exited"));
}

void CollisionObject2D::_mouse_shape_enter(int p_shape) {
	emit_signal(StringName("mouse_shape_entered"), p_shape);
}

void CollisionObject2D::_mouse_shape_exit(int p_shape) {
	emit_signal(StringName("mouse_shape_exited"), p_shape);
}

void CollisionObject2D::_input_event_call(Viewport *p_viewport, const Ref<InputEvent> &p_input_event, int p_shape) {
	emit_signal(StringName("input_event"), p_viewport, Variant(p_input_event.ptr()), p_shape);
}

void CollisionObject2D::_bind_methods() {
	ADD_SIGNAL(MethodInfo("input_event", PropertyInfo(Variant::OBJECT, "viewport", PROPERTY_HINT_RESOURCE_TYPE, "Node"), PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent"), PropertyInfo(Variant::INT, "shape_idx")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
	ADD_SIGNAL(MethodInfo("mouse_shape_entered", PropertyInfo(Variant::INT, "shape_idx")));
	ADD_SIGNAL(MethodInfo("mouse_shape_exited", PropertyInfo(Variant::INT, "shape_idx")));
}

CollisionObject2D::CollisionObject2D() {
	_add_known_base(KNOWN_BASE_COLLISION_OBJECT_2D);
}
