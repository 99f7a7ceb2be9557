// SceneTree: construction, teardown and the process-wide tables.

#include "scene/main/scene_tree.h"

#include "scene/main/node.h"
#include "scene/main/window.h"

SceneTree *SceneTree::singleton = nullptr;
SceneTree::IdleCallback SceneTree::idle_callback_table[SceneTree::MAX_IDLE_CALLBACKS] = {};
int SceneTree::idle_callback_count = 0;
bool SceneTree::physics_interpolation_active = false;
bool SceneTree::physics_interpolation_requested = false;

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callback_table[idle_callback_count++] = p_callback;
}

SceneTree::SceneTree() {
	if (singleton == nullptr) {
		singleton = this;
	}
	root = memnew(Window);
	root->set_name("root");
	process_group_list.push_back(&main_process_group);
}

SceneTree::~SceneTree() {
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
	for (ProcessGroup *pg : process_group_list) {
		if (pg != &main_process_group) {
			memdelete(pg);
		}
	}
	process_group_list.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
