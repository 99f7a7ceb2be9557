#include "scene/resources/packed_scene.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db_binding.h"
#include "scene/main/node.h"

PackedScene::PackedScene() {
	state.instantiate();
}

void PackedScene::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pack", "node"), &PackedScene::pack);
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, DEFVAL(GEN_EDIT_STATE_DISABLED));
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("_set_bundled_scene", "scene"), &PackedScene::_set_bundled_scene);
	ClassDB::bind_method(D_METHOD("_get_bundled_scene"), &PackedScene::_get_bundled_scene);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");

	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN_INHERITED);
}

void PackedScene::_set_bundled_scene(const Dictionary &p_scene) {
	state->set_bundled_scene(p_scene);
}

Dictionary PackedScene::_get_bundled_scene() const {
	return state->get_bundled_scene();
}

Error PackedScene::pack(Node *p_scene) {
	return state->pack(p_scene);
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

String PackedScene::get_base_extension() const {
	return "scn";
}

bool PackedScene::editor_can_reload_from_file() {
	return false;
}

void PackedScene::reset_state() {
	state->clear();
}

void PackedScene::renew_state() {
	state.instantiate();
	state->set_path(get_path());
}

void PackedScene::reload_from_file() {
	const String path = get_path();
	if (!path.is_resource_file()) {
		return;
	}
	// A fresh object, not the cached one (this).
	const Ref<PackedScene> loaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_null()) {
		return;
	}
	const Ref<SceneState> kept = loaded->get_state();
	loaded->renew_state();
	// Resets this scene and copies the loaded one's stored properties, which
	// carry its new, empty state; then the file's content is copied in.
	copy_from(loaded);
	state->copy_from(kept);
	// copy_from leaves node ids out; a reloaded scene keeps the file's ids so
	// that its nodes can still be found by id and are packed with them again.
	state->node_ids = kept->node_ids;
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}
