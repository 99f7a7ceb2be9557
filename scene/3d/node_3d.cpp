#include "scene/3d/node_3d.h"

#include "core/config/engine.h"
#include "core/math/transform_interpolator.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/script_instance.h"
#include "scene/main/scene_tree_fti.h"
#include "scene/main/viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

// The factors between degrees and radians: the 32-bit float nearest to pi/180,
// and 180 divided by the 32-bit value of pi, rounded to 32 bits.
static constexpr real_t DEG_TO_RAD_FACTOR = 0.017453292f;
static constexpr real_t RAD_TO_DEG_FACTOR = 57.2957763671875f;

// The node's tree, or null outside one. get_tree reports a missing tree;
// here being outside is an ordinary state.
static _FORCE_INLINE_ SceneTree *_tree_of(const Node *p_node) {
	return p_node->is_inside_tree() ? p_node->get_tree() : nullptr;
}

/* The stale mask. */

// While the calling thread runs a process thread group, nodes of other groups
// may read the mask at the same time: the accesses are then atomic read-modify-
// writes with ordering. Otherwise the main thread owns the node, and relaxed
// loads and stores do.

static _FORCE_INLINE_ bool _in_group_thread() {
	return Node::get_current_process_thread_group() != nullptr;
}

uint32_t Node3D::_read_dirty() const {
	return data.dirty.load(_in_group_thread() ? std::memory_order_acquire : std::memory_order_relaxed);
}

void Node3D::_set_dirty(uint32_t p_bits) const {
	if (_in_group_thread()) {
		data.dirty.fetch_or(p_bits, std::memory_order_acq_rel);
	} else {
		data.dirty.store(data.dirty.load(std::memory_order_relaxed) | p_bits, std::memory_order_relaxed);
	}
}

void Node3D::_clear_dirty(uint32_t p_bits) const {
	if (_in_group_thread()) {
		data.dirty.fetch_and(~p_bits, std::memory_order_acq_rel);
	} else {
		data.dirty.store(data.dirty.load(std::memory_order_relaxed) & ~p_bits, std::memory_order_relaxed);
	}
}

void Node3D::_replace_dirty(uint32_t p_value) const {
	data.dirty.store(p_value, _in_group_thread() ? std::memory_order_release : std::memory_order_relaxed);
}

/* Internal steps. */

void Node3D::_rebuild_local_basis() const {
	Data &d = const_cast<Data &>(data);
	d.local_transform.basis.set_euler_scale(d.rotation, d.scale, d.rotation_order);
	_clear_dirty(LOCAL_STALE);
}

void Node3D::_refresh_rotation_and_scale() const {
	Data &d = const_cast<Data &>(data);
	d.scale = d.local_transform.basis.get_scale();
	d.rotation = d.local_transform.basis.get_euler_normalized(d.rotation_order);
	_clear_dirty(ROTATION_SCALE_STALE);
}

void Node3D::_transform_changed_tail() {
	_propagate_transform_changed(this);
	if (_has_flag(FLAG_NOTIFY_LOCAL_TRANSFORM)) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
	fti_notify_node_changed(true);
}

Transform3D Node3D::_convert_against_parent(const Transform3D &p_global) const {
	if (data.parent && !_has_flag(FLAG_TOP_LEVEL)) {
		return data.parent->get_global_transform().affine_inverse() * p_global;
	}
	return p_global;
}

/* Local transform views. */

void Node3D::set_transform(const Transform3D &p_transform) {
	data.local_transform = p_transform;
	_replace_dirty(ROTATION_SCALE_STALE);
	_transform_changed_tail();
}

Transform3D Node3D::get_transform() const {
	if (_test_dirty(LOCAL_STALE)) {
		_rebuild_local_basis();
	}
	return data.local_transform;
}

void Node3D::set_basis(const Basis &p_basis) {
	set_transform(Transform3D(p_basis, data.local_transform.origin));
}

Basis Node3D::get_basis() const {
	return get_transform().basis;
}

void Node3D::set_quaternion(const Quaternion &p_quaternion) {
	if (_test_dirty(ROTATION_SCALE_STALE)) {
		data.scale = data.local_transform.basis.get_scale();
		_clear_dirty(ROTATION_SCALE_STALE);
	}
	data.local_transform.basis = Basis(p_quaternion, data.scale);
	data.rotation = data.local_transform.basis.get_euler_normalized(data.rotation_order);
	_replace_dirty(DIRTY_NONE);
	_transform_changed_tail();
}

Quaternion Node3D::get_quaternion() const {
	return get_transform().basis.get_rotation_quaternion();
}

void Node3D::set_position(const Vector3 &p_position) {
	data.local_transform.origin = p_position;
	_transform_changed_tail();
}

Vector3 Node3D::get_position() const {
	return data.local_transform.origin;
}

void Node3D::set_rotation(const Vector3 &p_euler_rad) {
	if (_test_dirty(ROTATION_SCALE_STALE)) {
		// Only the scale is kept; the rotation is about to be replaced.
		data.scale = data.local_transform.basis.get_scale();
		_clear_dirty(ROTATION_SCALE_STALE);
	}
	data.rotation = p_euler_rad;
	_replace_dirty(LOCAL_STALE);
	_transform_changed_tail();
}

Vector3 Node3D::get_rotation() const {
	if (_test_dirty(ROTATION_SCALE_STALE)) {
		_refresh_rotation_and_scale();
	}
	return data.rotation;
}

