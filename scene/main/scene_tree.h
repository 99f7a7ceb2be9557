#pragma once

// The main loop that holds a tree of nodes: the root window, the process
// groups and their processing passes, the named groups and group calls, the
// scene change and deletion queue, pause and quit, scene timers and tweens, the
// transform-change list, the idle callbacks and the accessibility updates.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/scene_tree_fti.h"

#include <atomic>

class InputEvent;
class Material;
class Node;
class Node3D;
class PackedScene;
class Tween;
class Viewport;
class Window;

// A one-shot countdown that the tree steps; "timeout" is emitted once when it
// runs out, after which the tree drops it.
class SceneTreeTimer : public RefCounted {
	OVCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0;
	bool process_always = true;
	bool process_in_physics = false;
	bool ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time);
	// Never negative: a timer past its end reads 0.
	double get_time_left() const;
	// The raw value, which may be negative after the last step.
	double get_time_left_raw() const { return time_left; }

	void set_process_always(bool p_process_always) { process_always = p_process_always; }
	bool is_process_always() const { return process_always; }
	void set_process_in_physics(bool p_process_in_physics) { process_in_physics = p_process_in_physics; }
	bool is_process_in_physics() const { return process_in_physics; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	// Disconnects every signal connection of the timer.
	void release_connections();

	SceneTreeTimer();
};

class SceneTree : public MainLoop {
	OVCLASS(SceneTree, MainLoop);

public:
	typedef void (*IdleCallback)();
	static constexpr int MAX_IDLE_CALLBACKS = 256;

	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

	// Kinds of input that `call_input_groups` delivers.
	enum CallInputType {
		CALL_INPUT_TYPE_INPUT,
		CALL_INPUT_TYPE_SHORTCUT_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT,
	};

	// A named group: its members, sorted into tree order when read after a
	// change. The list is copy-on-write, so that a group call shares it.
	struct Group {
		Vector<Node *> nodes;
		bool order_dirty = false;
	};

	// The nodes processed together: those of one thread group (its owner's
	// group) or of none (the tree's main group).
	struct ProcessGroup {
		CallQueue group_call_queue;
		LocalVector<Node *> process_nodes;
		LocalVector<Node *> physics_process_nodes;
		bool process_order_dirty = true;
		bool physics_order_dirty = true;
		bool removed = false;
		Node *owner_node = nullptr;
		uint64_t marked_pass = 0;
		// The list a pass walks, refilled from the node list at every pass, so
		// that nodes joining or leaving during the walk do not disturb it.
		LocalVector<Node *> walk_copy;
	};

	// Key of a pending unique deferred group call.
	struct UniqueGroupCall {
		StringName group;
		StringName call;

		static uint32_t hash(const UniqueGroupCall &p_val) { return p_val.group.hash() ^ p_val.call.hash(); }
		bool operator==(const UniqueGroupCall &p_val) const { return p_val.group == group && p_val.call == call; }
	};

private:
	static SceneTree *singleton;

	static IdleCallback idle_callback_table[MAX_IDLE_CALLBACKS];
	static int idle_callback_count;
	static bool physics_interpolation_active;
	static bool physics_interpolation_requested;

	// Process groups.
	LocalVector<ProcessGroup *> process_group_list;
	bool process_groups_unsorted = true;
	LocalVector<ProcessGroup *> sub_thread_batch;
	uint64_t process_pass = 1;
	ProcessGroup main_process_group;

	SelfList<Node3D>::List client_interpolated_nodes;

	Window *root = nullptr;
	double last_physics_delta = 0.0;
	double last_process_delta = 0.0;
	bool auto_accept_quit = true;
	bool quit_on_go_back = true;
	bool paused = false;
	bool suspended = false;
	// Set by `quit` from any thread, read at the end of each step.
	std::atomic<bool> quit_requested{ false };

	HashMap<StringName, Group> group_table;

	// Interpolation of 3D transforms between physics ticks: made first by the
	// constructor and freed last by the destructor.
	SceneTreeFTI *fti_traversal = nullptr;

	StringName tree_changed_name = "tree_changed";
	StringName node_added_name = "node_added";
	StringName node_removed_name = "node_removed";
	StringName node_renamed_name = "node_renamed";

	int64_t frame_counter = 0;
	int32_t node_count = 0;

	// Group calls and processing passes in progress; nodes that left the tree
	// meanwhile are skipped by them.
	int32_t group_call_depth = 0;
	HashSet<Node *> nodes_removed_during_calls;

