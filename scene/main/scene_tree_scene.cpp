// SceneTree: scene changes, the deletion queue, pause, quit, the root window's
// handlers and the multiplayer interfaces of the tree and its sub-trees.

#include "scene/main/scene_tree.h"

#include "core/input/input.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"

namespace {

// Whether the names of p_prefix (sub-names not counted) begin p_path, name by name.
bool _path_names_are_prefix(const NodePath &p_prefix, const NodePath &p_path) {
	const int count = p_prefix.get_name_count();
	if (count > p_path.get_name_count()) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		if (p_prefix.get_name(i) != p_path.get_name(i)) {
			return false;
		}
	}
	return true;
}

} // namespace

/* Scene changes. */

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	// After finalize there is no root: no node can be its child.
	ERR_FAIL_COND_MSG(p_scene && !root, "There is no root window to hold the current scene.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	Ref<PackedScene> new_scene = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (new_scene.is_null()) {
		return ERR_CANT_OPEN;
	}
	return change_scene_to_packed(new_scene);
}

Error SceneTree::change_scene_to_packed(const Ref<PackedScene> &p_scene) {
	// Every form of scene change writes the scene ids and the root's children.
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	if (p_scene.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_scene\" is null.", "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
		return ERR_INVALID_PARAMETER;
	}
	Node *new_scene = p_scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);
	return change_scene_to_node(new_scene);
}

Error SceneTree::change_scene_to_node(Node *p_node) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	if (p_node == nullptr) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_node\" is null.", "Can't change to a null node. Use unload_current_scene() if you wish to unload it.");
		return ERR_INVALID_PARAMETER;
	}
	ERR_FAIL_COND_V_MSG(p_node->is_inside_tree(), ERR_UNCONFIGURED, "The new scene node can't already be inside scene tree.");

	// A change requested before the last one landed replaces it.
	if (pending_scene_id.is_valid()) {
		if (Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id))) {
			queue_delete(pending);
		}
		pending_scene_id = ObjectID();
	}

	if (current_scene) {
		previous_scene_id = current_scene->get_instance_id();
		// The scene leaves the tree now; node_removed clears current_scene.
		Node *old_scene = current_scene;
		current_scene = nullptr;
		if (Node *parent = old_scene->get_parent()) {
			parent->remove_child(old_scene);
		}
	}

	pending_scene_id = p_node->get_instance_id();
	return OK;
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Unloading the current scene can only be done from the main thread.");
	if (current_scene) {
		// The scene's own code may be the caller (a signal, a group call, its
		// processing): it is detached now and freed at the next deletion
		// flush, so the caller does not continue on freed memory.
		Node *scene = current_scene;
		current_scene = nullptr;
		if (Node *parent = scene->get_parent()) {
			parent->remove_child(scene);
		}
		queue_delete(scene);
	}
}

void SceneTree::add_current_scene(Node *p_current) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Adding a current scene can only be done from the main thread.");
	ERR_FAIL_NULL(p_current);
	// After finalize there is no root to add to.
	ERR_FAIL_NULL(root);
	current_scene = p_current;
	root->add_child(p_current);
	// A refused child never enters, so nothing would clear the pointer.
	if (p_current->get_parent() != root) {
		current_scene = nullptr;
	}
}

void SceneTree::_flush_scene_change() {
	if (previous_scene_id.is_valid()) {
		Node *previous = Object::cast_to<Node>(ObjectDB::get_instance(previous_scene_id));
		previous_scene_id = ObjectID();
		if (previous) {
			memdelete(previous);
		}
	}

	Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id));
	if (pending && root) {
		current_scene = pending;
		// Cleared before the scene enters, so that a change requested while it
		// enters becomes a new pending change.
		pending_scene_id = ObjectID();
		root->add_child(pending);
		root->update_mouse_cursor_state();
		static const StringName scene_changed("scene_changed", true);
		emit_signal(scene_changed);
	} else if (pending) {
		// The root is gone (finalize ran): the scene cannot enter; it is freed
		// with the tree.
		ERR_PRINT("There is no root window for the new scene to enter. No current scene is set.");
		current_scene = nullptr;
	} else {
		current_scene = nullptr;
		pending_scene_id = ObjectID();
		ERR_PRINT("Scene instance has been freed before becoming the current scene. No current scene is set.");
	}
}

/* The deletion queue. */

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
	// Each id is taken under the lock and freed after it is released: the
	// pre-delete and exit notifications run user code, which may wait for a
	// thread that queues a deletion or quits. Ids queued while freeing (by a
	// destructor) are freed by this same flush.
	while (true) {
		ObjectID id;
		{
			MutexLock lock(tree_lock);
			if (deletion_queue.is_empty()) {
				return;
			}
			id = deletion_queue.front()->get();
			deletion_queue.erase(deletion_queue.front());
		}
		if (Object *obj = ObjectDB::get_instance(id)) {
			memdelete(obj);
		}
	}
}

/* Pause and quit. */

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (PhysicsServer3D *ps3d = PhysicsServer3D::get_singleton()) {
		ps3d->set_active(!p_enabled);
	}
	if (PhysicsServer2D *ps2d = PhysicsServer2D::get_singleton()) {
		ps2d->set_active(!p_enabled);
	}
	if (root) {
		root->_propagate_pause_change(p_enabled);
	}
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(tree_lock);
	if (OS *os = OS::get_singleton()) {
		os->set_exit_code(p_exit_code);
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
	if (Input *input = Input::get_singleton()) {
		input->release_emulated_touch_button();
	}
}

/* Multiplayer. */

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<MultiplayerAPI>(), "Multiplayer can only be manipulated from the main thread.");
	if (p_for_path.is_empty()) {
		return default_multiplayer;
	}
	for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : path_multiplayers) {
		if (_path_names_are_prefix(E.key, p_for_path)) {
			return E.value;
		}
	}
	return default_multiplayer;
}

void SceneTree::set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		// The tree's own interface serves the path of the root, which is gone
		// after finalize.
		ERR_FAIL_NULL(root);
		const NodePath root_path = NodePath("/" + String(root->get_name()));
		if (default_multiplayer.is_valid()) {
			default_multiplayer->object_configuration_remove(nullptr, root_path);
		}
		default_multiplayer = p_multiplayer;
		default_multiplayer->object_configuration_add(nullptr, root_path);
		return;
	}

	if (const Ref<MultiplayerAPI> *existing = path_multiplayers.getptr(p_root_path)) {
		(*existing)->object_configuration_remove(nullptr, p_root_path);
	} else if (p_multiplayer.is_valid()) {
		for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : path_multiplayers) {
			const bool valid = _path_names_are_prefix(E.key, p_root_path);
			ERR_FAIL_COND_MSG(valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(E.key) + "'.");
		}
	}
	if (p_multiplayer.is_valid()) {
		path_multiplayers[p_root_path] = p_multiplayer;
		p_multiplayer->object_configuration_add(nullptr, p_root_path);
	} else {
		path_multiplayers.erase(p_root_path);
	}
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	multiplayer_poll = p_enabled;
}