void Node3D::set_rotation_degrees(const Vector3 &p_euler_degrees) {
	set_rotation(p_euler_degrees * DEG_TO_RAD_FACTOR);
}

Vector3 Node3D::get_rotation_degrees() const {
	return get_rotation() * RAD_TO_DEG_FACTOR;
}

void Node3D::set_scale(const Vector3 &p_scale) {
	if (_test_dirty(ROTATION_SCALE_STALE)) {
		// Only the rotation is kept; the scale is about to be replaced.
		data.rotation = data.local_transform.basis.get_euler_normalized(data.rotation_order);
		_clear_dirty(ROTATION_SCALE_STALE);
	}
	data.scale = p_scale;
	_replace_dirty(LOCAL_STALE);
	_transform_changed_tail();
}

Vector3 Node3D::get_scale() const {
	if (_test_dirty(ROTATION_SCALE_STALE)) {
		_refresh_rotation_and_scale();
	}
	return data.scale;
}

void Node3D::set_rotation_order(EulerOrder p_order) {
	if (data.rotation_order == p_order) {
		return;
	}
	ERR_FAIL_INDEX(int32_t(p_order), 6);

	const uint32_t mask = _read_dirty();
	if (mask & ROTATION_SCALE_STALE) {
		// The basis is authoritative: derive the angles in the old order first.
		_refresh_rotation_and_scale();
		data.rotation_order = p_order;
		notify_property_list_changed();
		return;
	}
	if (mask & LOCAL_STALE) {
		// The angles are authoritative: rewrite them so the orientation stays.
		data.rotation = Basis::from_euler(data.rotation, data.rotation_order).get_euler_normalized(p_order);
	} else {
		// Both valid: the numbers stay and are read in the new order.
		_set_dirty(LOCAL_STALE);
	}
	data.rotation_order = p_order;
	_propagate_transform_changed(this);
	if (_has_flag(FLAG_NOTIFY_LOCAL_TRANSFORM)) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
	notify_property_list_changed();
}

EulerOrder Node3D::get_rotation_order() const {
	return data.rotation_order;
}

void Node3D::set_rotation_edit_mode(RotationEditMode p_mode) {
	if (data.rotation_edit_mode == p_mode) {
		return;
	}
	// A mode from a file or a script outside the enumeration is refused.
	ERR_FAIL_INDEX(int32_t(p_mode), 3);

	bool changed = false;
	if (data.rotation_edit_mode == ROTATION_EDIT_MODE_BASIS && !_test_dirty(LOCAL_STALE)) {
		// Leaving the basis editor keeps scale and drops shear.
		data.local_transform.basis.orthogonalize();
		changed = true;
	}
	data.rotation_edit_mode = p_mode;
	if (p_mode == ROTATION_EDIT_MODE_EULER && _test_dirty(ROTATION_SCALE_STALE)) {
		_refresh_rotation_and_scale();
	}
	if (changed) {
		_propagate_transform_changed(this);
		if (_has_flag(FLAG_NOTIFY_LOCAL_TRANSFORM)) {
			notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
		}
	}
	notify_property_list_changed();
}

Node3D::RotationEditMode Node3D::get_rotation_edit_mode() const {
	return data.rotation_edit_mode;
}

/* Global views. */

Transform3D Node3D::get_global_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform3D());

	const uint32_t mask = _read_dirty();
	if (!(mask & GLOBAL_STALE)) {
		return data.global_transform;
	}

	// The stale part of the chain is refreshed from its top down, without
	// recursion: the chain is as deep as the scene is.
	const Node3D *inline_chain[32];
	LocalVector<const Node3D *> heap_chain;
	uint32_t count = 0;
	auto push = [&](const Node3D *p_node) {
		if (count < 32) {
			inline_chain[count] = p_node;
		} else {
			if (count == 32) {
				heap_chain.resize(32);
				for (uint32_t i = 0; i < 32; i++) {
					heap_chain[i] = inline_chain[i];
				}
			}
			heap_chain.push_back(p_node);
		}
		count++;
	};
	auto at = [&](uint32_t p_index) -> const Node3D * {
		return count <= 32 ? inline_chain[p_index] : heap_chain[p_index];
	};

	const Node3D *n = this;
	push(n);
	while (n->data.parent && !n->_has_flag(FLAG_TOP_LEVEL) && n->data.parent->_test_dirty(GLOBAL_STALE)) {
		n = n->data.parent;
		push(n);
	}

	for (uint32_t i = count; i-- > 0;) {
		const Node3D *node = at(i);
		const uint32_t m = (node == this) ? mask : node->_read_dirty();
		if (!(m & GLOBAL_STALE)) {
			continue;
		}
		if (m & LOCAL_STALE) {
			node->_rebuild_local_basis();
		}
		Transform3D g;
		if (node->data.parent && !node->_has_flag(FLAG_TOP_LEVEL)) {
			// The parent is either above the chain (fresh) or refreshed just before.
			g = node->data.parent->data.global_transform * node->data.local_transform;
		} else {
			g = node->data.local_transform;
		}
		if (node->_has_flag(FLAG_DISABLE_SCALE)) {
			g.basis.orthonormalize();
		}
		const_cast<Node3D *>(node)->data.global_transform = g;
		node->_clear_dirty(GLOBAL_STALE);
	}
	return data.global_transform;
}

void Node3D::set_global_transform(const Transform3D &p_transform) {
	set_transform(_convert_against_parent(p_transform));
}

