#pragma once

// The base of every node with a place in 3D space. It keeps a local transform
// beside a separately stored Euler rotation and scale, with a small stale mask
// that says which view was written last: the other view is rebuilt only when
// it is read, so angles keep the numbers they were given. The global transform
// is a cache recomputed from the chain of 3D parents when stale.
//
// In the tree the node keeps an array of its 3D children (for propagation
// without type tests), lists itself in the scene tree's transform-change list
// when it asked for NOTIFICATION_TRANSFORM_CHANGED, follows visibility along
// the 3D hierarchy, finds its world through the nearest viewport and offers
// the hooks through which the scene tree's interpolation (SceneTreeFTI) keeps
// an interpolated global transform per frame.

#include "core/math/transform_3d.h"
#include "core/object/ref_counted.h"
#include "core/templates/self_list.h"
#include "scene/main/node.h"

#include <atomic>

class World3D;

// Editor gizmos of a 3D node. This program has no editor: only the type exists.
class Node3DGizmo : public RefCounted {
	OVCLASS(Node3DGizmo, RefCounted);

public:
	Node3DGizmo() {}
};

class Node3D : public Node {
	OVCLASS(Node3D, Node);

public:
	enum RotationEditMode : int32_t {
		ROTATION_EDIT_MODE_EULER,
		ROTATION_EDIT_MODE_QUATERNION,
		ROTATION_EDIT_MODE_BASIS,
	};

	enum {
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		NOTIFICATION_ENTER_WORLD = 41,
		NOTIFICATION_EXIT_WORLD = 42,
		NOTIFICATION_VISIBILITY_CHANGED = 43,
		NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 44,
	};

	// Bits of the stale mask. ROTATION_SCALE_STALE and LOCAL_STALE are never set together.
	enum DirtyFlags : uint32_t {
		DIRTY_NONE = 0,
		ROTATION_SCALE_STALE = 1, // Rotation and scale are re-derived from the local basis.
		LOCAL_STALE = 2, // The local basis is rebuilt from rotation, scale and order.
		GLOBAL_STALE = 4, // The global transform is recomputed.
		INTERPOLATED_STALE = 8, // Set with GLOBAL_STALE; read and cleared by the interpolation.
	};

	static constexpr uint32_t INDEX_NONE = 0xFFFFFFFF;

private:
	// The node's own flags (the low byte of the flag word).
	enum : uint8_t {
		FLAG_TOP_LEVEL = 1 << 0,
		FLAG_INSIDE_WORLD = 1 << 1,
		FLAG_CACHED_VISIBLE_IN_TREE = 1 << 2,
		FLAG_IGNORE_TRANSFORM_NOTIFICATION = 1 << 3,
		FLAG_NOTIFY_LOCAL_TRANSFORM = 1 << 4,
		FLAG_NOTIFY_TRANSFORM = 1 << 5,
		FLAG_VISIBLE = 1 << 6,
		FLAG_DISABLE_SCALE = 1 << 7,
		FLAGS_DEFAULT = FLAG_CACHED_VISIBLE_IN_TREE | FLAG_VISIBLE,
	};

public:
	// The interpolation traversal's flags (the high byte of the flag word).
	// Only SceneTreeFTI writes them, under its mutex; they are kept in a byte
	// of their own so that those writes never share a memory location with
	// the node's own flags, which the node's owner thread writes.
	enum InterpolationFlags : uint8_t {
		INTERP_ON_TICK_LIST = 1 << 0,
		INTERP_ON_TICK_PROPERTY_LIST = 1 << 1,
		INTERP_ON_FRAME_LIST = 1 << 2,
		INTERP_ON_FRAME_PROPERTY_LIST = 1 << 3,
		INTERP_TRANSFORM_VALID = 1 << 4, // The interpolated global transform is valid this frame.
		INTERP_ON_UPDATE_LIST = 1 << 5,
		INTERP_IDENTITY_LOCAL = 1 << 6, // The local transform is exactly the identity.
		INTERP_PROCESSED = 1 << 7,
	};

private:
	struct Data {
		// Membership in the scene tree's transform-change list.
		SelfList<Node> transform_change_link;

