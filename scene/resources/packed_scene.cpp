#include "scene/resources/packed_scene.h"

#include "core/object/class_db_binding.h"
#include "scene/main/node.h"

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state;
	const int nc = get_node_count();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));
	return nullptr;
}

void PackedScene::_bind_methods() {
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, DEFVAL(GEN_EDIT_STATE_DISABLED));
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);

	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN_INHERITED);
}

bool PackedScene::can_instantiate() const {
	return state->can_instantiate();
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *s = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (!s) {
		return nullptr;
	}
	if (!is_built_in()) {
		s->set_scene_file_path(get_path());
	}
	s->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return s;
}

Ref<SceneState> PackedScene::get_state() const {
	return state;
}

PackedScene::PackedScene() {
	state.instantiate();
}
