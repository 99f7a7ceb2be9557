#include "scene/main/scene_tree_fti.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/math/transform_interpolator.h"
#include "core/string/print_string.h"
#include "scene/3d/node_3d.h"

// The traversal keeps its membership marks in the node's interpolation flag
// byte; every access happens under the traversal's mutex.
#define FTI_HAS(m_node, m_flag) (((m_node)->data.interp_flags & Node3D::m_flag) != 0)
#define FTI_SET(m_node, m_flag) ((m_node)->data.interp_flags |= Node3D::m_flag)
#define FTI_CLEAR(m_node, m_flag) ((m_node)->data.interp_flags &= uint8_t(~Node3D::m_flag))

static _FORCE_INLINE_ bool _is_identity(const Transform3D &p_transform) {
	return p_transform == Transform3D();
}

void SceneTreeFTI::_list_remove(LocalVector<Node3D *> &r_list, Node3D *p_node) {
	for (uint32_t i = 0; i < r_list.size(); i++) {
		if (r_list[i] == p_node) {
			r_list.remove_at_unordered(i);
			return;
		}
	}
}

void SceneTreeFTI::_clear_depth_lists() {
	for (uint32_t i = 0; i < DEPTH_LIST_COUNT; i++) {
		depth_lists[i].clear();
	}
}

/* Switching. */

void SceneTreeFTI::_reset_flags(Node *p_node) {
	Node3D *n = Object::cast_to<Node3D>(p_node);
	if (n) {
		// Every mark but the identity test goes; the previous transform
		// restarts from the current one.
		n->data.interp_flags &= Node3D::INTERP_IDENTITY_LOCAL;
		n->_set_physics_interpolation_reset_requested(false);
		n->data.previous_local_transform = n->get_transform();
	}
	const LocalVector<Node *> &children = p_node->iterate_children();
	for (uint32_t i = 0; i < children.size(); i++) {
		_reset_flags(children[i]);
	}
}

void SceneTreeFTI::set_enabled(Node *p_root, bool p_enabled) {
	MutexLock lock(mutex);
	if (enabled == p_enabled) {
		return;
	}

	// The reset marks of the listed nodes go with the list, so that no node
	// keeps a mark that would stop it from being queued again.
	for (Node3D *n : reset_request_list) {
		n->_set_physics_interpolation_reset_requested(false);
	}

	for (uint32_t i = 0; i < 2; i++) {
		tick_transform_lists[i].clear();
		tick_property_lists[i].clear();
	}
	frame_transform_list.clear();
	frame_property_list.clear();
	frame_update_list.clear();
	reset_request_list.clear();
	_clear_depth_lists();

	if (p_root) {
		_reset_flags(p_root);
	}
	enabled = p_enabled;
}

/* Passes. */

