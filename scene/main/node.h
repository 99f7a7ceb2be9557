#pragma once

// The scene node: a named object in a tree of children, with an owner, groups,
// processing switches, a thread group and the notifications of entering and
// leaving a SceneTree. Every scene class derives from it.
//
// Sources: node.cpp (structure, lifecycle, paths, names and owners,
// construction and teardown, translation), node_bind.cpp and
// node_services_bind.cpp (the registration), node_processing.cpp, node_thread_groups.cpp,
// node_groups.cpp, node_duplication.cpp, node_printing.cpp and
// node_multiplayer.cpp.

#include "core/object/ovvirtual.h"
#include "core/input/input_event.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "scene/main/scene_tree.h"

#include <atomic>

class Viewport;
class Window;
class SceneState;
class Tween;
class MultiplayerAPI;

class Node : public Object {
	OVCLASS(Node, Object);

public:
	// Inherit values come first (0) in every enumeration of inherited settings.
	enum ProcessMode : int32_t {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};

	enum ProcessThreadGroup : int32_t {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};

	enum ProcessThreadMessages : int64_t {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};

	enum PhysicsInterpolationMode : int32_t {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};

	enum DuplicateFlags : int32_t {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
		DUPLICATE_INTERNAL_STATE = 16,
		DUPLICATE_DEFAULT = DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANTIATION,
	};

	enum InternalMode : int32_t {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};

	enum AutoTranslateMode : int32_t {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};

	enum {
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,
		NOTIFICATION_EDITOR_PRE_SAVE = 9001,
		NOTIFICATION_EDITOR_POST_SAVE = 9002,

		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,
		NOTIFICATION_WM_POSITION_CHANGED = 1012,
		// The application notifications, numbered as the main loop's.
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_ACCESSIBILITY_UPDATE = 3000,
		NOTIFICATION_ACCESSIBILITY_INVALIDATE = 3001,
		// A suspension notice; handled like NOTIFICATION_PAUSED. No script constant.
		NOTIFICATION_SUSPENDED = 9003,
		NOTIFICATION_UNSUSPENDED = 9004,
	};

	// One group of the node: whether it is saved with the scene, and the
	// tree's record of it while the node is inside a tree.
	struct GroupData {
		bool persistent = false;
		SceneTree::Group *tree_group = nullptr;
	};

	// A group as the duplication, replacement and scene packing read it.
	struct GroupInfo {
		StringName name;
		bool persistent = false;
	};

	// Orders children by zone (front, external, back), then by index.
	struct ComparatorByIndex {
		bool operator()(const Node *p_a, const Node *p_b) const;
	};

private:
	// The node's record. Field order and initial values follow the node layout.
	struct Data {
		StringName name;
		Node *parent = nullptr;
		Node *owner = nullptr;
		List<Node *>::Element *owned_entry = nullptr;
		List<Node *> *owned = nullptr; // Created on first use.
		HashMap<StringName, Node *> owned_unique_nodes; // "%" + name -> node.
		bool unique_name_in_owner = false;

		HashMap<StringName, Node *> children; // Insertion order is the walk order.
		mutable bool children_cache_dirty = false;
		mutable LocalVector<Node *> children_cache; // Children in child order.

		int32_t internal_mode = INTERNAL_MODE_DISABLED;
		mutable int32_t internal_children_front_count_cache = 0;
		mutable int32_t internal_children_back_count_cache = 0;
		mutable int32_t external_children_count_cache = 0;
		mutable int32_t index = -1; // Position inside the zone.
		int32_t depth = -1;
		int32_t blocked = 0; // Raised while the node walks its children.

		SceneTree *tree = nullptr;
		Viewport *viewport = nullptr;
		mutable NodePath *path_cache = nullptr;

		int32_t unique_scene_id = 0;
		String scene_file_path;
		Ref<SceneState> scene_instance_state;
		Ref<SceneState> scene_inherited_state;
		String editor_description;

		HashMap<StringName, GroupData> groups;

		Node *process_owner = nullptr;
		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		Node *process_thread_group_owner = nullptr;
		int32_t process_thread_group_order = 0;
		BitField<ProcessThreadMessages> process_thread_messages = {};
		SceneTree::ProcessGroup *process_group = nullptr;

		int32_t process_priority = 0;
		int32_t physics_process_priority = 0;

