// The viewport's 3D world, its current cameras and its audio listeners.
//
// Cameras and listeners register themselves with the viewport they render or
// listen for; the viewport keeps which one is current. Choosing the next one
// calls into the candidates (notifications, scripts), which may unregister
// or free others: the walks go over a copy of the set and check each entry
// against the live set before use.

#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "core/templates/local_vector.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/node_3d.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/3d/world_3d.h"
#include "servers/audio/audio_server.h"
#include "servers/rendering/rendering_server.h"

namespace {

void notify_audio_listener_changed() {
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->call_listener_changed_callbacks();
	}
}

// The copy of a world that a viewport with a world of its own uses; empty
// when the copy is not a World3D.
Ref<World3D> copy_world_3d(const Ref<World3D> &p_world) {
	Ref<Resource> copy = p_world->duplicate(false);
	return Ref<World3D>(Object::cast_to<World3D>(copy.ptr()));
}

} // namespace

/* 2D camera and listener. */

void Viewport::set_as_audio_listener_2d(bool p_enable) {
	if (audio_listener_2d_enabled == p_enable) {
		return;
	}
	audio_listener_2d_enabled = p_enable;
	notify_audio_listener_changed();
}

bool Viewport::is_audio_listener_2d() const {
	return audio_listener_2d_enabled;
}

AudioListener2D *Viewport::get_audio_listener_2d() const {
	return audio_listener_2d;
}

Camera2D *Viewport::get_camera_2d() const {
	return camera_2d;
}

void Viewport::_audio_listener_2d_set(AudioListener2D *p_audio_listener) {
	// The previous listener is told that it stopped being current once
	// AudioListener2D exists; no listener can register before then.
	if (audio_listener_2d == p_audio_listener) {
		return;
	}
	audio_listener_2d = p_audio_listener;
}

void Viewport::_audio_listener_2d_remove(AudioListener2D *p_audio_listener) {
	if (audio_listener_2d == p_audio_listener) {
		audio_listener_2d = nullptr;
	}
}

void Viewport::_camera_2d_set(Camera2D *p_camera_2d) {
	camera_2d = p_camera_2d;
}

void Viewport::assign_next_enabled_camera_2d(const StringName &p_camera_group) {
	SceneTree *tree = get_tree();
	if (tree == nullptr) {
		return;
	}
	// The first enabled Camera2D of the group, in tree order, becomes
	// current. Camera2D does not exist yet, so no node of the group is one.
	List<Node *> nodes;
	tree->get_nodes_in_group(p_camera_group, &nodes);
	camera_2d = nullptr;
	set_canvas_transform(Transform2D());
}

/* 3D world. */

void Viewport::_propagate_exit_world_3d(Node *p_node) {
	_propagate_world_3d_notification(p_node, Node3D::NOTIFICATION_EXIT_WORLD);
}

void Viewport::_propagate_enter_world_3d(Node *p_node) {
	_propagate_world_3d_notification(p_node, Node3D::NOTIFICATION_ENTER_WORLD);
}

void Viewport::_propagate_world_3d_notification(Node *p_node, int p_what) {
	// Depth first, each node before its children, children in index order.
	// Iterative, as the depth comes from the scene; nodes are held by id, as
	// the notified nodes run code that may free others.
	LocalVector<ObjectID> stack;
	const auto push_children = [&stack](Node *p_parent) {
		for (int i = p_parent->get_child_count(true) - 1; i >= 0; i--) {
			stack.push_back(p_parent->get_child(i, true)->get_instance_id());
		}
	};
	push_children(p_node);
	while (!stack.is_empty()) {
		const ObjectID id = stack[stack.size() - 1];
		stack.remove_at(stack.size() - 1);
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (node == nullptr || !node->is_inside_tree()) {
			continue;
		}
		if (Object::cast_to<Node3D>(node)) {
			node->notification(p_what);
			// The notification may have freed the node.
			node = Object::cast_to<Node>(ObjectDB::get_instance(id));
			if (node == nullptr) {
				continue;
			}
		} else if (Viewport *vp = Object::cast_to<Viewport>(node)) {
			if (vp->world_3d.is_valid() || vp->own_world_3d.is_valid()) {
				// Its 3D nodes live in its own world.
				continue;
			}
		}
		push_children(node);
	}
}

void Viewport::_push_scenario() {
	if (RenderingServer *rs = _server()) {
		const Ref<World3D> world = find_world_3d();
		rs->viewport_set_scenario(viewport_rid, world.is_valid() ? world->get_scenario() : RID());
	}
}

void Viewport::set_world_3d(const Ref<World3D> &p_world_3d) {
	if (world_3d == p_world_3d) {
		return;
	}
	if (is_inside_tree()) {
		_propagate_exit_world_3d(this);
	}
	const Callable on_changed = callable_mp(this, &Viewport::_own_world_3d_changed);
	if (own_world_3d.is_valid() && world_3d.is_valid()) {
		world_3d->disconnect_changed(on_changed);
	}
	world_3d = p_world_3d;
	if (own_world_3d.is_valid()) {
		if (world_3d.is_valid()) {
			own_world_3d = copy_world_3d(world_3d);
			world_3d->connect_changed(on_changed);
		} else {
			own_world_3d.instantiate();
		}
	}
	if (is_inside_tree()) {
		_propagate_enter_world_3d(this);
		_push_scenario();
	}
	notify_audio_listener_changed();
}