void SceneTreeFTI::_process_reset_requests() {
	// Handlers may queue further requests: the length is read at every step.
	for (uint32_t i = 0; i < reset_request_list.size(); i++) {
		Node3D *n = reset_request_list[i];
		if (n->_is_physics_interpolation_reset_requested()) {
			if (!n->_is_using_identity_transform() && n->_has_flag(Node3D::FLAG_CACHED_VISIBLE_IN_TREE)) {
				n->notification(Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
			}
			n->_set_physics_interpolation_reset_requested(false);
		}
	}
	reset_request_list.clear();
}

void SceneTreeFTI::physics_tick_prepare() {
	MutexLock lock(mutex);
	if (!enabled) {
		return;
	}

	_process_reset_requests();

	const uint32_t previous = 1 - tick_mirror;

	// Nodes that changed in the tick before last and not in the last one:
	// they come to rest, with one last update.
	LocalVector<Node3D *> &stale_transforms = tick_transform_lists[previous];
	for (uint32_t i = 0; i < stale_transforms.size(); i++) {
		Node3D *n = stale_transforms[i];
		if (FTI_HAS(n, INTERP_ON_TICK_LIST)) {
			continue;
		}
		n->fti_pump_xform();
		if (_is_identity(n->get_transform())) {
			FTI_SET(n, INTERP_IDENTITY_LOCAL);
		} else {
			FTI_CLEAR(n, INTERP_IDENTITY_LOCAL);
		}
		n->data.global_transform_interpolated = n->get_global_transform();
		if (FTI_HAS(n, INTERP_ON_FRAME_LIST)) {
			_list_remove(frame_transform_list, n);
			FTI_CLEAR(n, INTERP_ON_FRAME_LIST);
		}
		if (!FTI_HAS(n, INTERP_ON_UPDATE_LIST)) {
			frame_update_list.push_back(n);
			FTI_SET(n, INTERP_ON_UPDATE_LIST);
		}
	}

	// Properties that came to rest: their previous values are brought level
	// and pushed once more. (The transform history is not touched here: a
	// camera whose projection stopped changing may still be moving.)
	LocalVector<Node3D *> &stale_properties = tick_property_lists[previous];
	for (uint32_t i = 0; i < stale_properties.size(); i++) {
		Node3D *n = stale_properties[i];
		if (FTI_HAS(n, INTERP_ON_TICK_PROPERTY_LIST)) {
			continue;
		}
		n->fti_pump_property();
		n->fti_update_servers_property();
		if (FTI_HAS(n, INTERP_ON_FRAME_PROPERTY_LIST)) {
			FTI_CLEAR(n, INTERP_ON_FRAME_PROPERTY_LIST);
			_list_remove(frame_property_list, n);
		}
	}

	LocalVector<Node3D *> &current_properties = tick_property_lists[tick_mirror];
	for (uint32_t i = 0; i < current_properties.size(); i++) {
		Node3D *n = current_properties[i];
		FTI_CLEAR(n, INTERP_ON_TICK_PROPERTY_LIST);
		n->fti_pump_property();
	}

	LocalVector<Node3D *> &current_transforms = tick_transform_lists[tick_mirror];
	for (uint32_t i = 0; i < current_transforms.size(); i++) {
		Node3D *n = current_transforms[i];
		FTI_CLEAR(n, INTERP_ON_TICK_LIST);
		n->fti_pump_xform();
	}

	tick_transform_lists[previous].clear();
	tick_property_lists[previous].clear();
	tick_mirror = previous;
}

void SceneTreeFTI::_update_node(Node3D &r_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction, bool &r_updated) {
	Node3D *n = &r_node;
	if (n->_test_dirty(Node3D::GLOBAL_STALE)) {
		(void)n->get_global_transform();
	}

	bool update = p_active;
	if (!update) {
		if (frame_start) {
			update = FTI_HAS(n, INTERP_ON_FRAME_LIST) || FTI_HAS(n, INTERP_ON_UPDATE_LIST);
		} else {
			update = n->_test_dirty(Node3D::INTERPOLATED_STALE);
		}
	}

	if (frame_start) {
		if (update) {
			FTI_SET(n, INTERP_TRANSFORM_VALID);
		} else {
			FTI_CLEAR(n, INTERP_TRANSFORM_VALID);
		}
	}

	if (update) {
		Transform3D local = n->get_transform();
		if (n->is_physics_interpolated() && FTI_HAS(n, INTERP_ON_TICK_LIST)) {
			TransformInterpolator::interpolate_transform_3d(n->data.previous_local_transform, local, local, p_fraction);
		}

		const bool identity = FTI_HAS(n, INTERP_IDENTITY_LOCAL);
		Transform3D result;
		if (n->_has_flag(Node3D::FLAG_TOP_LEVEL)) {
			result = local;
		} else if (p_parent_xform) {
			result = identity ? *p_parent_xform : *p_parent_xform * local;
		} else {
			Node3D *parent = n->get_parent_node_3d();
			if (!parent) {
				result = local;
			} else {
				const Transform3D &base = FTI_HAS(parent, INTERP_TRANSFORM_VALID) ? parent->data.global_transform_interpolated : parent->get_global_transform();
				result = identity ? base : base * local;
			}
		}
		if (n->_has_flag(Node3D::FLAG_DISABLE_SCALE)) {
			result.basis.orthonormalize();
		}
		n->data.global_transform_interpolated = result;
		n->fti_update_servers_xform();
		FTI_SET(n, INTERP_PROCESSED);
	}

	n->_clear_dirty(Node3D::INTERPOLATED_STALE);
	r_updated = update;
}

void SceneTreeFTI::_update_subtree(Node *p_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction) {
	Node3D *n = Object::cast_to<Node3D>(p_node);
	if (!n) {
		const LocalVector<Node *> &children = p_node->iterate_children();
		for (uint32_t i = 0; i < children.size(); i++) {
			_update_subtree(children[i], p_active, nullptr, p_fraction);
		}
		return;
	}

	// A hidden node stops the pass for its whole branch.
	if (!n->_has_flag(Node3D::FLAG_VISIBLE)) {
		return;
	}

	bool updated = false;
	_update_node(*n, p_active, p_parent_xform, p_fraction, updated);

	const Transform3D parent_xform = FTI_HAS(n, INTERP_TRANSFORM_VALID) ? n->data.global_transform_interpolated : n->data.global_transform;
	const LocalVector<Node *> &children = n->iterate_children();
	for (uint32_t i = 0; i < children.size(); i++) {
		_update_subtree(children[i], updated, &parent_xform, p_fraction);
	}
}

void SceneTreeFTI::frame_pass(Node *p_root, bool p_frame_start) {
	MutexLock lock(mutex);
	if (!p_root || !enabled) {
		return;
	}

	frame_start = p_frame_start;
	in_frame = true;

	_process_reset_requests();

	const real_t fraction = real_t(Engine::get_singleton() ? Engine::get_singleton()->physics_interpolation_fraction.get() : 0.0);

	if (traversal_method == LEGACY) {
		_update_subtree(p_root, false, nullptr, fraction);
	} else {
		auto add = [this](Node3D *p_node) {
			FTI_CLEAR(p_node, INTERP_PROCESSED);
			const int depth = p_node->get_depth();
			const uint32_t index = depth < 0 ? 0 : MIN(uint32_t(depth), DEPTH_LIST_COUNT - 1);
			depth_lists[index].push_back(p_node);
		};
		if (frame_start) {
			for (Node3D *n : frame_transform_list) {
				if (!FTI_HAS(n, INTERP_ON_UPDATE_LIST)) {
					add(n);
				}
			}
		}
		for (Node3D *n : frame_update_list) {
			add(n);
		}

		// Shallowest first, so that a node an ancestor's update already
		// covered is skipped.
		for (uint32_t d = 0; d < DEPTH_LIST_COUNT; d++) {
			LocalVector<Node3D *> &list = depth_lists[d];
			for (uint32_t i = 0; i < list.size(); i++) {
				Node3D *n = list[i];
				if (FTI_HAS(n, INTERP_PROCESSED)) {
					continue;
				}
				const bool visible = (n->get_known_bases() & Object::KNOWN_BASE_VISUAL_INSTANCE_3D) ? n->_has_flag(Node3D::FLAG_CACHED_VISIBLE_IN_TREE) : n->is_visible_in_tree();
				if (!visible) {
					continue;
				}
				_update_subtree(n, true, nullptr, fraction);
			}
		}
		_clear_depth_lists();
	}

	for (Node3D *n : frame_update_list) {
		FTI_CLEAR(n, INTERP_ON_UPDATE_LIST);
	}
	frame_update_list.clear();

	if (!frame_start) {
		for (uint32_t i = 0; i < frame_property_list.size(); i++) {
			frame_property_list[i]->fti_update_servers_property();
		}
		in_frame = false;
	}
}

/* Notices from the nodes. */

void SceneTreeFTI::node_3d_notify_changed(Node3D &r_node, bool p_transform_changed) {
	MutexLock lock(mutex);
	Node3D *n = &r_node;

	if (!p_transform_changed) {
		if (n->is_physics_interpolated()) {
			if (!FTI_HAS(n, INTERP_ON_TICK_PROPERTY_LIST)) {
				FTI_SET(n, INTERP_ON_TICK_PROPERTY_LIST);
				tick_property_lists[tick_mirror].push_back(n);
			}
			if (!FTI_HAS(n, INTERP_ON_FRAME_PROPERTY_LIST)) {
				FTI_SET(n, INTERP_ON_FRAME_PROPERTY_LIST);
				frame_property_list.push_back(n);
			}
		}
		return;
	}

	if (n->is_physics_interpolated()) {
		FTI_CLEAR(n, INTERP_IDENTITY_LOCAL);
		if (!FTI_HAS(n, INTERP_ON_TICK_LIST)) {
			FTI_SET(n, INTERP_ON_TICK_LIST);
			tick_transform_lists[tick_mirror].push_back(n);
		}
		if (!FTI_HAS(n, INTERP_ON_FRAME_LIST)) {
			frame_transform_list.push_back(n);
			FTI_SET(n, INTERP_ON_FRAME_LIST);
		}
		if (in_frame && !FTI_HAS(n, INTERP_ON_UPDATE_LIST)) {
			frame_update_list.push_back(n);
			FTI_SET(n, INTERP_ON_UPDATE_LIST);
		}
	} else {
		if (!FTI_HAS(n, INTERP_ON_UPDATE_LIST)) {
			frame_update_list.push_back(n);
			FTI_SET(n, INTERP_ON_UPDATE_LIST);
		}
		if (_is_identity(n->get_transform())) {
			FTI_SET(n, INTERP_IDENTITY_LOCAL);
		} else {
			FTI_CLEAR(n, INTERP_IDENTITY_LOCAL);
		}
	}
}

void SceneTreeFTI::node_3d_request_reset(Node3D *p_node) {
	MutexLock lock(mutex);
	ERR_FAIL_NULL(p_node);
	if (p_node->_is_physics_interpolation_reset_requested()) {
		return;
	}
	p_node->_set_physics_interpolation_reset_requested(true);
	reset_request_list.push_back(p_node);
}

void SceneTreeFTI::node_3d_notify_delete(Node3D *p_node) {
	MutexLock lock(mutex);
	if (!enabled) {
		// A request queued while switched off must not outlive its node.
		if (p_node && p_node->_is_physics_interpolation_reset_requested()) {
			p_node->_set_physics_interpolation_reset_requested(false);
			_list_remove(reset_request_list, p_node);
		}
		return;
	}
	ERR_FAIL_NULL(p_node);

	if (FTI_HAS(p_node, INTERP_ON_FRAME_LIST)) {
		_list_remove(frame_transform_list, p_node);
		FTI_CLEAR(p_node, INTERP_ON_FRAME_LIST);
	}
	if (FTI_HAS(p_node, INTERP_ON_UPDATE_LIST)) {
		_list_remove(frame_update_list, p_node);
		FTI_CLEAR(p_node, INTERP_ON_UPDATE_LIST);
	}
	p_node->_set_physics_interpolation_reset_requested(false);
	p_node->data.interp_flags &= Node3D::INTERP_IDENTITY_LOCAL;

	for (uint32_t i = 0; i < 2; i++) {
		_list_remove(tick_transform_lists[i], p_node);
		_list_remove(tick_property_lists[i], p_node);
	}
	_list_remove(frame_property_list, p_node);
	_list_remove(reset_request_list, p_node);
}

/* Construction. */

SceneTreeFTI::SceneTreeFTI() {
	String method = "DEFAULT";
	if (ProjectSettings::get_singleton()) {
		method = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "physics/3d/physics_interpolation/scene_traversal", PROPERTY_HINT_ENUM, "DEFAULT,Legacy,Debug"), "DEFAULT");
	}
	traversal_method = method == "Legacy" ? LEGACY : DEFAULT;
	print_verbose(traversal_method == LEGACY ? "SceneTreeFTI: traversal method Legacy" : "SceneTreeFTI: traversal method DEFAULT");
}

SceneTreeFTI::~SceneTreeFTI() {
}