	// Objects freed at the next deletion flush, in queue order.
	List<ObjectID> deletion_queue;

	// Accessibility updates.
	int64_t accessibility_updates_per_second = 0;
	bool accessibility_update_forced = true;
	HashSet<ObjectID> accessibility_pending_nodes;
	uint64_t accessibility_last_update_msec = 0;

	// Unique deferred group calls, in the order first requested.
	HashMap<UniqueGroupCall, Vector<Variant>, UniqueGroupCall> pending_unique_calls;
	bool ugc_locked = false;

	// Scene change.
	Node *current_scene = nullptr;
	ObjectID previous_scene_id;
	ObjectID pending_scene_id;

	// Debug drawing.
	Color debug_shape_color;
	Color debug_contact_color;
	Color debug_path_color;
	float debug_path_width = 1.0f;
	int32_t debug_max_contacts = 0;
	Ref<Resource> debug_contact_mesh;
	Ref<Resource> debug_path_material;
	Ref<Resource> debug_collision_material;

	// Scene timers and tweens, in creation order. Tweens are held through
	// their counted base, so that this header needs no tween definition.
	List<Ref<SceneTreeTimer>> timer_list;
	List<Ref<RefCounted>> tween_list;

	// Multiplayer interfaces: the tree's own, and those serving sub-trees.
	Ref<MultiplayerAPI> default_multiplayer;
	HashMap<NodePath, Ref<MultiplayerAPI>> path_multiplayers;
	bool multiplayer_poll = true;

	// Nodes waiting for NOTIFICATION_TRANSFORM_CHANGED, newest first.
	SelfList<Node>::List transform_notify_list;

	// Frame processing.
	void run_process_groups(bool p_physics);
	void process_one_group(ProcessGroup *p_group, bool p_physics);
	void process_group_on_worker(uint32_t p_index, bool p_physics);
	void _purge_and_sort_process_groups();
	void _call_idle_callbacks();
	void _flush_message_queue();

	// Groups.
	void _sort_group(Group &p_group);
	void _begin_group_call();
	void _end_group_call();
	struct GroupWalk;
	Vector<Node *> _sorted_group_members(const StringName &p_group);

	// Scene change and deletion.
	void _flush_delete_queue();

	// Timers and tweens.
	void _release_timers_and_tweens();

	void _main_window_close();
	void _main_window_go_back();
	void _main_window_focus_in();

	void _notification(int p_notification);

	friend class Node;

protected:
	static void _bind_methods();

public:
	// Guards the group table, the process-group lists, the pending unique
	// calls, the timer and tween lists, the deletion queue, the transform
	// notify list and quit requests. Recursive.
	Mutex tree_lock;

	static SceneTree *get_singleton() { return singleton; }

	/* Main-loop steps. */

	void initialize() override;
	void before_physics_step() override;
	bool physics_process(double p_time) override;
	void after_physics_step() override;
	bool process(double p_time) override;
	void finalize() override;

	/* Nodes, frame processing and process groups. */

	Window *get_root() const { return root; }
	int get_node_count() const { return node_count; }
	int64_t get_frame() const { return frame_counter; }

