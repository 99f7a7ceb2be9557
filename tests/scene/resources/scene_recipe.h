#pragma once

// Builds a packed scene's state record by record through the builder, with
// names and values entered once each, for tests that instantiate scenes.

#include "scene/resources/packed_scene.h"

#include <map>
#include <string>

struct SceneRecipe {
	Ref<PackedScene> scene;
	Ref<SceneState> state;
	std::map<std::string, int> name_index;

	explicit SceneRecipe(const String &p_path = String()) {
		scene.instantiate();
		if (!p_path.is_empty()) {
			scene->set_path(p_path);
		}
		state = scene->get_state();
	}

	int name(const char *p_name) {
		auto found = name_index.find(p_name);
		if (found != name_index.end()) {
			return found->second;
		}
		const int idx = state->add_name(StringName(p_name));
		name_index[p_name] = idx;
		return idx;
	}
	int value(const Variant &p_value) { return state->add_value(p_value); }
	int path(const char *p_path, const Vector<int32_t> &p_ids = Vector<int32_t>()) { return state->add_node_path(NodePath(p_path), p_ids); }

	// A node record made by this scene: class p_type, under p_parent, owned by the root.
	int node(const char *p_type, const char *p_name, int p_parent = 0, int32_t p_id = 0) {
		if (p_parent < 0 || state->get_node_count() == 0) {
			return state->add_node(-1, -1, name(p_type), name(p_name), -1, -1, p_id);
		}
		return state->add_node(p_parent, 0, name(p_type), name(p_name), -1, -1, p_id);
	}
	// A node that instances p_sub.
	int instance(const Ref<PackedScene> &p_sub, const char *p_name, int p_parent = 0, int32_t p_id = 0) {
		return state->add_node(p_parent, 0, SceneState::TYPE_INSTANTIATED, name(p_name), value(Variant(p_sub.ptr())), -1, p_id);
	}
	// A record that adds to a node an instanced or inherited scene made.
	int existing(const char *p_name, int p_parent, int p_owner = 0, int32_t p_id = 0) {
		return state->add_node(p_parent, p_owner, SceneState::TYPE_INSTANTIATED, name(p_name), -1, -1, p_id);
	}
	void prop(int p_node, const char *p_name, const Variant &p_value, bool p_node_path = false) {
		state->add_node_property(p_node, name(p_name), value(p_value), p_node_path);
	}
	void group(int p_node, const char *p_group) { state->add_node_group(p_node, name(p_group)); }
	void connect(int p_from, int p_to, const char *p_signal, const char *p_method, int p_flags = 0, int p_unbinds = 0, const Vector<Variant> &p_binds = Vector<Variant>()) {
		Vector<int32_t> binds;
		for (const Variant &E : p_binds) {
			binds.push_back(value(E));
		}
		state->add_connection(p_from, p_to, name(p_signal), name(p_method), p_flags, p_unbinds, binds);
	}
};
