// The viewport's 3D world, its current cameras and its audio listeners.

#include "scene/main/viewport.h"

#include "scene/resources/3d/world_3d.h"

void Viewport::set_as_audio_listener_2d(bool p_enable) {
	audio_listener_2d_enabled = p_enable;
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
	(void)p_camera_group;
}

void Viewport::set_world_3d(const Ref<World3D> &p_world_3d) {
	if (world_3d == p_world_3d) {
		return;
	}
	world_3d = p_world_3d;
}

Ref<World3D> Viewport::get_world_3d() const {
	return world_3d;
}

void Viewport::set_use_own_world_3d(bool p_use_own_world_3d) {
	(void)p_use_own_world_3d;
}

bool Viewport::is_using_own_world_3d() const {
	return own_world_3d.is_valid();
}

void Viewport::_own_world_3d_changed() {}

void Viewport::_propagate_enter_world_3d(Node *p_node) {
	(void)p_node;
}

void Viewport::_propagate_exit_world_3d(Node *p_node) {
	(void)p_node;
}

void Viewport::set_as_audio_listener_3d(bool p_enable) {
	audio_listener_3d_enabled = p_enable;
}

bool Viewport::is_audio_listener_3d() const {
	return audio_listener_3d_enabled;
}

AudioListener3D *Viewport::get_audio_listener_3d() const {
	return audio_listener_3d;
}

Camera3D *Viewport::get_camera_3d() const {
	return camera_3d;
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
	audio_listener_3d = p_listener;
}

void Viewport::_audio_listener_3d_make_next_current(AudioListener3D *p_exclude) {
	(void)p_exclude;
}

void Viewport::_listener_transform_3d_changed_notify() {}

bool Viewport::_camera_3d_add(Camera3D *p_camera) {
	cameras_3d.insert(p_camera);
	return cameras_3d.size() == 1;
}

void Viewport::_camera_3d_remove(Camera3D *p_camera) {
	cameras_3d.erase(p_camera);
	if (camera_3d == p_camera) {
		camera_3d = nullptr;
	}
}

void Viewport::_camera_3d_set(Camera3D *p_camera) {
	camera_3d = p_camera;
}

void Viewport::_camera_3d_make_next_current(Camera3D *p_exclude) {
	(void)p_exclude;
}

void Viewport::_camera_3d_transform_changed_notify() {}
