#include "scene/resources/scene_state.h"

#include "core/object/class_db_binding.h"
#include "scene/resources/packed_scene.h"

// clang-format off
int SceneState::get_node_count() const { return nodes.size(); }
StringName SceneState::get_node_type(int p_idx) const { (void)p_idx; return StringName(); }
StringName SceneState::get_node_name(int p_idx) const { (void)p_idx; return StringName(); }
NodePath SceneState::get_node_path(int p_idx, bool p_for_parent) const { (void)p_idx; (void)p_for_parent; return NodePath(); }
NodePath SceneState::get_node_owner_path(int p_idx) const { (void)p_idx; return NodePath(); }
bool SceneState::is_node_instance_placeholder(int p_idx) const { (void)p_idx; return false; }
String SceneState::get_node_instance_placeholder(int p_idx) const { (void)p_idx; return String(); }
Ref<PackedScene> SceneState::get_node_instance(int p_idx) const { (void)p_idx; return Ref<PackedScene>(); }
Vector<StringName> SceneState::get_node_groups(int p_idx) const { (void)p_idx; return Vector<StringName>(); }
PackedStringArray SceneState::_get_node_groups(int p_idx) const { (void)p_idx; return PackedStringArray(); }
int SceneState::get_node_index(int p_idx) const { (void)p_idx; return -1; }
int SceneState::get_node_property_count(int p_idx) const { (void)p_idx; return -1; }
StringName SceneState::get_node_property_name(int p_idx, int p_prop) const { (void)p_idx; (void)p_prop; return StringName(); }
Variant SceneState::get_node_property_value(int p_idx, int p_prop) const { (void)p_idx; (void)p_prop; return Variant(); }
int32_t SceneState::get_node_unique_id(int p_idx) const { (void)p_idx; return 0; }
Vector<int32_t> SceneState::get_node_parent_id_path(int p_idx) const { (void)p_idx; return Vector<int32_t>(); }
Vector<int32_t> SceneState::get_node_owner_id_path(int p_idx) const { (void)p_idx; return Vector<int32_t>(); }
Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const { (void)p_idx; return Vector<String>(); }
int SceneState::get_connection_count() const { return connections.size(); }
NodePath SceneState::get_connection_source(int p_idx) const { (void)p_idx; return NodePath(); }
StringName SceneState::get_connection_signal(int p_idx) const { (void)p_idx; return StringName(); }
NodePath SceneState::get_connection_target(int p_idx) const { (void)p_idx; return NodePath(); }
StringName SceneState::get_connection_method(int p_idx) const { (void)p_idx; return StringName(); }
int SceneState::get_connection_flags(int p_idx) const { (void)p_idx; return -1; }
int SceneState::get_connection_unbinds(int p_idx) const { (void)p_idx; return -1; }
Array SceneState::get_connection_binds(int p_idx) const { (void)p_idx; return Array(); }
Vector<int32_t> SceneState::get_connection_source_id_path(int p_idx) const { (void)p_idx; return Vector<int32_t>(); }
Vector<int32_t> SceneState::get_connection_target_id_path(int p_idx) const { (void)p_idx; return Vector<int32_t>(); }
// clang-format on

void SceneState::_bind_methods() {
}
