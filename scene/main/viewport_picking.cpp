// Physics object picking: pointer events queued by the input pipeline are
// matched against the 2D and 3D physics spaces at the next physics frame.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"

uint32_t Viewport::ObjectShapePair::hash(const ObjectShapePair &p_pair) {
	return hash_murmur3_one_32(uint32_t(p_pair.shape), HashMapHasherDefault::hash(p_pair.id));
}

void Viewport::set_physics_object_picking(bool p_enable) {
	physics_object_picking = p_enable;
}

bool Viewport::get_physics_object_picking() const {
	return physics_object_picking;
}

void Viewport::set_physics_object_picking_sort(bool p_enable) {
	physics_object_picking_sort = p_enable;
}

bool Viewport::get_physics_object_picking_sort() const {
	return physics_object_picking_sort;
}

void Viewport::set_physics_object_picking_first_only(bool p_enable) {
	physics_object_picking_first_only = p_enable;
}

bool Viewport::get_physics_object_picking_first_only() const {
	return physics_object_picking_first_only;
}

// Not built yet: the picking pass and its hover bookkeeping.
void Viewport::_process_picking() {}

void Viewport::_drop_physics_mouseover(bool p_paused_only) {
	(void)p_paused_only;
}

void Viewport::_cleanup_mouseover_colliders(bool p_clean_all_frames, bool p_paused_only, uint64_t p_frame_reference) {
	(void)p_clean_all_frames;
	(void)p_paused_only;
	(void)p_frame_reference;
}

void Viewport::_collision_object_3d_input_event(CollisionObject3D *p_object, Camera3D *p_camera, const Ref<InputEvent> &p_input_event, const Vector3 &p_pos, const Vector3 &p_normal, int p_shape) {
	(void)p_object;
	(void)p_camera;
	(void)p_input_event;
	(void)p_pos;
	(void)p_normal;
	(void)p_shape;
}