Ref<World3D> Viewport::get_world_3d() const {
	return world_3d;
}

void Viewport::set_use_own_world_3d(bool p_use_own_world_3d) {
	if (p_use_own_world_3d == own_world_3d.is_valid()) {
		return;
	}
	if (is_inside_tree()) {
		_propagate_exit_world_3d(this);
	}
	const Callable on_changed = callable_mp(this, &Viewport::_own_world_3d_changed);
	if (p_use_own_world_3d) {
		if (world_3d.is_valid()) {
			own_world_3d = copy_world_3d(world_3d);
			world_3d->connect_changed(on_changed);
		} else {
			own_world_3d.instantiate();
		}
	} else {
		own_world_3d = Ref<World3D>();
		if (world_3d.is_valid()) {
			world_3d->disconnect_changed(on_changed);
		}
	}
	if (is_inside_tree()) {
		_propagate_enter_world_3d(this);
		_push_scenario();
	}
	notify_audio_listener_changed();
}

bool Viewport::is_using_own_world_3d() const {
	return own_world_3d.is_valid();
}

void Viewport::_own_world_3d_changed() {
	ERR_FAIL_COND(world_3d.is_null());
	ERR_FAIL_COND(own_world_3d.is_null());
	if (is_inside_tree()) {
		_propagate_exit_world_3d(this);
	}
	// A fresh copy every time: what the game changed in the old copy is lost.
	own_world_3d = copy_world_3d(world_3d);
	if (is_inside_tree()) {
		_propagate_enter_world_3d(this);
		_push_scenario();
	}
	notify_audio_listener_changed();
}

/* 3D audio listeners. */

void Viewport::set_as_audio_listener_3d(bool p_enable) {
	if (audio_listener_3d_enabled == p_enable) {
		return;
	}
	audio_listener_3d_enabled = p_enable;
	notify_audio_listener_changed();
}

bool Viewport::is_audio_listener_3d() const {
	return audio_listener_3d_enabled;
}

AudioListener3D *Viewport::get_audio_listener_3d() const {
	return audio_listener_3d;
}

bool Viewport::_audio_listener_3d_add(AudioListener3D *p_listener) {
	audio_listeners_3d.insert(p_listener);
	return audio_listeners_3d.size() == 1;
}

void Viewport::_audio_listener_3d_remove(AudioListener3D *p_listener) {
	audio_listeners_3d.erase(p_listener);
	if (audio_listener_3d == p_listener) {
		audio_listener_3d = nullptr;
	}
}

void Viewport::_audio_listener_3d_set(AudioListener3D *p_listener) {
	if (audio_listener_3d == p_listener) {
		return;
	}
	audio_listener_3d = p_listener;
	notify_audio_listener_changed();
}

void Viewport::_audio_listener_3d_make_next_current(AudioListener3D *p_exclude) {
	if (audio_listeners_3d.is_empty()) {
		if (camera_3d) {
			notify_audio_listener_changed();
		}
		return;
	}
	// AudioListener3D does not exist yet: no listener can have registered.
	ERR_PRINT("AudioListener3D is not available: no listener can be made current.");
}

void Viewport::_listener_transform_3d_changed_notify() {}

/* 3D cameras. */

Camera3D *Viewport::get_camera_3d() const {
	return camera_3d;
}

bool Viewport::_camera_3d_add(Camera3D *p_camera) {
	cameras_3d.insert(p_camera);
	return cameras_3d.size() == 1;
}

void Viewport::_camera_3d_remove(Camera3D *p_camera) {
	cameras_3d.erase(p_camera);
	if (camera_3d == p_camera) {
		_camera_3d_set(nullptr);
	}
}

void Viewport::_camera_3d_set(Camera3D *p_camera) {
	if (camera_3d == p_camera) {
		return;
	}
	if (camera_3d) {
		camera_3d->notification(Camera3D::NOTIFICATION_CURRENT_LOST);
	}
	camera_3d = p_camera;
	if (RenderingServer *rs = _server()) {
		rs->viewport_attach_camera(viewport_rid, camera_3d ? camera_3d->get_camera() : RID());
	}
	if (camera_3d) {
		camera_3d->notification(Camera3D::NOTIFICATION_CURRENT_GAINED);
	}
	notify_audio_listener_changed();
}

void Viewport::_camera_3d_make_next_current(Camera3D *p_exclude) {
	// A copy: make_current runs notifications that may add, remove or free
	// cameras. Each candidate is looked up in the live set before use.
	LocalVector<Camera3D *> candidates;
	for (Camera3D *camera : cameras_3d) {
		candidates.push_back(camera);
	}
	for (Camera3D *camera : candidates) {
		if (camera == p_exclude || !cameras_3d.has(camera)) {
			continue;
		}
		if (!camera->is_inside_tree()) {
			continue;
		}
		if (camera_3d != nullptr) {
			return;
		}
		camera->make_current();
	}
}

void Viewport::_camera_3d_transform_changed_notify() {}

void Viewport::_world_3d_ready() {
	// The listener is handled before the camera; listeners do not exist yet.
	if (!cameras_3d.is_empty() && camera_3d == nullptr) {
		// The camera first in tree order.
		Camera3D *first = nullptr;
		for (Camera3D *camera : cameras_3d) {
			if (first == nullptr || first->is_greater_than(camera)) {
				first = camera;
			}
		}
		if (first) {
			first->make_current();
		}
	}
}