		int32_t multiplayer_authority = 1;
		Variant rpc_config;

		RID accessibility_element;
		StringName translation_domain; // The stored (own or fetched) domain.

		// The flag word: one 32-bit word, in this order from bit 0 (bits 28
		// to 31 unused).
		uint32_t process_mode : 3;
		uint32_t physics_interpolation_mode : 2;
		uint32_t auto_translate_mode : 2;
		uint32_t physics_processing : 1;
		uint32_t processing : 1;
		uint32_t physics_processing_internal : 1;
		uint32_t processing_internal : 1;
		uint32_t processing_input : 1;
		uint32_t processing_shortcut_input : 1;
		uint32_t processing_unhandled_input : 1;
		uint32_t processing_unhandled_key_input : 1;
		uint32_t physics_interpolated : 1;
		uint32_t physics_interpolation_reset_requested : 1;
		uint32_t physics_interpolated_client_side : 1;
		uint32_t use_identity_transform : 1;
		uint32_t use_placeholder : 1;
		uint32_t display_folded : 1;
		uint32_t editable_instance : 1;
		uint32_t ready_notified : 1;
		uint32_t ready_first : 1;
		uint32_t is_auto_translating : 1;
		uint32_t auto_translate_dirty : 1;
		uint32_t translation_domain_inherited : 1;
		uint32_t translation_domain_dirty : 1;

		Data();
	} data;

	// Generated-name counter; 1 after the scene classes register, raised before each use.
	static std::atomic<uint32_t> node_hrcr_count;

	// The thread-group owner of the group that the calling worker runs, if any.
	static thread_local Node *current_process_thread_group;

	/* Structure (tree structure and child order). */
	void _update_children_cache_impl() const;
	_FORCE_INLINE_ void _update_children_cache() const {
		if (data.children_cache_dirty) [[unlikely]] {
			_update_children_cache_impl();
		}
	}
	void _move_child(Node *p_child, int p_index, bool p_ignore_end = false);
	bool _is_ancestor_or_self(const Node *p_node) const;

	/* Lifecycle. */
	void _propagate_enter_tree();
	void _propagate_ready();
	void _propagate_exit_tree();
	void _propagate_after_exit_tree();
	void _set_tree(SceneTree *p_tree);

	/* Names and owners. */
	void _validate_child_name(Node *p_child, bool p_force_human_readable = false);
	StringName _generate_serial_child_name(const Node *p_child, StringName p_name) const;
	bool _validate_generated_name(Node *p_child);
	void _clean_up_owner();
	void _acquire_unique_name_in_owner();
	void _release_unique_name_in_owner();
	bool _owner_is_ancestor() const;

	/* Paths. */
	void _find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned, TypedArray<Node> &r_ret) const;
	Node *_find_child(const String &p_pattern, bool p_recursive, bool p_owned) const;
	Array _get_node_and_resource(const NodePath &p_path);

	/* Processing and pausing. */
	void _propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification);
	void _propagate_pause_notification(bool p_enable);
	void _propagate_physics_interpolated(bool p_interpolated);
	void _propagate_physics_interpolation_reset_requested(bool p_requested);
	void _add_process_group();
	void _remove_process_group();
	void _add_to_process_thread_group();
	void _remove_from_process_thread_group();
	void _remove_tree_from_process_thread_group();
	void _add_tree_to_process_thread_group(Node *p_owner);
	ProcessMode _get_effective_process_mode() const;

	/* Thread groups. */
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	/* Groups. */
	TypedArray<StringName> _get_groups() const;

	/* Duplication. */
	Node *_duplicate(int p_flags, HashMap<const Node *, Node *> *r_duplimap = nullptr) const;
	void _duplicate_scripts(const Node *p_original, Node *p_copy) const;
	void _duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const;
	void _duplicate_signals(const Node *p_original, Node *p_copy) const;
	void _replace_connections_target(Node *p_new_target);
	static void _collect_owned_by(Node *p_owner, Node *p_node, List<Node *> &r_list);

	/* Printing. */
	void _print_tree_pretty(const String &p_prefix, bool p_last);
	void _print_tree(const Node *p_node);
	String _get_tree_string_pretty(const String &p_prefix, bool p_last);
	String _get_tree_string(const Node *p_node);

	/* Multiplayer and translation. */
	void _set_name_bind_compat(const String &p_name); // node_bind.cpp
	// The destructor's repair when the pre-delete handling did not run.
	void _detach_on_destroy();
	Error _rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Error _rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _propagate_translation_domain_dirty();

	friend class SceneTree;
	friend class SceneState; // Instantiation names, parents and owns nodes without the checks.
	friend struct NodeTestAccess;

