#include "scene/3d/node_3d.h"

#include "core/object/class_db_binding.h"

// Bodies follow; the declarations are settled.

uint32_t Node3D::_read_dirty() const { return data.dirty.load(std::memory_order_relaxed); }
void Node3D::_set_dirty(uint32_t p_bits) const {}
void Node3D::_clear_dirty(uint32_t p_bits) const {}
void Node3D::_replace_dirty(uint32_t p_value) const {}
void Node3D::_rebuild_local_basis() const {}
void Node3D::_refresh_rotation_and_scale() const {}
void Node3D::_transform_changed_tail() {}
Transform3D Node3D::_convert_against_parent(const Transform3D &p_global) const { return p_global; }
void Node3D::_propagate_transform_changed(Node3D *p_origin) {}
void Node3D::_propagate_transform_changed_deferred() {}
void Node3D::_push_transform_change_link() {}
void Node3D::_propagate_visibility_changed() {}
void Node3D::_update_visibility_parent(bool p_update_root) {}
void Node3D::_enter_tree() {}
void Node3D::_exit_tree() {}
void Node3D::_notification(int p_what) {}
void Node3D::_bind_methods() {}
void Node3D::_validate_property(PropertyInfo &p_property) const {}
bool Node3D::_property_can_revert(const StringName &p_name) const { return false; }
bool Node3D::_property_get_revert(const StringName &p_name, Variant &r_property) const { return false; }

void Node3D::set_transform(const Transform3D &p_transform) {}
Transform3D Node3D::get_transform() const { return data.local_transform; }
void Node3D::set_basis(const Basis &p_basis) {}
Basis Node3D::get_basis() const { return Basis(); }
void Node3D::set_quaternion(const Quaternion &p_quaternion) {}
Quaternion Node3D::get_quaternion() const { return Quaternion(); }
void Node3D::set_position(const Vector3 &p_position) {}
Vector3 Node3D::get_position() const { return Vector3(); }
void Node3D::set_rotation(const Vector3 &p_euler_rad) {}
Vector3 Node3D::get_rotation() const { return Vector3(); }
void Node3D::set_rotation_degrees(const Vector3 &p_euler_degrees) {}
Vector3 Node3D::get_rotation_degrees() const { return Vector3(); }
void Node3D::set_scale(const Vector3 &p_scale) {}
Vector3 Node3D::get_scale() const { return Vector3(1, 1, 1); }
void Node3D::set_rotation_order(EulerOrder p_order) {}
EulerOrder Node3D::get_rotation_order() const { return data.rotation_order; }
void Node3D::set_rotation_edit_mode(RotationEditMode p_mode) {}
Node3D::RotationEditMode Node3D::get_rotation_edit_mode() const { return data.rotation_edit_mode; }
Transform3D Node3D::get_global_transform() const { return Transform3D(); }
void Node3D::set_global_transform(const Transform3D &p_transform) {}
Vector3 Node3D::get_global_position() const { return Vector3(); }
void Node3D::set_global_position(const Vector3 &p_position) {}
Basis Node3D::get_global_basis() const { return Basis(); }
void Node3D::set_global_basis(const Basis &p_basis) {}
Vector3 Node3D::get_global_rotation() const { return Vector3(); }
void Node3D::set_global_rotation(const Vector3 &p_euler_rad) {}
Vector3 Node3D::get_global_rotation_degrees() const { return Vector3(); }
void Node3D::set_global_rotation_degrees(const Vector3 &p_euler_degrees) {}
Vector3 Node3D::to_local(const Vector3 &p_global) const { return p_global; }
Vector3 Node3D::to_global(const Vector3 &p_local) const { return p_local; }
void Node3D::set_as_top_level(bool p_enabled) {}
bool Node3D::is_set_as_top_level() const { return _has_flag(FLAG_TOP_LEVEL); }
void Node3D::set_disable_scale(bool p_enabled) {}
bool Node3D::is_scale_disabled() const { return _has_flag(FLAG_DISABLE_SCALE); }
Node3D *Node3D::get_parent_node_3d() const { return nullptr; }
void Node3D::rotate(const Vector3 &p_axis, real_t p_angle) {}
void Node3D::rotate_object_local(const Vector3 &p_axis, real_t p_angle) {}
void Node3D::rotate_x(real_t p_angle) {}
void Node3D::rotate_y(real_t p_angle) {}
void Node3D::rotate_z(real_t p_angle) {}
void Node3D::translate(const Vector3 &p_offset) {}
void Node3D::translate_object_local(const Vector3 &p_offset) {}
void Node3D::scale_object_local(const Vector3 &p_scale) {}
void Node3D::global_rotate(const Vector3 &p_axis, real_t p_angle) {}
void Node3D::global_scale(const Vector3 &p_scale) {}
void Node3D::global_translate(const Vector3 &p_offset) {}
void Node3D::orthonormalize() {}
void Node3D::set_identity() {}
void Node3D::look_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {}
void Node3D::look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {}
void Node3D::set_notify_transform(bool p_enabled) {}
bool Node3D::is_transform_notification_enabled() const { return _has_flag(FLAG_NOTIFY_TRANSFORM); }
void Node3D::set_notify_local_transform(bool p_enabled) {}
bool Node3D::is_local_transform_notification_enabled() const { return _has_flag(FLAG_NOTIFY_LOCAL_TRANSFORM); }
void Node3D::set_ignore_transform_notification(bool p_ignore) {}
void Node3D::force_update_transform() {}
void Node3D::set_visible(bool p_visible) {}
bool Node3D::is_visible() const { return _has_flag(FLAG_VISIBLE); }
void Node3D::show() {}
void Node3D::hide() {}
bool Node3D::is_visible_in_tree() const { return true; }
void Node3D::set_visibility_parent(const NodePath &p_path) {}
NodePath Node3D::get_visibility_parent() const { return data.visibility_parent; }
bool Node3D::is_inside_world() const { return _has_flag(FLAG_INSIDE_WORLD); }
TypedArray<Node3DGizmo> Node3D::get_gizmos() const { return TypedArray<Node3DGizmo>(); }
void Node3D::reparent(Node *p_parent, bool p_keep_global_transform) { Node::reparent(p_parent, p_keep_global_transform); }
Transform3D Node3D::get_global_transform_interpolated() { return get_global_transform(); }
void Node3D::fti_notify_node_changed(bool p_transform_changed) {}
void Node3D::fti_pump_xform() {}

Node3D::Node3D() :
		data(this) {
	_add_known_base(KNOWN_BASE_NODE_3D);
}

Node3D::~Node3D() {}
