// Turning a scene state into nodes. Only the refusal of an empty state exists
// so far.

#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state;
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));
	return nullptr;
}

Node *SceneState::_recover_node_path_index(Node *p_root, int p_k) const {
	(void)p_root;
	(void)p_k;
	return nullptr;
}