protected:
	void _notification(int p_notification);
	static void _bind_methods(); // node_bind.cpp
	static void _bind_services_methods(); // node_services_bind.cpp: constants, enumerations, signals, properties
	static void _bind_compatibility_methods(); // node_bind.cpp
	void _validate_property(PropertyInfo &p_property) const;

	// Subclass hooks, all empty in Node.
	virtual void on_physics_interpolated_changed() {}
	virtual void add_child_notify(Node *p_child);
	virtual void remove_child_notify(Node *p_child);
	virtual void move_child_notify(Node *p_child);
	virtual void owner_changed_notify();

	// Input delivery reaches these after the script hooks; empty in Node.
	virtual void input_event(const Ref<InputEvent> &p_event) {}
	virtual void shortcut_input_event(const Ref<InputEvent> &p_key_event) {}
	virtual void unhandled_input_event(const Ref<InputEvent> &p_event) {}
	virtual void unhandled_key_input_event(const Ref<InputEvent> &p_key_event) {}

	void _set_owner_nocheck(Node *p_owner);
	void _set_name_nocheck(const StringName &p_name);

	OVVIRTUAL(_process, double)
	OVVIRTUAL(_physics_process, double)
	OVVIRTUAL(_enter_tree)
	OVVIRTUAL(_exit_tree)
	OVVIRTUAL(_ready)
	OVVIRTUAL_RC(PackedStringArray, _get_configuration_warnings)
	OVVIRTUAL_RC(PackedStringArray, _get_accessibility_configuration_warnings)
	OVVIRTUAL(_input, Ref<InputEvent>)
	OVVIRTUAL(_shortcut_input, Ref<InputEvent>)
	OVVIRTUAL(_unhandled_input, Ref<InputEvent>)
	OVVIRTUAL(_unhandled_key_input, Ref<InputEvent>)
	OVVIRTUAL_RC(RID, _get_focused_accessibility_element)