Vector3 Node3D::get_global_position() const {
	return get_global_transform().origin;
}

void Node3D::set_global_position(const Vector3 &p_position) {
	Transform3D g = get_global_transform();
	g.origin = p_position;
	set_global_transform(g);
}

Basis Node3D::get_global_basis() const {
	return get_global_transform().basis;
}

void Node3D::set_global_basis(const Basis &p_basis) {
	Transform3D g = get_global_transform();
	g.basis = p_basis;
	set_global_transform(g);
}

Vector3 Node3D::get_global_rotation() const {
	return get_global_transform().basis.get_euler_normalized(EULER_ORDER_YXZ);
}

void Node3D::set_global_rotation(const Vector3 &p_euler_rad) {
	Transform3D g = get_global_transform();
	g.basis = Basis::from_euler(p_euler_rad, EULER_ORDER_YXZ) * Basis::from_scale(g.basis.get_scale());
	set_global_transform(g);
}

Vector3 Node3D::get_global_rotation_degrees() const {
	return get_global_rotation() * RAD_TO_DEG_FACTOR;
}

void Node3D::set_global_rotation_degrees(const Vector3 &p_euler_degrees) {
	set_global_rotation(p_euler_degrees * DEG_TO_RAD_FACTOR);
}

Vector3 Node3D::to_local(const Vector3 &p_global) const {
	return get_global_transform().affine_inverse().xform(p_global);
}

Vector3 Node3D::to_global(const Vector3 &p_local) const {
	return get_global_transform().xform(p_local);
}

void Node3D::set_as_top_level(bool p_enabled) {
	if (_has_flag(FLAG_TOP_LEVEL) == p_enabled) {
		return;
	}
	if (is_inside_tree()) {
		// Computed under the old flag, so the node does not move.
		if (p_enabled) {
			set_transform(get_global_transform());
		} else if (data.parent) {
			set_transform(data.parent->get_global_transform().affine_inverse() * get_global_transform());
		}
	}
	_set_flag(FLAG_TOP_LEVEL, p_enabled);
	reset_physics_interpolation();
}

bool Node3D::is_set_as_top_level() const {
	return _has_flag(FLAG_TOP_LEVEL);
}

void Node3D::set_disable_scale(bool p_enabled) {
	_set_flag(FLAG_DISABLE_SCALE, p_enabled);
}

bool Node3D::is_scale_disabled() const {
	return _has_flag(FLAG_DISABLE_SCALE);
}

Node3D *Node3D::get_parent_node_3d() const {
	if (_has_flag(FLAG_TOP_LEVEL)) {
		return nullptr;
	}
	return Object::cast_to<Node3D>(get_parent());
}

/* Transform operations. */

void Node3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	Transform3D t = get_transform();
	t.basis.rotate(p_axis, p_angle);
	set_transform(t);
}

void Node3D::rotate_object_local(const Vector3 &p_axis, real_t p_angle) {
	Transform3D t = get_transform();
	t.basis.rotate_local(p_axis, p_angle);
	set_transform(t);
}

void Node3D::rotate_x(real_t p_angle) {
	rotate(Vector3(1, 0, 0), p_angle);
}

void Node3D::rotate_y(real_t p_angle) {
	rotate(Vector3(0, 1, 0), p_angle);
}

void Node3D::rotate_z(real_t p_angle) {
	rotate(Vector3(0, 0, 1), p_angle);
}

void Node3D::translate(const Vector3 &p_offset) {
	Transform3D t = get_transform();
	t.origin += t.basis.xform(p_offset);
	set_transform(t);
}

void Node3D::translate_object_local(const Vector3 &p_offset) {
	Transform3D t = get_transform();
	Transform3D s;
	s.origin = p_offset;
	set_transform(t * s);
}

void Node3D::scale_object_local(const Vector3 &p_scale) {
	Transform3D t = get_transform();
	t.basis.scale_local(p_scale);
	set_transform(t);
}

void Node3D::global_rotate(const Vector3 &p_axis, real_t p_angle) {
	Transform3D g = get_global_transform();
	g.basis.rotate(p_axis, p_angle);
	set_global_transform(g);
}

void Node3D::global_scale(const Vector3 &p_scale) {
	Transform3D g = get_global_transform();
	g.basis.scale(p_scale);
	set_global_transform(g);
}

void Node3D::global_translate(const Vector3 &p_offset) {
	Transform3D g = get_global_transform();
	g.origin += p_offset;
	set_global_transform(g);
}

void Node3D::orthonormalize() {
	Transform3D t = get_transform();
	t.orthonormalize();
	set_transform(t);
}

void Node3D::set_identity() {
	set_transform(Transform3D());
}

void Node3D::look_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Node not inside tree. Use look_at_from_position() instead.");
	look_at_from_position(get_global_transform().origin, p_target, p_up, p_use_model_front);
}

void Node3D::look_at_from_position(const Vector3 &p_pos, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_MSG(p_pos.is_equal_approx(p_target), "Node origin and target are in the same position, look_at() failed.");
	ERR_FAIL_COND_MSG(p_up.is_zero_approx(), "The up vector can't be zero, look_at() failed.");

	const Basis b = Basis::looking_at(p_target - p_pos, p_up, p_use_model_front);
	const Vector3 original_scale = get_scale();
	set_global_transform(Transform3D(b, p_pos));
	set_scale(original_scale);
}

/* Transform notifications. */

