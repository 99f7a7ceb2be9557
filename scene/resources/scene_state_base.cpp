#include "scene/resources/scene_state.h"

#include "scene/resources/packed_scene.h"

// The lookups below follow the chain of inherited scenes. A chain comes from
// scene data, so it may be circular (a scene that inherits itself); a depth
// counter per thread stops the walk and reports it.

namespace {

constexpr int MAX_BASE_SCENE_DEPTH = 64;

thread_local int base_scene_depth = 0;

struct BaseSceneDepth {
	BaseSceneDepth() { base_scene_depth++; }
	~BaseSceneDepth() { base_scene_depth--; }
	bool too_deep() const { return base_scene_depth > MAX_BASE_SCENE_DEPTH; }
};

const char *const TOO_DEEP_MESSAGE = "The chain of inherited scenes is too deep or circular.";

} // namespace

Ref<SceneState> SceneState::get_base_scene_state() const {
	if (base_scene_idx >= 0) {
		const PackedScene *base = Object::cast_to<PackedScene>(_variant_at(base_scene_idx).get_validated_object());
		if (base) {
			return base->get_state();
		}
	}
	return Ref<SceneState>();
}

int SceneState::find_node_by_path(const NodePath &p_node) {
	ERR_FAIL_COND_V_MSG(node_path_cache.is_empty(), -1, "This operation requires the node cache to have been built.");
	const BaseSceneDepth depth;
	ERR_FAIL_COND_V_MSG(depth.too_deep(), -1, TOO_DEEP_MESSAGE);

	const Ref<SceneState> base = get_base_scene_state();
	const HashMap<NodePath, int32_t>::ConstIterator found = node_path_cache.find(p_node);
	if (found) {
		const int idx = found->value;
		if (base.is_valid() && !base_node_remap.has(idx)) {
			const int base_idx = base->find_node_by_path(p_node);
			if (base_idx != -1) {
				base_node_remap[idx] = base_idx;
			}
		}
		return idx;
	}

	if (base.is_null()) {
		return -1;
	}
	const int base_idx = base->find_node_by_path(p_node);
	if (base_idx == -1) {
		return -1;
	}
	for (const KeyValue<int32_t, int32_t> &E : base_node_remap) {
		if (E.value == base_idx) {
			return E.key;
		}
	}
	const int new_idx = nodes.size() + base_node_remap.size();
	base_node_remap[new_idx] = base_idx;
	return new_idx;
}

bool SceneState::is_node_in_group(int p_node, const StringName &p_group) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	const BaseSceneDepth depth;
	ERR_FAIL_COND_V_MSG(depth.too_deep(), false, TOO_DEEP_MESSAGE);

	if (p_node < nodes.size()) {
		for (const int32_t group : nodes[p_node].groups) {
			if (_name_at(group) == p_group) {
				return true;
			}
		}
	}

	// Remapped nodes are asked of the base scene, when there still is one.
	const HashMap<int32_t, int32_t>::ConstIterator remapped = base_node_remap.find(p_node);
	if (remapped) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->is_node_in_group(remapped->value, p_group);
		}
	}
	return false;
}

bool SceneState::is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	ERR_FAIL_COND_V(p_to_node < 0, false);
	const BaseSceneDepth depth;
	ERR_FAIL_COND_V_MSG(depth.too_deep(), false, TOO_DEEP_MESSAGE);

	if (p_node < nodes.size() && p_to_node < nodes.size()) {
		int signal_idx = -1;
		int method_idx = -1;
		for (int i = 0; i < names.size(); i++) {
			if (names[i] == p_signal) {
				signal_idx = i;
			} else if (names[i] == p_to_method) {
				method_idx = i;
			}
		}
		if (signal_idx >= 0 && method_idx >= 0) {
			for (const ConnectionRecord &c : connections) {
				if (c.from == p_node && c.to == p_to_node && c.signal == signal_idx && c.method == method_idx) {
					return true;
				}
			}
		}
	}

	const HashMap<int32_t, int32_t>::ConstIterator from = base_node_remap.find(p_node);
	const HashMap<int32_t, int32_t>::ConstIterator to = base_node_remap.find(p_to_node);
	if (from && to) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->is_connection(from->value, p_signal, to->value, p_to_method);
		}
	}
	return false;
}

bool SceneState::is_connection_by_path(const NodePath &p_node, const StringName &p_signal, const NodePath &p_to_node, const StringName &p_to_method, bool p_no_inheritance) const {
	// The base states are held while they are searched; this one is the caller's.
	Ref<SceneState> held;
	const SceneState *state = this;
	for (int depth = 0; state; depth++) {
		ERR_FAIL_COND_V_MSG(depth > MAX_BASE_SCENE_DEPTH, false, TOO_DEEP_MESSAGE);
		for (const ConnectionRecord &c : state->connections) {
			if (state->_name_at(c.signal) == p_signal && state->_name_at(c.method) == p_to_method &&
					state->_get_ref_path(c.from) == p_node && state->_get_ref_path(c.to) == p_to_node) {
				return true;
			}
		}
		if (p_no_inheritance) {
			return false;
		}
		held = state->get_base_scene_state();
		state = held.ptr();
	}
	return false;
}

Variant SceneState::get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const {
	r_found = false;
	r_node_deferred = false;
	ERR_FAIL_COND_V(p_node < 0, Variant());
	const BaseSceneDepth depth;
	ERR_FAIL_COND_V_MSG(depth.too_deep(), Variant(), TOO_DEEP_MESSAGE);

	if (p_node < nodes.size()) {
		for (const PropertyRecord &prop : nodes[p_node].properties) {
			if (_name_at(prop.name & PROP_NAME_MASK) == p_property) {
				r_found = true;
				r_node_deferred = (prop.name & FLAG_PROP_IS_NODE_PATH) != 0;
				return _variant_at(prop.value);
			}
		}
	}

	const HashMap<int32_t, int32_t>::ConstIterator remapped = base_node_remap.find(p_node);
	if (remapped) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->get_property_value(remapped->value, p_property, r_found, r_node_deferred);
		}
	}
	return Variant();
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	const BaseSceneDepth depth;
	ERR_FAIL_COND_V_MSG(depth.too_deep(), ret, TOO_DEEP_MESSAGE);

	if (p_idx < nodes.size()) {
		for (const PropertyRecord &prop : nodes[p_idx].properties) {
			if (prop.name & FLAG_PROP_IS_NODE_PATH) {
				ret.push_back(_name_at(prop.name & PROP_NAME_MASK));
			}
		}
		return ret;
	}

	const HashMap<int32_t, int32_t>::ConstIterator remapped = base_node_remap.find(p_idx);
	if (remapped) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->get_node_deferred_nodepath_properties(remapped->value);
		}
	}
	return ret;
}