		Transform3D global_transform_interpolated;
		Transform3D global_transform;
		Transform3D local_transform; // Origin always valid; basis valid while LOCAL_STALE is clear.
		Transform3D previous_local_transform; // As of the previous physics tick.

		EulerOrder rotation_order = EULER_ORDER_YXZ;
		Vector3 rotation; // Valid while ROTATION_SCALE_STALE is clear.
		Vector3 scale = Vector3(1, 1, 1);
		RotationEditMode rotation_edit_mode = ROTATION_EDIT_MODE_EULER;

		// Atomic so that group threads and the main thread never race on it;
		// accesses outside thread-group processing use relaxed ordering.
		mutable std::atomic<uint32_t> dirty = DIRTY_NONE;

		Viewport *viewport = nullptr;

		uint8_t flags = FLAGS_DEFAULT;
		uint8_t interp_flags = 0;

		RID visibility_parent_instance;

		Node3D *parent = nullptr; // The parent when it is a Node3D, while in the tree.
		LocalVector<Node3D *> children; // The Node3D children in the tree, unordered.
		uint32_t index_in_parent = INDEX_NONE;

		NodePath visibility_parent;

		explicit Data(Node3D *p_self) :
				transform_change_link(p_self) {}
	} data;

	_FORCE_INLINE_ bool _has_flag(uint8_t p_flag) const { return data.flags & p_flag; }
	_FORCE_INLINE_ void _set_flag(uint8_t p_flag, bool p_enable) {
		data.flags = p_enable ? uint8_t(data.flags | p_flag) : uint8_t(data.flags & ~p_flag);
	}

	// The stale mask: atomic read-modify-write while the calling thread runs a
	// process thread group, plain (relaxed) otherwise.
	uint32_t _read_dirty() const;
	bool _test_dirty(uint32_t p_bits) const { return _read_dirty() & p_bits; }
	void _set_dirty(uint32_t p_bits) const;
	void _clear_dirty(uint32_t p_bits) const;
	void _replace_dirty(uint32_t p_value) const;

	void _rebuild_local_basis() const;
	void _refresh_rotation_and_scale() const;
	void _transform_changed_tail();
	Transform3D _convert_against_parent(const Transform3D &p_global) const;

	void _propagate_transform_changed(Node3D *p_origin);
	void _propagate_transform_changed_deferred();
	void _push_transform_change_link();
	void _propagate_visibility_changed();
	void _update_visibility_parent(bool p_update_root);

	void _enter_tree();
	void _exit_tree();

	friend class SceneTreeFTI;
	friend struct Node3DTestAccess;

protected:
	void _notification(int p_what);
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	// The rendering instance used as visibility parent: a visual instance
	// answers its own; a plain Node3D has none.
	virtual RID _get_visibility_instance() const { return RID(); }
	// Kept by visual instances equal to their visibility in the tree.
	void _set_cached_visible_in_tree(bool p_visible) { _set_flag(FLAG_CACHED_VISIBLE_IN_TREE, p_visible); }

public:
	/* Local transform views. */
	void set_transform(const Transform3D &p_transform);
	Transform3D get_transform() const;
	void set_basis(const Basis &p_basis);
	Basis get_basis() const;
	void set_quaternion(const Quaternion &p_quaternion);
	Quaternion get_quaternion() const;
	void set_position(const Vector3 &p_position);
	Vector3 get_position() const;
	void set_rotation(const Vector3 &p_euler_rad);
	Vector3 get_rotation() const;
	void set_rotation_degrees(const Vector3 &p_euler_degrees);
	Vector3 get_rotation_degrees() const;
	void set_scale(const Vector3 &p_scale);
	Vector3 get_scale() const;
	void set_rotation_order(EulerOrder p_order);
	EulerOrder get_rotation_order() const;
	void set_rotation_edit_mode(RotationEditMode p_mode);
	RotationEditMode get_rotation_edit_mode() const;