void Node3D::_push_transform_change_link() {
	SceneTree *tree = _tree_of(this);
	if (tree) {
		tree->transform_notify_link(&data.transform_change_link);
	}
}

void Node3D::_propagate_transform_changed(Node3D *p_origin) {
	if (!is_inside_tree()) {
		return;
	}

	// Post-order over the 3D subtree (descendants before the node), without
	// recursion; top-level children and their subtrees are not reached.
	struct Frame {
		Node3D *node;
		uint32_t next;
	};
	thread_local LocalVector<Frame> stack;
	const uint32_t base = stack.size();
	stack.push_back({ this, 0 });
	while (stack.size() > base) {
		const uint32_t top = stack.size() - 1;
		Node3D *node = stack[top].node;
		if (stack[top].next < node->data.children.size()) {
			Node3D *child = node->data.children[stack[top].next++];
			if (!child->_has_flag(FLAG_TOP_LEVEL)) {
				stack.push_back({ child, 0 });
			}
			continue;
		}
		stack.resize(top);

		if (node->_has_flag(FLAG_NOTIFY_TRANSFORM) && !node->_has_flag(FLAG_IGNORE_TRANSFORM_NOTIFICATION) && !node->data.transform_change_link.in_list()) {
			if (node->_is_accessible_from_caller_thread()) {
				node->_push_transform_change_link();
			} else {
				callable_mp(node, &Node3D::_propagate_transform_changed_deferred).call_deferred();
			}
		}
		node->_set_dirty(GLOBAL_STALE | INTERPOLATED_STALE);
	}
}

void Node3D::_propagate_transform_changed_deferred() {
	if (is_inside_tree() && !data.transform_change_link.in_list()) {
		_push_transform_change_link();
	}
}

void Node3D::set_notify_transform(bool p_enabled) {
	_set_flag(FLAG_NOTIFY_TRANSFORM, p_enabled);
}

bool Node3D::is_transform_notification_enabled() const {
	return _has_flag(FLAG_NOTIFY_TRANSFORM);
}

void Node3D::set_notify_local_transform(bool p_enabled) {
	_set_flag(FLAG_NOTIFY_LOCAL_TRANSFORM, p_enabled);
}

bool Node3D::is_local_transform_notification_enabled() const {
	return _has_flag(FLAG_NOTIFY_LOCAL_TRANSFORM);
}

void Node3D::set_ignore_transform_notification(bool p_ignore) {
	_set_flag(FLAG_IGNORE_TRANSFORM_NOTIFICATION, p_ignore);
}

void Node3D::force_update_transform() {
	ERR_FAIL_COND(!is_inside_tree());
	if (!data.transform_change_link.in_list()) {
		return;
	}
	get_tree()->transform_notify_unlink(&data.transform_change_link);
	notification(NOTIFICATION_TRANSFORM_CHANGED);
}

/* Visibility. */

void Node3D::_propagate_visibility_changed() {
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	static const StringName visibility_changed_name("visibility_changed", true);
	emit_signal(visibility_changed_name);
	// Handlers may change the children: the length is read at every step.
	for (uint32_t i = 0; i < data.children.size(); i++) {
		Node3D *child = data.children[i];
		if (child->_has_flag(FLAG_VISIBLE)) {
			child->_propagate_visibility_changed();
		}
	}
}

void Node3D::set_visible(bool p_visible) {
	if (_has_flag(FLAG_VISIBLE) == p_visible) {
		return;
	}
	_set_flag(FLAG_VISIBLE, p_visible);
	if (is_inside_tree()) {
		_propagate_visibility_changed();
	}
}

bool Node3D::is_visible() const {
	return _has_flag(FLAG_VISIBLE);
}

void Node3D::show() {
	set_visible(true);
}

void Node3D::hide() {
	set_visible(false);
}

bool Node3D::is_visible_in_tree() const {
	for (const Node3D *n = this; n; n = n->data.parent) {
		if (!n->_has_flag(FLAG_VISIBLE)) {
			return false;
		}
	}
	return true;
}

void Node3D::set_visibility_parent(const NodePath &p_path) {
	data.visibility_parent = p_path;
	if (is_inside_tree()) {
		_update_visibility_parent(true);
	}
}

NodePath Node3D::get_visibility_parent() const {
	return data.visibility_parent;
}

void Node3D::_update_visibility_parent(bool p_update_root) {
	RID new_instance;
	if (!data.visibility_parent.is_empty()) {
		if (!p_update_root) {
			return;
		}
		Node *parent = get_node_or_null(data.visibility_parent);
		ERR_FAIL_NULL_MSG(parent, "Can't find visibility parent node at path: " + String(data.visibility_parent));
		ERR_FAIL_COND_MSG(parent == this, "The visibility parent can't be the same node.");
		Node3D *gi = (parent->get_known_bases() & KNOWN_BASE_GEOMETRY_INSTANCE_3D) ? static_cast<Node3D *>(parent) : nullptr;
		ERR_FAIL_NULL_MSG(gi, "The visibility parent node must be a GeometryInstance3D, at path: " + String(data.visibility_parent));
		new_instance = gi->_get_visibility_instance();
	} else if (data.parent) {
		new_instance = data.parent->data.visibility_parent_instance;
	}

	if (new_instance == data.visibility_parent_instance) {
		return;
	}
	data.visibility_parent_instance = new_instance;

	if (get_known_bases() & KNOWN_BASE_VISUAL_INSTANCE_3D) {
		RenderingServer *rs = RenderingServer::get_singleton();
		if (rs) {
			rs->instance_set_visibility_parent(_get_visibility_instance(), new_instance);
		}
	}

	for (uint32_t i = 0; i < data.children.size(); i++) {
		data.children[i]->_update_visibility_parent(false);
	}
}