public:
	/* Tree structure and child order. */
	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int p_index);
	int get_child_count(bool p_include_internal = false) const;
	Node *get_child(int p_index, bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int get_index(bool p_include_internal = true) const;
	_FORCE_INLINE_ Node *get_parent() const { return data.parent; }
	virtual void reparent(Node *p_parent, bool p_keep_global_transform = true);
	// The children in child order, internal zones included.
	_FORCE_INLINE_ const LocalVector<Node *> &iterate_children() const {
		_update_children_cache();
		return data.children_cache;
	}
	// Adds without any check; the caller guarantees that the name is free.
	void _add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode = INTERNAL_MODE_DISABLED);
	Node *_get_child_by_name(const StringName &p_name) const;
	_FORCE_INLINE_ InternalMode get_internal_mode() const { return InternalMode(data.internal_mode); }

	/* Lifecycle and notifications. */
	_FORCE_INLINE_ bool is_inside_tree() const { return data.tree != nullptr; }
	// Outside a tree: reported, null.
	SceneTree *get_tree() const;
	_FORCE_INLINE_ int get_depth() const { return data.depth; }
	void propagate_notification(int p_notification);
	void queue_free();
	bool is_node_ready() const;
	void request_ready();
	bool is_part_of_edited_scene() const { return false; }
	static void print_orphan_nodes() {}
	static TypedArray<int> get_orphan_node_ids();

	/* Paths and lookup. */
	NodePath get_path() const;
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	Node *get_node(const NodePath &p_path) const;
	Node *get_node_or_null(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const;
	Node *get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property = true) const;
	bool has_node_and_resource(const NodePath &p_path) const;
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	bool is_ancestor_of(const Node *p_node) const;
	bool is_greater_than(const Node *p_node) const;
	_FORCE_INLINE_ Viewport *get_viewport() const { return data.viewport; }
	Window *get_window() const;
	Window *get_last_exclusive_window() const;
	Window *get_first_non_popup_window() const;
	String get_description() const;
	Node *_find_common_ancestor(const Node *p_node) const;

	/* Names, owners and unique names. */
	void set_name(const StringName &p_name);
	_FORCE_INLINE_ const StringName &get_name() const { return data.name; }
	void set_owner(Node *p_owner);
	_FORCE_INLINE_ Node *get_owner() const { return data.owner; }
	void set_unique_name_in_owner(bool p_enabled);
	_FORCE_INLINE_ bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
	void set_unique_scene_id(int32_t p_id) { data.unique_scene_id = p_id; }
	int32_t get_unique_scene_id() const { return data.unique_scene_id; }
	StringName _make_readable_child_name(const Node *p_child, const StringName &p_name) const { return _generate_serial_child_name(p_child, p_name); }
	static String _get_name_num_separator();
	static void _init_node_hrcr_count();

	/* Processing, pausing and priorities. */
	void set_process(bool p_process);
	bool is_processing() const { return data.processing; }
	void set_physics_process(bool p_process);
	bool is_physics_processing() const { return data.physics_processing; }
	void set_process_internal(bool p_process_internal);
	bool is_processing_internal() const { return data.processing_internal; }
	void set_physics_process_internal(bool p_process_internal);
	bool is_physics_processing_internal() const { return data.physics_processing_internal; }
	void set_process_input(bool p_enable);
	bool is_processing_input() const { return data.processing_input; }
	void set_process_shortcut_input(bool p_enable);
	bool is_processing_shortcut_input() const { return data.processing_shortcut_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return data.processing_unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return data.processing_unhandled_key_input; }
	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return ProcessMode(data.process_mode); }
	bool can_process() const;
	bool _can_process(bool p_paused) const;
	bool is_enabled() const;
	void _propagate_pause_change(bool p_paused);
	void set_process_priority(int p_priority);
	int get_process_priority() const { return data.process_priority; }
	void set_physics_process_priority(int p_priority);
	int get_physics_process_priority() const { return data.physics_process_priority; }
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;
	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return PhysicsInterpolationMode(data.physics_interpolation_mode); }
	_FORCE_INLINE_ bool is_physics_interpolated() const { return data.physics_interpolated; }
	bool is_physics_interpolated_and_enabled() const;
	void reset_physics_interpolation();
	// Marks the interpolation traversal keeps on the node.
	_FORCE_INLINE_ void _set_physics_interpolation_reset_requested(bool p_requested) { data.physics_interpolation_reset_requested = p_requested; }
	_FORCE_INLINE_ bool _is_physics_interpolation_reset_requested() const { return data.physics_interpolation_reset_requested; }
	_FORCE_INLINE_ void _set_physics_interpolated_client_side(bool p_enable) { data.physics_interpolated_client_side = p_enable; }
	_FORCE_INLINE_ bool _is_physics_interpolated_client_side() const { return data.physics_interpolated_client_side; }
	// The render instance is placed at the identity instead of the node's transform.
	_FORCE_INLINE_ void _set_use_identity_transform(bool p_enable) { data.use_identity_transform = p_enable; }
	_FORCE_INLINE_ bool _is_using_identity_transform() const { return data.use_identity_transform; }
	void _deliver_input(const Ref<InputEvent> &p_event);
	void _deliver_shortcut_input(const Ref<InputEvent> &p_event);
	void _deliver_unhandled_input(const Ref<InputEvent> &p_event);
	void _deliver_unhandled_key_input(const Ref<InputEvent> &p_event);
	_FORCE_INLINE_ bool _is_any_processing() const {
		return data.processing || data.processing_internal || data.physics_processing || data.physics_processing_internal;
	}

	/* Process thread groups and thread-safe calls. */
	void set_process_thread_group(ProcessThreadGroup p_mode);
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	void set_process_thread_group_order(int p_order);
	int get_process_thread_group_order() const { return data.process_thread_group_order; }
	void set_process_thread_messages(BitField<ProcessThreadMessages> p_flags);
	BitField<ProcessThreadMessages> get_process_thread_messages() const { return data.process_thread_messages; }
	void call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	template <typename... VarArgs>
	void call_deferred_thread_group(const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes sure zero sized arrays are also supported.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_deferred_thread_groupp(p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	template <typename... VarArgs>
	void call_thread_safe(const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_thread_safep(p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}
	void set_thread_safe(const StringName &p_property, const Variant &p_value);
	void notify_thread_safe(int p_notification);
	bool _is_accessible_from_caller_thread() const;
	_FORCE_INLINE_ Node *get_process_thread_group_owner() const { return data.process_thread_group_owner; }
	static Node *get_current_process_thread_group() { return current_process_thread_group; }
	static void set_current_process_thread_group(Node *p_owner) { current_process_thread_group = p_owner; }

	/* Groups. */
	void add_to_group(const StringName &p_identifier, bool p_persistent = false);
	void remove_from_group(const StringName &p_identifier);
	bool is_in_group(const StringName &p_identifier) const;
	void get_groups(List<GroupInfo> *p_groups) const;
	int get_persistent_group_count() const;
	_FORCE_INLINE_ const HashMap<StringName, GroupData> &_get_group_table() const { return data.groups; }

	/* Duplication and replacement. */
	Node *duplicate(int p_flags = DUPLICATE_DEFAULT) const;
	void replace_by(Node *p_node, bool p_keep_groups = false);

	/* Tree printing, configuration warnings and editor data. */
	void print_tree();
	void print_tree_pretty();
	String get_tree_string();
	String get_tree_string_pretty();
	// The text form: the name, a colon and the object's own text (the object's text alone when unnamed).
	String _class_to_string() const override;
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);
	Ref<Tween> create_tween();
	void set_scene_file_path(const String &p_scene_file_path);
	String get_scene_file_path() const;
	void set_editor_description(const String &p_editor_description);
	String get_editor_description() const;
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;
	void set_display_folded(bool p_folded);
	bool is_displayed_folded() const;
	void set_scene_instance_load_placeholder(bool p_enable);
	bool get_scene_instance_load_placeholder() const;
	void set_scene_instance_state(const Ref<SceneState> &p_state);
	Ref<SceneState> get_scene_instance_state() const;
	void set_scene_inherited_state(const Ref<SceneState> &p_state);
	Ref<SceneState> get_scene_inherited_state() const;
	void get_storable_properties(HashSet<StringName> &r_storable_properties) const;
	void update_configuration_warnings();
	virtual PackedStringArray get_accessibility_configuration_warnings() const;
	virtual PackedStringArray get_configuration_warnings() const;

	/* Multiplayer authority, RPC configuration, translation and accessibility. */
	virtual RID get_accessibility_element() const;
	virtual RID get_focused_accessibility_element() const;
	virtual bool provides_own_accessibility_children() const { return false; }
	void queue_accessibility_update();
	virtual void set_multiplayer_authority(int p_peer_id, bool p_recursive = true);
	int get_multiplayer_authority() const { return data.multiplayer_authority; }
	bool is_multiplayer_authority() const;
	Ref<MultiplayerAPI> get_multiplayer() const;
	void rpc_config(const StringName &p_method, const Variant &p_config);
	Variant get_node_rpc_config() const;
	// The stored configuration itself (shared, not copied), for the multiplayer layer.
	_FORCE_INLINE_ const Variant &get_rpc_config_storage() const { return data.rpc_config; }
	Error rpcp(int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount);
	template <typename... VarArgs>
	Error rpc(const StringName &p_method, VarArgs... p_args) {
		return rpc_id(0, p_method, p_args...);
	}
	template <typename... VarArgs>
	Error rpc_id(int p_peer_id, const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return rpcp(p_peer_id, p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}
	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return AutoTranslateMode(data.auto_translate_mode); }
	bool can_auto_translate() const;
	// The message translated when the node auto-translates, else unchanged.
	String atr(const String &p_message, const StringName &p_context = "") const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = "") const;
	void set_translation_domain_inherited();
	virtual StringName get_translation_domain() const override;
	virtual void set_translation_domain(const StringName &p_domain) override;

	Node();
	~Node() override;
};

VARIANT_ENUM_CAST(Node::ProcessMode);
VARIANT_ENUM_CAST(Node::ProcessThreadGroup);
VARIANT_BITFIELD_CAST(Node::ProcessThreadMessages);
VARIANT_ENUM_CAST(Node::InternalMode);
VARIANT_ENUM_CAST(Node::PhysicsInterpolationMode);
VARIANT_ENUM_CAST(Node::DuplicateFlags);
VARIANT_ENUM_CAST(Node::AutoTranslateMode);
