#include "scene/resources/scene_state.h"

#include "scene/resources/packed_scene.h"

// clang-format off
Ref<SceneState> SceneState::get_base_scene_state() const { return Ref<SceneState>(); }
int SceneState::find_node_by_path(const NodePath &p_node) { (void)p_node; return -1; }
bool SceneState::is_node_in_group(int p_node, const StringName &p_group) const { (void)p_node; (void)p_group; return false; }
bool SceneState::is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const { (void)p_node; (void)p_signal; (void)p_to_node; (void)p_to_method; return false; }
bool SceneState::is_connection_by_path(const NodePath &p_node, const StringName &p_signal, const NodePath &p_to_node, const StringName &p_to_method, bool p_no_inheritance) const { (void)p_node; (void)p_signal; (void)p_to_node; (void)p_to_method; (void)p_no_inheritance; return false; }
Variant SceneState::get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const { (void)p_node; (void)p_property; r_found = false; r_node_deferred = false; return Variant(); }
// clang-format on
