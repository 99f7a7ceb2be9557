#include "scene/main/scene_tree_fti.h"

#include "scene/3d/node_3d.h"

void SceneTreeFTI::_reset_flags(Node *p_node) {}
void SceneTreeFTI::_process_reset_requests() {}
void SceneTreeFTI::_update_subtree(Node *p_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction) {}
void SceneTreeFTI::_update_node(Node3D &r_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction, bool &r_updated) {}
void SceneTreeFTI::_clear_depth_lists() {}
void SceneTreeFTI::_list_remove(LocalVector<Node3D *> &r_list, Node3D *p_node) {}

void SceneTreeFTI::set_enabled(Node *p_root, bool p_enabled) {
	MutexLock lock(mutex);
	enabled = p_enabled;
}

void SceneTreeFTI::physics_tick_prepare() {}
void SceneTreeFTI::frame_pass(Node *p_root, bool p_frame_start) {}
void SceneTreeFTI::node_3d_notify_changed(Node3D &r_node, bool p_transform_changed) {}
void SceneTreeFTI::node_3d_request_reset(Node3D *p_node) {}
void SceneTreeFTI::node_3d_notify_delete(Node3D *p_node) {}

SceneTreeFTI::SceneTreeFTI() {}
SceneTreeFTI::~SceneTreeFTI() {}
