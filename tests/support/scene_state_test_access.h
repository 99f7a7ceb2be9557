#pragma once

// Reaches the scene state's tables that only instantiation in an edit state
// or the base-scene lookups fill, so that tests can set them up directly.

#include "scene/resources/scene_state.h"

struct SceneStateTestAccess {
	static HashMap<NodePath, int32_t> &node_path_cache(SceneState *p_state) { return p_state->node_path_cache; }
	static HashMap<int32_t, int32_t> &base_node_remap(SceneState *p_state) { return p_state->base_node_remap; }
	static Vector<int32_t> &node_ids(SceneState *p_state) { return p_state->node_ids; }
};
