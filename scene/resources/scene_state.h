#pragma once

// The packed, index-based form of a node tree: tables of names and values,
// one record per node and per signal connection, and the paths (by name and by
// unique id) of nodes that come from instanced or inherited scenes.
//
// The definitions are spread over several files:
//   scene_state.cpp              data model, scene dictionary, paths, clear/copy, builder
//   scene_state_queries.cpp      read-only queries and script bindings
//   scene_state_base.cpp         lookups that also consult the inherited scene
//   scene_state_instantiate.cpp  turning the state into nodes
//   scene_state_pack.cpp         turning a node tree into the state

#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	OVCLASS(SceneState, RefCounted);

	// Reloading carries the node ids over, which copy_from leaves out.
	friend class PackedScene;
	friend struct SceneStateTestAccess;

public:
	enum {
		// Index part of a node reference, of an instance and of a placeholder reference.
		FLAG_MASK = 0x00FFFFFF,
		// A node reference that goes through node_paths.
		FLAG_REF_IS_PATH = 0x40000000,
		// An instance that is a placeholder scene path.
		FLAG_INSTANCE_IS_PLACEHOLDER = 0x40000000,
		// A property value resolved to nodes after instantiation.
		FLAG_PROP_IS_NODE_PATH = 0x40000000,
		// Names index part of a property name.
		PROP_NAME_MASK = 0x3FFFFFFF,
		// Type of a node that an instanced or inherited scene creates.
		TYPE_INSTANTIATED = 0x7FFFFFFF,
		// Parent of a node whose parent is not stored.
		PARENT_NOT_SAVED = 0x7FFFFFFF,
		// Width of the name index in the name word of the scene dictionary.
		NAME_FIELD_BITS = 18,
		// Child indices from this value up are not stored in the scene dictionary.
		NO_INDEX_LIMIT = 0x3FFF,
	};

	enum GenEditState : int32_t {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	// The version written by get_bundled_scene; older versions are read.
	static constexpr int PACKED_SCENE_VERSION = 3;

	// When on, a placeholder record loads and instantiates its scene at once
	// instead of creating an InstancePlaceholder. Off by default.
	static inline bool instantiate_placeholders_immediately = false;

	struct PropertyRecord {
		int32_t name = 0; // Names index, plus FLAG_PROP_IS_NODE_PATH.
		int32_t value = 0; // Variants index.
	};

	struct NodeRecord {
		int32_t parent = -1;
		int32_t owner = -1;
		int32_t type = 0;
		int32_t name = 0;
		int32_t instance = -1;
		int32_t index = -1;
		Vector<PropertyRecord> properties;
		Vector<int32_t> groups;
	};

	struct ConnectionRecord {
		int32_t from = 0;
		int32_t to = 0;
		int32_t signal = 0;
		int32_t method = 0;
		int32_t flags = 0;
		int32_t unbinds = 0;
		Vector<int32_t> binds;
	};

private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<Vector<int32_t>> id_paths;
	Vector<int32_t> node_ids;
	Vector<NodePath> editable_instances;
	// Filled only by instantiation in an edit state.
	mutable HashMap<NodePath, int32_t> node_path_cache;
	// Node index here to node index in the base scene's state.
	HashMap<int32_t, int32_t> base_node_remap;
	int32_t base_scene_idx = -1;
	Vector<NodeRecord> nodes;
	Vector<ConnectionRecord> connections;
	String path;
	uint64_t stamp = 0;

	// Root test: a parent (or owner) read as unsigned at or above
	// 0x7FFFFFFF means no parent (or no owner).
	static bool _is_no_node(int32_t p_ref) { return uint32_t(p_ref) >= uint32_t(PARENT_NOT_SAVED); }
	NodePath _get_node_path_unchecked(int p_idx, bool p_for_parent) const;
	NodePath _get_ref_path(int32_t p_ref) const;
	Vector<int32_t> _get_ref_id_path(int32_t p_ref) const;
	// Bounds-checked table reads for records that damaged data may hold.
	StringName _name_at(int32_t p_idx) const;
	Variant _variant_at(int32_t p_idx) const;

	// Instantiation helpers (scene_state_instantiate.cpp).
	Node *_recover_node_path_index(Node *p_root, int p_k) const;

	// Packing (scene_state_pack.cpp). Owner is always the scene root.
	Error _pack_node(Node *p_owner, Node *p_node, int p_parent_idx,
			HashMap<StringName, int> &r_name_map,
			HashMap<Variant, int, VariantHasher, VariantComparator> &r_variant_map,
			HashMap<Node *, int> &r_node_map,
			HashMap<Node *, int> &r_nodepath_map,
			HashSet<int32_t> &r_ids_saved);
	Error _parse_connections(Node *p_owner, Node *p_node,
			HashMap<StringName, int> &r_name_map,
			HashMap<Variant, int, VariantHasher, VariantComparator> &r_variant_map,
			HashMap<Node *, int> &r_node_map,
			HashMap<Node *, int> &r_nodepath_map);

	// Script wrapper of get_node_groups.
	PackedStringArray _get_node_groups(int p_idx) const;

protected:
	static void _bind_methods();

public:
	// Data model and scene dictionary.
	void set_path(const String &p_path);
	String get_path() const;
	void set_bundled_scene(const Dictionary &p_dictionary);
	Dictionary get_bundled_scene() const;
	void clear();
	Error copy_from(const Ref<SceneState> &p_scene_state);
	virtual void set_stamp(uint64_t p_stamp);
	uint64_t get_stamp() const { return stamp; }

	// Instantiation (scene_state_instantiate.cpp).
	bool can_instantiate() const;
	Node *instantiate(GenEditState p_edit_state) const;

	// Packing (scene_state_pack.cpp).
	Error pack(Node *p_scene);

	// Builder.
	int add_name(const StringName &p_name);
	int add_value(const Variant &p_value);
	int add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path);
	int add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index, int32_t p_unique_id);
	void add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path = false);
	void add_node_group(int p_node, int p_group);
	void set_base_scene(int p_idx);
	void add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int32_t> &p_binds);
	void add_editable_instance(const NodePath &p_path);
	Vector<NodePath> get_editable_instances() const;

	// Node queries.
	int get_node_count() const;
	StringName get_node_type(int p_idx) const;
	StringName get_node_name(int p_idx) const;
	NodePath get_node_path(int p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int p_idx) const;
	bool is_node_instance_placeholder(int p_idx) const;
	String get_node_instance_placeholder(int p_idx) const;
	Ref<PackedScene> get_node_instance(int p_idx) const;
	Vector<StringName> get_node_groups(int p_idx) const;
	int get_node_index(int p_idx) const;
	int get_node_property_count(int p_idx) const;
	StringName get_node_property_name(int p_idx, int p_prop) const;
	Variant get_node_property_value(int p_idx, int p_prop) const;
	// Unbound queries of the text saver.
	int32_t get_node_unique_id(int p_idx) const;
	Vector<int32_t> get_node_parent_id_path(int p_idx) const;
	Vector<int32_t> get_node_owner_id_path(int p_idx) const;
	Vector<String> get_node_deferred_nodepath_properties(int p_idx) const;

	// Connection queries.
	int get_connection_count() const;
	NodePath get_connection_source(int p_idx) const;
	StringName get_connection_signal(int p_idx) const;
	NodePath get_connection_target(int p_idx) const;
	StringName get_connection_method(int p_idx) const;
	int get_connection_flags(int p_idx) const;
	int get_connection_unbinds(int p_idx) const;
	Array get_connection_binds(int p_idx) const;
	Vector<int32_t> get_connection_source_id_path(int p_idx) const;
	Vector<int32_t> get_connection_target_id_path(int p_idx) const;

	// Base scene lookups (scene_state_base.cpp).
	Ref<SceneState> get_base_scene_state() const;
	int find_node_by_path(const NodePath &p_node);
	bool is_node_in_group(int p_node, const StringName &p_group) const;
	bool is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const;
	bool is_connection_by_path(const NodePath &p_node, const StringName &p_signal, const NodePath &p_to_node, const StringName &p_to_method, bool p_no_inheritance) const;
	Variant get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const;

	SceneState();
};

VARIANT_ENUM_CAST(SceneState::GenEditState);