/* World. */

Ref<World3D> Node3D::get_world_3d() const {
	ERR_FAIL_COND_V(!is_inside_world(), Ref<World3D>());
	ERR_FAIL_NULL_V(data.viewport, Ref<World3D>());
	return data.viewport->find_world_3d();
}

bool Node3D::is_inside_world() const {
	return _has_flag(FLAG_INSIDE_WORLD);
}

/* Tree life. */

void Node3D::_enter_tree() {
	// Without a tree link both the link and the getter are reported.
	ERR_FAIL_NULL(get_tree());
	SceneTree *tree = _tree_of(this);

	Node *node_parent = get_parent();
	if (node_parent) {
		data.parent = Object::cast_to<Node3D>(node_parent);
	}

	if (data.parent) {
		data.index_in_parent = data.parent->data.children.size();
		data.parent->data.children.push_back(this);
	} else if (data.index_in_parent != INDEX_NONE) {
		data.index_in_parent = INDEX_NONE;
		ERR_PRINT("Node3D ENTER_TREE detected without EXIT_TREE, recovering.");
	}

	if (_has_flag(FLAG_TOP_LEVEL) && data.parent) {
		// The stored transform is taken as the global one.
		data.local_transform = get_transform();
		_replace_dirty(ROTATION_SCALE_STALE);
	}

	_set_dirty(GLOBAL_STALE | INTERPOLATED_STALE);

	if (_has_flag(FLAG_NOTIFY_TRANSFORM) && !_has_flag(FLAG_IGNORE_TRANSFORM_NOTIFICATION) && !data.transform_change_link.in_list()) {
		_push_transform_change_link();
	}

	notification(NOTIFICATION_ENTER_WORLD);

	_update_visibility_parent(true);

	if (tree->is_physics_interpolation_enabled()) {
		fti_pump_xform();
		data.global_transform_interpolated = get_global_transform();
		fti_update_servers_xform();
		SceneTreeFTI *fti = tree->get_scene_tree_fti();
		if (fti && is_physics_interpolated()) {
			fti->node_3d_request_reset(this);
		}
	}
}

void Node3D::_exit_tree() {
	SceneTree *tree = _tree_of(this);
	if (tree && tree->get_scene_tree_fti()) {
		tree->get_scene_tree_fti()->node_3d_notify_delete(this);
	}

	notification(NOTIFICATION_EXIT_WORLD, true);

	if (data.transform_change_link.in_list() && tree) {
		tree->transform_notify_unlink(&data.transform_change_link);
	}

	if (data.parent) {
		if (data.index_in_parent == INDEX_NONE) {
			ERR_PRINT("Node3D index_in_parent unset at EXIT_TREE.");
		} else {
			// An out-of-range slot is reported by the removal itself.
			LocalVector<Node3D *> &siblings = data.parent->data.children;
			siblings.remove_at_unordered(data.index_in_parent);
			if (data.index_in_parent < siblings.size()) {
				siblings[data.index_in_parent]->data.index_in_parent = data.index_in_parent;
			}
		}
	}
	data.index_in_parent = INDEX_NONE;
	data.parent = nullptr;

	_update_visibility_parent(true);
}

void Node3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_enter_tree();
		} break;

		case NOTIFICATION_EXIT_TREE: {
			_exit_tree();
		} break;

		case NOTIFICATION_ENTER_WORLD: {
			_set_flag(FLAG_INSIDE_WORLD, true);
			data.viewport = nullptr;
			for (Node *n = get_parent(); n; n = n->get_parent()) {
				data.viewport = Object::cast_to<Viewport>(n);
				if (data.viewport) {
					break;
				}
			}
			ERR_FAIL_NULL(data.viewport);
			if (get_script_instance()) {
				static const StringName enter_world_name("_enter_world", true);
				Callable::CallError ce;
				get_script_instance()->callp(enter_world_name, nullptr, 0, ce);
			}
		} break;

		case NOTIFICATION_EXIT_WORLD: {
			if (get_script_instance()) {
				static const StringName exit_world_name("_exit_world", true);
				Callable::CallError ce;
				get_script_instance()->callp(exit_world_name, nullptr, 0, ce);
			}
			data.viewport = nullptr;
			_set_flag(FLAG_INSIDE_WORLD, false);
		} break;

		case NOTIFICATION_PAUSED: {
			if (is_inside_tree() && SceneTree::is_physics_interpolation_enabled() && is_physics_interpolated()) {
				data.previous_local_transform = get_transform();
			}
		} break;

		case NOTIFICATION_RESET_PHYSICS_INTERPOLATION: {
			fti_pump_xform();
			fti_pump_property();
			const bool identity = data.local_transform == Transform3D();
			data.interp_flags = identity ? uint8_t(data.interp_flags | INTERP_IDENTITY_LOCAL) : uint8_t(data.interp_flags & ~INTERP_IDENTITY_LOCAL);
		} break;

		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			RID ae = get_accessibility_element();
			ERR_FAIL_COND(ae.is_null());
			DisplayServer *ds = DisplayServer::get_singleton();
			if (ds) {
				ds->accessibility_update_set_role(ae, DisplayServer::ROLE_CONTAINER);
			}
		} break;

		default:
			break;
	}
}

