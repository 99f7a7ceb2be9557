#pragma once

// The main loop that holds a tree of nodes: the root window, the named groups,
// the process groups, the deletion queue and the tree-wide state that nodes
// read (pause, step lengths, physics interpolation). Only what the node core
// calls exists so far.

#include "core/object/message_queue.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class Node;
class Window;

class SceneTree : public MainLoop {
	OVCLASS(SceneTree, MainLoop);

public:
	// A named group: its members, re-sorted into tree order before use when changed.
	struct Group {
		LocalVector<Node *> nodes;
		bool changed = false;
	};

	// The nodes processed together: by the thread-group owner's group, or the
	// tree's default group.
	struct ProcessGroup {
		CallQueue call_queue;
		LocalVector<Node *> nodes;
		LocalVector<Node *> physics_nodes;
		bool node_order_dirty = true;
		bool physics_node_order_dirty = true;
		bool removed = false;
		Node *owner = nullptr;
	};

private:
	static SceneTree *singleton;

	Window *root = nullptr;
	int32_t node_count = 0;
	bool paused = false;
	bool suspended = false;
	bool physics_interpolation = false;
	double process_time = 0.0;
	double physics_process_time = 0.0;

	HashMap<StringName, Group> group_map;

	ProcessGroup default_process_group;
	LocalVector<ProcessGroup *> process_groups;
	bool process_groups_dirty = true;

	// Objects queued for deletion, freed at the flush in queue order.
	LocalVector<ObjectID> delete_queue;
	// Nodes removed while a group call runs; the call skips them.
	HashSet<Node *> nodes_removed_on_group_call;
	int nodes_removed_on_group_call_lock = 0;

	Node *current_scene = nullptr;

	bool accessibility_enabled = false;
	bool accessibility_force_update = false;
	HashSet<ObjectID> accessibility_changed_nodes;

	void _process_group(ProcessGroup *p_group, bool p_physics);
	void _process_groups(bool p_physics);
	void _flush_delete_queue();

	friend class Node;

protected:
	static void _bind_methods();

public:
	// The tree's mutex: guards the group index and the process-group lists.
	Mutex group_mutex;

	static SceneTree *get_singleton() { return singleton; }

	Window *get_root() const { return root; }
	int get_node_count() const { return node_count; }

	// Structure notices from the nodes.
	void tree_changed();
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);

	// Named groups.
	Group *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_identifier) const;
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);

	// Process groups.
	void _add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);
	ProcessGroup *get_default_process_group() { return &default_process_group; }

	void queue_delete(Object *p_object);

	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	void set_suspend(bool p_enabled) { suspended = p_enabled; }
	bool is_suspended() const { return suspended; }
	double get_process_time() const { return process_time; }
	double get_physics_process_time() const { return physics_process_time; }
	void set_physics_interpolation_enabled(bool p_enabled) { physics_interpolation = p_enabled; }
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }

	Node *get_current_scene() const { return current_scene; }
	void set_current_scene(Node *p_scene) { current_scene = p_scene; }
	void add_current_scene(Node *p_current);

	bool is_accessibility_supported() const { return false; }
	bool is_accessibility_enabled() const { return accessibility_enabled; }
	void _accessibility_force_update() { accessibility_force_update = true; }
	void _accessibility_notify_change(const Node *p_node, bool p_remove = false);

	// Main-loop steps: the root enters on initialize and leaves on finalize.
	void initialize() override;
	bool physics_process(double p_time) override;
	bool process(double p_time) override;
	void finalize() override;

	SceneTree();
	~SceneTree() override;
};
