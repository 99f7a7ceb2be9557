#pragma once

// The traversal that interpolates the global transforms of 3D nodes between
// fixed physics ticks. The scene tree owns one and drives it: it prepares each
// physics tick and runs two frame passes per drawn frame (an opening pass at
// the start of idle processing and a closing pass at its end). 3D nodes report
// their transform and property changes, their entry (reset requests) and their
// exit.
//
// The default traversal is list-driven: only nodes that changed, and the
// subtrees below them, are visited. The "Legacy" traversal walks the whole tree
// from the root in every pass.
//
// Every operation holds the traversal's recursive mutex for its whole run, since
// 3D nodes of sub-thread process groups report changes from worker threads.

#include "core/math/transform_3d.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

class Node;
class Node3D;

class SceneTreeFTI {
public:
	enum TraversalMethod : int32_t {
		DEFAULT = 0,
		LEGACY = 1,
	};

	// Depth lists of the default traversal; the last takes every deeper node.
	static constexpr uint32_t DEPTH_LIST_COUNT = 48;

private:
	// Used in turn: index tick_mirror collects the coming tick's changes, the
	// other one holds those of the tick before.
	LocalVector<Node3D *> tick_transform_lists[2];
	LocalVector<Node3D *> tick_property_lists[2];
	LocalVector<Node3D *> frame_transform_list;
	LocalVector<Node3D *> frame_property_list;
	LocalVector<Node3D *> frame_update_list;
	LocalVector<Node3D *> reset_request_list;
	LocalVector<Node3D *> depth_lists[DEPTH_LIST_COUNT];

	uint32_t tick_mirror = 0;
	bool enabled = false;
	bool in_frame = false;
	bool frame_start = true;
	TraversalMethod traversal_method = DEFAULT;

	Mutex mutex;

	void _reset_flags(Node *p_node);
	void _process_reset_requests();
	void _update_subtree(Node *p_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction);
	void _update_node(Node3D &r_node, bool p_active, const Transform3D *p_parent_xform, real_t p_fraction, bool &r_updated);
	void _clear_depth_lists();

	static void _list_remove(LocalVector<Node3D *> &r_list, Node3D *p_node);

public:
	// Switches the traversal; every list is emptied and, when a root is given,
	// every 3D node under it restarts its interpolation from its current
	// transform. The tree resets the root's interpolation afterwards.
	void set_enabled(Node *p_root, bool p_enabled);
	bool is_enabled() const { return enabled; }
	TraversalMethod get_traversal_method() const { return traversal_method; }

	// Before every physics tick while interpolation is on.
	void physics_tick_prepare();
	// At the start (p_frame_start true) and at the end of a frame's idle processing.
	void frame_pass(Node *p_root, bool p_frame_start);

	// Calls from the 3D nodes.
	void node_3d_notify_changed(Node3D &r_node, bool p_transform_changed);
	void node_3d_request_reset(Node3D *p_node);
	void node_3d_notify_delete(Node3D *p_node);

	// Registers and reads "physics/3d/physics_interpolation/scene_traversal".
	SceneTreeFTI();
	~SceneTreeFTI();

	SceneTreeFTI(const SceneTreeFTI &) = delete;
	SceneTreeFTI &operator=(const SceneTreeFTI &) = delete;
};