/* Interpolation. */

void Node3D::fti_notify_node_changed(bool p_transform_changed) {
	SceneTree *tree = _tree_of(this);
	if (tree && tree->is_physics_interpolation_enabled()) {
		SceneTreeFTI *fti = tree->get_scene_tree_fti();
		if (fti) {
			fti->node_3d_notify_changed(*this, p_transform_changed);
		}
	}
}

void Node3D::fti_pump_xform() {
	if (_test_dirty(LOCAL_STALE)) {
		_rebuild_local_basis();
	}
	data.previous_local_transform = data.local_transform;
}

Transform3D Node3D::get_global_transform_interpolated() {
	SceneTree *tree = _tree_of(this);
	const Engine *engine = Engine::get_singleton();
	if (!tree || !tree->is_physics_interpolation_enabled() || (engine && engine->in_physics_frame.is_set())) {
		return get_global_transform();
	}

	const bool valid = data.interp_flags & INTERP_TRANSFORM_VALID;
	if ((get_known_bases() & KNOWN_BASE_VISUAL_INSTANCE_3D) && _has_flag(FLAG_CACHED_VISIBLE_IN_TREE) && valid) {
		return data.global_transform_interpolated;
	}

	// The interpolation covers fully visible branches only; below a hidden
	// node the chain is rebuilt from the lowest node of the topmost visible
	// run that has a hidden node below it.
	bool all_visible = _has_flag(FLAG_VISIBLE);
	Node3D *anchor = nullptr;
	const Node3D *below = this;
	for (Node3D *n = data.parent; n; n = n->data.parent) {
		if (!n->_has_flag(FLAG_VISIBLE)) {
			all_visible = false;
		} else if (!below->_has_flag(FLAG_VISIBLE)) {
			anchor = n;
		}
		below = n;
	}

	if (all_visible) {
		return valid ? data.global_transform_interpolated : get_global_transform();
	}
	if (!anchor) {
		return get_global_transform();
	}

	const int depth = get_depth();
	if (depth < 1) {
		static bool reported = false;
		if (!reported) {
			reported = true;
			ERR_PRINT("depth is < 1.");
		}
		return get_global_transform();
	}

	// The nodes from this one up to the anchor, the anchor excluded.
	Node3D *inline_chain[32];
	LocalVector<Node3D *> heap_chain;
	Node3D **chain = inline_chain;
	if (depth > 32) {
		heap_chain.resize(depth);
		chain = heap_chain.ptr();
	}
	int count = 0;
	for (Node3D *n = this; n && n != anchor && count < depth; n = n->data.parent) {
		chain[count++] = n;
	}

	const real_t fraction = engine ? real_t(engine->physics_interpolation_fraction.get()) : real_t(0);
	Transform3D r = (anchor->data.interp_flags & INTERP_TRANSFORM_VALID) ? anchor->data.global_transform_interpolated : anchor->get_global_transform();
	for (int i = count - 1; i >= 0; i--) {
		Node3D *n = chain[i];
		Transform3D l = n->get_transform();
		if (n->is_physics_interpolated()) {
			TransformInterpolator::interpolate_transform_3d(n->data.previous_local_transform, l, l, fraction);
		}
		r = r * l;
	}
	return r;
}

void Node3D::reparent(Node *p_parent, bool p_keep_global_transform) {
	if (p_keep_global_transform) {
		const Transform3D g = get_global_transform();
		Node::reparent(p_parent, p_keep_global_transform);
		set_global_transform(g);
	} else {
		Node::reparent(p_parent, p_keep_global_transform);
	}
}

TypedArray<Node3DGizmo> Node3D::get_gizmos() const {
	return TypedArray<Node3DGizmo>();
}

/* Properties. */

void Node3D::_validate_property(PropertyInfo &p_property) const {
	const RotationEditMode mode = data.rotation_edit_mode;
	if (p_property.name == "basis" && mode != ROTATION_EDIT_MODE_BASIS) {
		p_property.usage = 0;
	}
	if (p_property.name == "scale" && mode == ROTATION_EDIT_MODE_BASIS) {
		p_property.usage = 0;
	}
	if (p_property.name == "quaternion" && mode != ROTATION_EDIT_MODE_QUATERNION) {
		p_property.usage = 0;
	}
	if (p_property.name == "rotation" && mode != ROTATION_EDIT_MODE_EULER) {
		p_property.usage = 0;
	}
	if (p_property.name == "rotation_order" && mode != ROTATION_EDIT_MODE_EULER) {
		p_property.usage = 0;
	}
}

bool Node3D::_property_can_revert(const StringName &p_name) const {
	return p_name == "basis" || p_name == "scale" || p_name == "quaternion" || p_name == "rotation" || p_name == "position";
}

bool Node3D::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	bool valid = false;
	const Variant d = ClassDB::get_property_default_value(get_class_name(), "transform", &valid);
	const bool has_transform = valid && d.get_type() == Variant::TRANSFORM3D;

	if (p_name == "basis") {
		r_property = has_transform ? Variant(Transform3D(d).basis) : Variant(Basis());
		return true;
	}
	if (p_name == "scale") {
		r_property = has_transform ? Variant(Transform3D(d).basis.get_scale()) : Variant(Vector3(1, 1, 1));
		return true;
	}
	if (p_name == "quaternion") {
		r_property = has_transform ? Variant(Transform3D(d).basis.get_rotation_quaternion()) : Variant(Quaternion());
		return true;
	}
	if (p_name == "rotation") {
		r_property = has_transform ? Variant(Transform3D(d).basis.get_euler_normalized(data.rotation_order)) : Variant(Vector3());
		return true;
	}
	if (p_name == "position") {
		r_property = valid ? Variant(Transform3D(d).origin) : Variant(Vector3());
		return true;
	}
	return false;
}