	void tree_changed();
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);

	void _add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);
	// The older name the node core uses.
	void _add_node_to_process_group(Node *p_node, Node *p_owner) { add_node_to_process_group(p_node, p_owner); }
	ProcessGroup *get_main_process_group() { return &main_process_group; }
	ProcessGroup *get_default_process_group() { return &main_process_group; }

	// Sends NOTIFICATION_TRANSFORM_CHANGED to every listed node, newest first.
	void flush_transform_changes();
	// Link an entry at the front of the transform notify list, or unlink it,
	// under the tree lock: nodes of different thread groups may do so at once.
	// Linking an entry that is already in the list, or unlinking one that is
	// not, does nothing.
	void transform_notify_link(SelfList<Node> *p_entry);
	void transform_notify_unlink(SelfList<Node> *p_entry);

	static void add_idle_callback(IdleCallback p_callback);

	void set_physics_interpolation_enabled(bool p_enabled);
	static bool is_physics_interpolation_enabled() { return physics_interpolation_active; }
	// The same switch as a const method, for the script interface.
	bool _is_physics_interpolation_enabled_bind() const { return physics_interpolation_active; }
	static bool is_physics_interpolation_requested() { return physics_interpolation_requested; }
	SceneTreeFTI *get_scene_tree_fti() const { return fti_traversal; }

	void client_interpolation_add(SelfList<Node3D> *p_elem);
	void client_interpolation_remove(SelfList<Node3D> *p_elem);

	Color get_debug_shape_color() const { return debug_shape_color; }
	Color get_debug_contact_color() const { return debug_contact_color; }
	Color get_debug_path_color() const { return debug_path_color; }
	Color get_debug_paths_color() const { return debug_path_color; }
	float get_debug_paths_width() const { return debug_path_width; }
	int get_debug_max_contacts() const { return debug_max_contacts; }
	Ref<Material> get_debug_collision_material();

	// Step lengths of the last physics and process steps.
	double get_physics_process_time() const { return last_physics_delta; }
	double get_process_time() const { return last_process_delta; }

	/* Groups and group calls. */

	Group *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_identifier) const;

	void call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	void notify_group(const StringName &p_group, int p_notification);
	void set_group(const StringName &p_group, const String &p_name, const Variant &p_value);

	template <typename... VarArgs>
	void call_group_flags(uint32_t p_flags, const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes sure zero sized arrays are also supported.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(p_flags, p_group, p_function, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		call_group_flags(GROUP_CALL_DEFAULT, p_group, p_function, p_args...);
	}

	// Script entries with a variable argument list.
	Variant _call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// The members in tree order: for scripts, as a copy-on-write list, and
	// appended to a list.
	TypedArray<Node> get_nodes_in_group(const StringName &p_group);
	Vector<Node *> get_group_members(const StringName &p_group);
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);
	Node *get_first_node_in_group(const StringName &p_group);
	int get_node_count_in_group(const StringName &p_group) const;

	void flush_unique_group_calls();
	void call_input_groups(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport);

	/* Scene changes, deletion queue, pause and quit. */

	void set_current_scene(Node *p_scene);
	Node *get_current_scene() const { return current_scene; }
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_packed(const Ref<PackedScene> &p_scene);
	Error change_scene_to_node(Node *p_node);
	Error reload_current_scene();
	void unload_current_scene();
	void add_current_scene(Node *p_current);
	void _flush_scene_change();

	void set_edited_scene_root(Node *p_node) {}
	Node *get_edited_scene_root() const { return nullptr; }

	void queue_delete(Object *p_object);

	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	void set_suspend(bool p_enabled) { suspended = p_enabled; }
	bool is_suspended() const { return suspended; }

	void quit(int p_exit_code = 0);
	bool is_quit_requested() const { return quit_requested.load(); }

	void set_auto_accept_quit(bool p_enable) { auto_accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return auto_accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }

	// Root window handlers, connected at construction.
	void main_window_close();
	void main_window_go_back();
	void main_window_focus_in();

	Ref<MultiplayerAPI> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	void set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path = NodePath());
	void set_multiplayer_poll_enabled(bool p_enabled);
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }

	/* Debug hints: this build stores nothing and answers false. */

	void set_debug_collisions_hint(bool p_enabled) {}
	bool is_debugging_collisions_hint() const { return false; }
	void set_debug_paths_hint(bool p_enabled) {}
	bool is_debugging_paths_hint() const { return false; }
	void set_debug_navigation_hint(bool p_enabled) {}
	bool is_debugging_navigation_hint() const { return false; }

	/* Scene timers and tweens. */

	Ref<SceneTreeTimer> create_timer(double p_delay_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	Ref<Tween> create_tween();
	void remove_tween(const Ref<Tween> &p_tween);
	TypedArray<Tween> get_processed_tweens();
	void step_timers(double p_delta, bool p_physics);
	void step_tweens(double p_delta, bool p_physics);

	/* Accessibility. */

	bool is_accessibility_supported() const;
	bool is_accessibility_enabled() const;
	void force_accessibility_update();
	void accessibility_notify_change(const Node *p_node, bool p_remove = false);
	void run_accessibility_update();
	void process_accessibility_changes(int p_window_id);
	// The older names the node core uses.
	void _accessibility_force_update() { force_accessibility_update(); }
	void _accessibility_notify_change(const Node *p_node, bool p_remove = false) { accessibility_notify_change(p_node, p_remove); }

	SceneTree();
	~SceneTree() override;
};

VARIANT_ENUM_CAST(SceneTree::GroupCallFlags);