	/* Global views. */
	Transform3D get_global_transform() const;
	void set_global_transform(const Transform3D &p_transform);
	Vector3 get_global_position() const;
	void set_global_position(const Vector3 &p_position);
	Basis get_global_basis() const;
	void set_global_basis(const Basis &p_basis);
	Vector3 get_global_rotation() const;
	void set_global_rotation(const Vector3 &p_euler_rad);
	Vector3 get_global_rotation_degrees() const;
	void set_global_rotation_degrees(const Vector3 &p_euler_degrees);
	Vector3 to_local(const Vector3 &p_global) const;
	Vector3 to_global(const Vector3 &p_local) const;

	void set_as_top_level(bool p_enabled);
	bool is_set_as_top_level() const;
	void set_disable_scale(bool p_enabled);
	bool is_scale_disabled() const;
	Node3D *get_parent_node_3d() const;

	/* Transform operations. */
	void rotate(const Vector3 &p_axis, real_t p_angle);
	void rotate_object_local(const Vector3 &p_axis, real_t p_angle);
	void rotate_x(real_t p_angle);
	void rotate_y(real_t p_angle);
	void rotate_z(real_t p_angle);
	void translate(const Vector3 &p_offset);
	void translate_object_local(const Vector3 &p_offset);
	void scale_object_local(const Vector3 &p_scale);
	void global_rotate(const Vector3 &p_axis, real_t p_angle);
	void global_scale(const Vector3 &p_scale);
	void global_translate(const Vector3 &p_offset);
	void orthonormalize();
	void set_identity();
	void look_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	void look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	/* Transform notifications. */
	void set_notify_transform(bool p_enabled);
	bool is_transform_notification_enabled() const;
	void set_notify_local_transform(bool p_enabled);
	bool is_local_transform_notification_enabled() const;
	void set_ignore_transform_notification(bool p_ignore);
	void force_update_transform();

	/* Visibility. */
	void set_visible(bool p_visible);
	bool is_visible() const;
	void show();
	void hide();
	bool is_visible_in_tree() const;
	void set_visibility_parent(const NodePath &p_path);
	NodePath get_visibility_parent() const;

	/* World. */
	Ref<World3D> get_world_3d() const;
	bool is_inside_world() const;

	/* Gizmos: nothing to do without an editor. */
	void update_gizmos() {}
	void add_gizmo(const Ref<Node3DGizmo> &p_gizmo) {}
	void clear_gizmos() {}
	void set_subgizmo_selection(const Ref<Node3DGizmo> &p_gizmo, int p_id, const Transform3D &p_transform) {}
	void clear_subgizmo_selection() {}
	TypedArray<Node3DGizmo> get_gizmos() const;

	void reparent(Node *p_parent, bool p_keep_global_transform = true) override;

	/* Physics interpolation. */
	Transform3D get_global_transform_interpolated();
	// Tells the tree's interpolation that the transform (true) or an
	// interpolated property (false) changed; only inside a tree whose
	// interpolation is on.
	void fti_notify_node_changed(bool p_transform_changed = true);
	// Clears bits of the stale mask (the interpolation clears INTERPOLATED_STALE).
	void clear_dirty(uint32_t p_bits) const { _clear_dirty(p_bits); }
	// Nothing in this class does client-side interpolation: the tree drops
	// any node that asks.
	virtual bool update_client_physics_interpolation_data() { return false; }

	// Hooks of the interpolation, called by SceneTreeFTI in its tick and frame
	// passes. fti_pump_xform refreshes the local transform and keeps it as the
	// previous one; the others are empty here and overridden by visual
	// instances and cameras.
	virtual void fti_update_servers_xform() {}
	virtual void fti_update_servers_property() {}
	virtual void fti_pump_xform();
	virtual void fti_pump_property() {}

	// The interpolated global transform as last stored by the interpolation.
	const Transform3D &get_global_transform_interpolated_cached() const { return data.global_transform_interpolated; }
	const Transform3D &get_previous_local_transform() const { return data.previous_local_transform; }
	bool is_cached_visible_in_tree() const { return _has_flag(FLAG_CACHED_VISIBLE_IN_TREE); }
	uint8_t get_interpolation_flags() const { return data.interp_flags; }
	bool is_in_transform_change_list() const { return data.transform_change_link.in_list(); }

	Node3D();
	~Node3D() override;
};

VARIANT_ENUM_CAST(Node3D::RotationEditMode);