void Node3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_transform", "local"), &Node3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &Node3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Node3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Node3D::get_position);
	ClassDB::bind_method(D_METHOD("set_rotation", "euler_radians"), &Node3D::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &Node3D::get_rotation);
	ClassDB::bind_method(D_METHOD("set_rotation_degrees", "euler_degrees"), &Node3D::set_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_rotation_degrees"), &Node3D::get_rotation_degrees);
	ClassDB::bind_method(D_METHOD("set_rotation_order", "order"), &Node3D::set_rotation_order);
	ClassDB::bind_method(D_METHOD("get_rotation_order"), &Node3D::get_rotation_order);
	ClassDB::bind_method(D_METHOD("set_rotation_edit_mode", "edit_mode"), &Node3D::set_rotation_edit_mode);
	ClassDB::bind_method(D_METHOD("get_rotation_edit_mode"), &Node3D::get_rotation_edit_mode);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &Node3D::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &Node3D::get_scale);
	ClassDB::bind_method(D_METHOD("set_quaternion", "quaternion"), &Node3D::set_quaternion);
	ClassDB::bind_method(D_METHOD("get_quaternion"), &Node3D::get_quaternion);
	ClassDB::bind_method(D_METHOD("set_basis", "basis"), &Node3D::set_basis);
	ClassDB::bind_method(D_METHOD("get_basis"), &Node3D::get_basis);
	ClassDB::bind_method(D_METHOD("set_global_transform", "global"), &Node3D::set_global_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform"), &Node3D::get_global_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform_interpolated"), &Node3D::get_global_transform_interpolated);
	ClassDB::bind_method(D_METHOD("set_global_position", "position"), &Node3D::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &Node3D::get_global_position);
	ClassDB::bind_method(D_METHOD("set_global_basis", "basis"), &Node3D::set_global_basis);
	ClassDB::bind_method(D_METHOD("get_global_basis"), &Node3D::get_global_basis);
	ClassDB::bind_method(D_METHOD("set_global_rotation", "euler_radians"), &Node3D::set_global_rotation);
	ClassDB::bind_method(D_METHOD("get_global_rotation"), &Node3D::get_global_rotation);
	ClassDB::bind_method(D_METHOD("set_global_rotation_degrees", "euler_degrees"), &Node3D::set_global_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_global_rotation_degrees"), &Node3D::get_global_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_parent_node_3d"), &Node3D::get_parent_node_3d);
	ClassDB::bind_method(D_METHOD("set_ignore_transform_notification", "enabled"), &Node3D::set_ignore_transform_notification);
	ClassDB::bind_method(D_METHOD("set_as_top_level", "enable"), &Node3D::set_as_top_level);
	ClassDB::bind_method(D_METHOD("is_set_as_top_level"), &Node3D::is_set_as_top_level);
	ClassDB::bind_method(D_METHOD("set_disable_scale", "disable"), &Node3D::set_disable_scale);
	ClassDB::bind_method(D_METHOD("is_scale_disabled"), &Node3D::is_scale_disabled);
	ClassDB::bind_method(D_METHOD("get_world_3d"), &Node3D::get_world_3d);
	ClassDB::bind_method(D_METHOD("force_update_transform"), &Node3D::force_update_transform);
	ClassDB::bind_method(D_METHOD("set_visibility_parent", "path"), &Node3D::set_visibility_parent);
	ClassDB::bind_method(D_METHOD("get_visibility_parent"), &Node3D::get_visibility_parent);
	ClassDB::bind_method(D_METHOD("update_gizmos"), &Node3D::update_gizmos);
	ClassDB::bind_method(D_METHOD("add_gizmo", "gizmo"), &Node3D::add_gizmo);
	ClassDB::bind_method(D_METHOD("get_gizmos"), &Node3D::get_gizmos);
	ClassDB::bind_method(D_METHOD("clear_gizmos"), &Node3D::clear_gizmos);
	ClassDB::bind_method(D_METHOD("set_subgizmo_selection", "gizmo", "id", "transform"), &Node3D::set_subgizmo_selection);
	ClassDB::bind_method(D_METHOD("clear_subgizmo_selection"), &Node3D::clear_subgizmo_selection);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Node3D::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Node3D::is_visible);
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &Node3D::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &Node3D::show);
	ClassDB::bind_method(D_METHOD("hide"), &Node3D::hide);
	ClassDB::bind_method(D_METHOD("set_notify_local_transform", "enable"), &Node3D::set_notify_local_transform);
	ClassDB::bind_method(D_METHOD("is_local_transform_notification_enabled"), &Node3D::is_local_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("set_notify_transform", "enable"), &Node3D::set_notify_transform);
	ClassDB::bind_method(D_METHOD("is_transform_notification_enabled"), &Node3D::is_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("rotate", "axis", "angle"), &Node3D::rotate);
	ClassDB::bind_method(D_METHOD("global_rotate", "axis", "angle"), &Node3D::global_rotate);
	ClassDB::bind_method(D_METHOD("global_scale", "scale"), &Node3D::global_scale);
	ClassDB::bind_method(D_METHOD("global_translate", "offset"), &Node3D::global_translate);
	ClassDB::bind_method(D_METHOD("rotate_object_local", "axis", "angle"), &Node3D::rotate_object_local);
	ClassDB::bind_method(D_METHOD("scale_object_local", "scale"), &Node3D::scale_object_local);
	ClassDB::bind_method(D_METHOD("translate_object_local", "offset"), &Node3D::translate_object_local);
	ClassDB::bind_method(D_METHOD("rotate_x", "angle"), &Node3D::rotate_x);
	ClassDB::bind_method(D_METHOD("rotate_y", "angle"), &Node3D::rotate_y);
	ClassDB::bind_method(D_METHOD("rotate_z", "angle"), &Node3D::rotate_z);
	ClassDB::bind_method(D_METHOD("translate", "offset"), &Node3D::translate);
	ClassDB::bind_method(D_METHOD("orthonormalize"), &Node3D::orthonormalize);
	ClassDB::bind_method(D_METHOD("set_identity"), &Node3D::set_identity);
	ClassDB::bind_method(D_METHOD("look_at", "target", "up", "use_model_front"), &Node3D::look_at, DEFVAL(Vector3(0, 1, 0)), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("look_at_from_position", "position", "target", "up", "use_model_front"), &Node3D::look_at_from_position, DEFVAL(Vector3(0, 1, 0)), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("to_local", "global_point"), &Node3D::to_local);
	ClassDB::bind_method(D_METHOD("to_global", "local_point"), &Node3D::to_global);

	BIND_CONSTANT(NOTIFICATION_TRANSFORM_CHANGED);
	BIND_CONSTANT(NOTIFICATION_ENTER_WORLD);
	BIND_CONSTANT(NOTIFICATION_EXIT_WORLD);
	BIND_CONSTANT(NOTIFICATION_VISIBILITY_CHANGED);
	BIND_CONSTANT(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);

	BIND_ENUM_CONSTANT(ROTATION_EDIT_MODE_EULER);
	BIND_ENUM_CONSTANT(ROTATION_EDIT_MODE_QUATERNION);
	BIND_ENUM_CONSTANT(ROTATION_EDIT_MODE_BASIS);

	ADD_GROUP("Transform", "");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "transform", PROPERTY_HINT_NONE, "suffix:m", PROPERTY_USAGE_NO_EDITOR), "set_transform", "get_transform");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "global_transform", PROPERTY_HINT_NONE, "suffix:m", PROPERTY_USAGE_NONE), "set_global_transform", "get_global_transform");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "position", PROPERTY_HINT_RANGE, "-99999,99999,or_greater,or_less,hide_control,suffix:m", PROPERTY_USAGE_EDITOR), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation", PROPERTY_HINT_RANGE, "-360,360,0.1,or_less,or_greater,radians_as_degrees", PROPERTY_USAGE_EDITOR), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::QUATERNION, "quaternion", PROPERTY_HINT_HIDE_QUATERNION_EDIT, "", PROPERTY_USAGE_EDITOR), "set_quaternion", "get_quaternion");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "basis", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_basis", "get_basis");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "scale", PROPERTY_HINT_LINK, "", PROPERTY_USAGE_EDITOR), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rotation_edit_mode", PROPERTY_HINT_ENUM, "Euler,Quaternion,Basis"), "set_rotation_edit_mode", "get_rotation_edit_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rotation_order", PROPERTY_HINT_ENUM, "XYZ,XZY,YXZ,YZX,ZXY,ZYX"), "set_rotation_order", "get_rotation_order");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "top_level"), "set_as_top_level", "is_set_as_top_level");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_global_position", "get_global_position");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "global_basis", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_global_basis", "get_global_basis");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_rotation", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_global_rotation", "get_global_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_global_rotation_degrees", "get_global_rotation_degrees");

	ADD_GROUP("Visibility", "");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "visibility_parent", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "GeometryInstance3D"), "set_visibility_parent", "get_visibility_parent");

	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

