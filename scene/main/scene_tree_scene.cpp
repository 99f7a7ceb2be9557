// SceneTree: scene changes, the deletion queue, pause, quit and multiplayer.

#include "scene/main/scene_tree.h"

#include "core/os/os.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/window.h"

void SceneTree::set_current_scene(Node *p_scene) {
	current_scene = p_scene;
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Scene changes are not available yet.");
}

Error SceneTree::change_scene_to_packed(const Ref<PackedScene> &p_scene) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Scene changes are not available yet.");
}

Error SceneTree::change_scene_to_node(Node *p_node) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Scene changes are not available yet.");
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Scene changes are not available yet.");
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_MSG("Scene changes are not available yet.");
}

void SceneTree::add_current_scene(Node *p_current) {
	current_scene = p_current;
	root->add_child(p_current);
}

void SceneTree::_flush_scene_change() {
	pending_scene_id = ObjectID();
	previous_scene_id = ObjectID();
}

void SceneTree::queue_delete(Object *p_object) {
	if (p_object == nullptr) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_object\" is null.");
		return;
	}
	// A counted object belongs to its references: freeing it here would leave them dangling.
	ERR_FAIL_COND_MSG(p_object->is_ref_counted(), "Can't queue a reference-counted object for deletion; drop its references instead.");
	MutexLock lock(tree_lock);
	p_object->_set_queued_for_deletion();
	deletion_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(tree_lock);
	while (!deletion_queue.is_empty()) {
		Object *obj = ObjectDB::get_instance(deletion_queue.front()->get());
		if (obj) {
			memdelete(obj);
		}
		deletion_queue.erase(deletion_queue.front());
	}
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (root) {
		root->_propagate_pause_change(p_enabled);
	}
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(tree_lock);
	if (OS::get_singleton()) {
		OS::get_singleton()->set_exit_code(p_exit_code);
	}
	quit_requested = true;
}

void SceneTree::main_window_close() {
	if (auto_accept_quit) {
		quit_requested = true;
	}
}

void SceneTree::main_window_go_back() {
	if (quit_on_go_back) {
		quit_requested = true;
	}
}

void SceneTree::main_window_focus_in() {
}

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	return default_multiplayer;
}

void SceneTree::set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path) {
	if (p_root_path.is_empty()) {
		default_multiplayer = p_multiplayer;
	} else {
		path_multiplayers[p_root_path] = p_multiplayer;
	}
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	multiplayer_poll = p_enabled;
}
