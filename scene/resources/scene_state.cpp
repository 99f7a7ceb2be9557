#include "scene/resources/scene_state.h"

#include "scene/resources/packed_scene.h"

SceneState::SceneState() {
}

void SceneState::set_path(const String &p_path) {
	path = p_path;
}

String SceneState::get_path() const {
	return path;
}

void SceneState::set_stamp(uint64_t p_stamp) {
	stamp = p_stamp;
}

bool SceneState::can_instantiate() const {
	return !nodes.is_empty();
}

StringName SceneState::_name_at(int32_t p_idx) const {
	return (p_idx >= 0 && p_idx < names.size()) ? names[p_idx] : StringName();
}

Variant SceneState::_variant_at(int32_t p_idx) const {
	return (p_idx >= 0 && p_idx < variants.size()) ? variants[p_idx] : Variant();
}

/* Scene dictionary */

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	(void)p_dictionary;
}

Dictionary SceneState::get_bundled_scene() const {
	return Dictionary();
}

/* Paths of records */

NodePath SceneState::_get_node_path_unchecked(int p_idx, bool p_for_parent) const {
	(void)p_idx;
	(void)p_for_parent;
	return NodePath();
}

NodePath SceneState::_get_ref_path(int32_t p_ref) const {
	(void)p_ref;
	return NodePath();
}

Vector<int32_t> SceneState::_get_ref_id_path(int32_t p_ref) const {
	(void)p_ref;
	return Vector<int32_t>();
}

/* Reset and copy */

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_path_cache.clear();
	node_paths.clear();
	editable_instances.clear();
	node_ids.clear();
	id_paths.clear();
	base_scene_idx = -1;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	return OK;
}

/* Builder */

int SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int SceneState::add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path) {
	node_paths.push_back(p_path);
	id_paths.push_back(p_id_path);
	return (node_paths.size() - 1) | FLAG_REF_IS_PATH;
}

int SceneState::add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index, int32_t p_unique_id) {
	NodeRecord nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	node_ids.push_back(p_unique_id);
	return nodes.size() - 1;
}

void SceneState::add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path) {
	(void)p_node;
	(void)p_name;
	(void)p_value;
	(void)p_deferred_node_path;
}

void SceneState::add_node_group(int p_node, int p_group) {
	(void)p_node;
	(void)p_group;
}

void SceneState::set_base_scene(int p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int32_t> &p_binds) {
	(void)p_from;
	(void)p_to;
	(void)p_signal;
	(void)p_method;
	(void)p_flags;
	(void)p_unbinds;
	(void)p_binds;
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

Vector<NodePath> SceneState::get_editable_instances() const {
	return editable_instances;
}