Node3D::Node3D() :
		data(this) {
	_add_known_base(KNOWN_BASE_NODE_3D);
}

Node3D::~Node3D() {
	SceneTree *tree = _tree_of(this);
	if (tree && tree->get_scene_tree_fti()) {
		tree->get_scene_tree_fti()->node_3d_notify_delete(this);
	}
	// A node freed while still in the tree leaves it only in Node's
	// destructor, when this class's exit handling no longer runs: the 3D
	// links are cut here, so that neither the 3D parent nor the 3D children
	// keep a pointer to this node.
	if (data.parent) {
		LocalVector<Node3D *> &siblings = data.parent->data.children;
		if (data.index_in_parent < siblings.size() && siblings[data.index_in_parent] == this) {
			siblings.remove_at_unordered(data.index_in_parent);
			if (data.index_in_parent < siblings.size()) {
				siblings[data.index_in_parent]->data.index_in_parent = data.index_in_parent;
			}
		}
		data.parent = nullptr;
		data.index_in_parent = INDEX_NONE;
	}
	for (Node3D *child : data.children) {
		child->data.parent = nullptr;
		child->data.index_in_parent = INDEX_NONE;
	}
	data.visibility_parent = NodePath();
	data.children.reset();
	// Left in a list only if the tree's exit was skipped: unlinked under the
	// tree's lock when the tree is known, else by the link itself.
	if (data.transform_change_link.in_list() && tree) {
		tree->transform_notify_unlink(&data.transform_change_link);
	}
}
