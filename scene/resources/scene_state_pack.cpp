// Packing: a live node tree into the tables and records of a scene state.
//
// What instanced and inherited scenes already provide is left out; they are
// found through the nodes' instance and inherited states. At run time nothing
// records those states on the nodes it instantiates (instantiation sets them
// only in an edit state, which PackedScene::instantiate refuses), so a run-time
// pack flattens: an inherited scene's base nodes are stored as own nodes with
// their classes and no base scene, and an instanced sub-scene root keeps its
// instance while its properties are compared with class and script defaults.
// The result instantiates to the same tree, but no longer follows later
// changes of the base scene's file.

#include "scene/resources/scene_state.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/callable_bind.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/property_utils.h"
#include "scene/resources/packed_scene.h"

namespace {

int _intern_name(const StringName &p_name, HashMap<StringName, int> &r_name_map) {
	if (int *idx = r_name_map.getptr(p_name)) {
		return *idx;
	}
	const int idx = r_name_map.size();
	r_name_map.insert(p_name, idx);
	return idx;
}

int _intern_value(const Variant &p_value, HashMap<Variant, int, VariantHasher, VariantComparator> &r_variant_map) {
	if (int *idx = r_variant_map.getptr(p_value)) {
		return *idx;
	}
	const int idx = r_variant_map.size();
	r_variant_map.insert(p_value, idx);
	return idx;
}

// The node's index in the path map, added with the next index when absent.
int _intern_path_node(Node *p_node, HashMap<Node *, int> &r_nodepath_map) {
	if (int *idx = r_nodepath_map.getptr(p_node)) {
		return *idx;
	}
	const int idx = r_nodepath_map.size();
	r_nodepath_map.insert(p_node, idx);
	return idx;
}

// A description "type/hint" of a typed container's element: true when it names
// nodes (objects with the node-type hint). No slash: no conversion.
bool _description_names_nodes(const String &p_description) {
	const int slash = p_description.find("/");
	if (slash < 0) {
		return false;
	}
	const int64_t type = p_description.substr(0, slash).to_int();
	const int64_t hint = p_description.substr(slash + 1).to_int();
	return type == Variant::OBJECT && hint == PROPERTY_HINT_NODE_TYPE;
}

// The value with a node replaced by the path from p_from to it; anything else unchanged.
Variant _node_to_path(const Node *p_from, const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		if (Node *n = Object::cast_to<Node>(p_value.get_validated_object())) {
			return p_from->get_path_to(n);
		}
	}
	return p_value;
}

// The node's pinned property names (stored even when equal to their default),
// without names that are no longer stored properties of the node; metadata
// left with no name is removed.
Array _pack_pinned_properties(Node *p_node) {
	Array pinned = p_node->get_meta("_edit_pinned_properties_", Array());
	if (pinned.is_empty()) {
		return pinned;
	}
	HashSet<StringName> storable;
	p_node->get_storable_properties(storable);
	for (int i = pinned.size() - 1; i >= 0; i--) {
		if (!storable.has(pinned[i])) {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		p_node->remove_meta("_edit_pinned_properties_");
	}
	return pinned;
}

bool _array_contains_local_resource(const Array &p_array) {
	for (const Variant &v : p_array) {
		if (v.get_type() != Variant::OBJECT) {
			continue;
		}
		Resource *res = Object::cast_to<Resource>(v.get_validated_object());
		if (res && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

// The object model's order of signal descriptions: by id, then by name.
struct SignalOrder {
	bool operator()(const MethodInfo &p_a, const MethodInfo &p_b) const {
		if (p_a.id != p_b.id) {
			return p_a.id < p_b.id;
		}
		return p_a.name < p_b.name;
	}
};

// The unique ids from below the scene root down to the node, or empty when any
// of them is 0 (or the owner chain ends before the root).
Vector<int32_t> _id_path_of(const Node *p_root, const Node *p_node) {
	Vector<int32_t> ids;
	const Node *c = p_node;
	while (true) {
		if (!c || c->get_unique_scene_id() == 0) {
			return Vector<int32_t>();
		}
		ids.push_back(c->get_unique_scene_id());
		c = c->get_owner();
		if (c == p_root) {
			break;
		}
	}
	ids.reverse();
	return ids;
}

} // namespace

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);

	clear();

	Node *scene = p_scene;

	HashMap<StringName, int> name_map;
	HashMap<Variant, int, VariantHasher, VariantComparator> variant_map;
	HashMap<Node *, int> node_map;
	HashMap<Node *, int> nodepath_map;
	HashSet<int32_t> ids_saved;

	// A scene that inherits another keeps that scene as value 0. One that no
	// longer loads is packed without a base.
	if (scene->get_scene_inherited_state().is_valid()) {
		const String base_path = scene->get_scene_inherited_state()->get_path();
		Ref<PackedScene> base = ResourceLoader::load(base_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (base.is_valid()) {
			base_scene_idx = _intern_value(Variant(base.ptr()), variant_map);
		}
	}

	Error err = _pack_node(scene, scene, -1, name_map, variant_map, node_map, nodepath_map, ids_saved);
	if (err) {
		clear();
		ERR_FAIL_V(err);
	}

	_parse_connections(scene, scene, name_map, variant_map, node_map, nodepath_map);

	names.resize(name_map.size());
	for (const KeyValue<StringName, int> &E : name_map) {
		names.write[E.value] = E.key;
	}

	variants.resize(variant_map.size());
	for (const KeyValue<Variant, int> &E : variant_map) {
		variants.write[E.value] = E.key;
	}

	node_paths.resize(nodepath_map.size());
	id_paths.resize(nodepath_map.size());
	for (const KeyValue<Node *, int> &E : nodepath_map) {
		node_paths.write[E.value] = scene->get_path_to(E.key);
		id_paths.write[E.value] = _id_path_of(scene, E.key);
	}

	return OK;
}

Error SceneState::_pack_node(Node *p_owner, Node *p_node, int p_parent_idx, HashMap<StringName, int> &name_map, HashMap<Variant, int, VariantHasher, VariantComparator> &variant_map, HashMap<Node *, int> &node_map, HashMap<Node *, int> &nodepath_map, HashSet<int32_t> &ids_saved) {
	// Nodes owned by an instanced sub-scene are that scene's business, unless
	// its children are editable here. Nodes without an owner are not saved.
	if (p_node != p_owner && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}

	bool is_editable_instance = false;
	if (p_node != p_owner && !p_node->get_scene_file_path().is_empty() && p_owner->is_editable_instance(p_node)) {
		editable_instances.push_back(p_owner->get_path_to(p_node));
		is_editable_instance = true;
	} else {
		Node *node_owner = p_node->get_owner();
		is_editable_instance = node_owner && p_owner->is_ancestor_of(node_owner) && p_owner->is_editable_instance(node_owner);
	}

	NodeRecord nd;
	nd.name = _intern_name(p_node->get_name(), name_map);
	nd.instance = -1;

	// Own nodes of a scene that inherits nothing come back in their order; the
	// others keep the position they had.
	if (p_node == p_owner) {
		nd.index = -1;
	} else if (p_owner->get_scene_inherited_state().is_null() && p_node->get_owner() == p_owner && (p_node->get_parent() == p_owner || p_node->get_parent()->get_owner() == p_owner)) {
		nd.index = -1;
	} else {
		nd.index = p_node->get_index();
	}

	bool instantiated_by_owner = true;
	const Vector<PackedNodeState> states_stack = PropertyUtils::collect_node_scene_states(p_node, p_owner, &instantiated_by_owner);

	if (!p_node->get_scene_file_path().is_empty() && p_node->get_owner() == p_owner && instantiated_by_owner) {
		if (p_node->get_scene_instance_load_placeholder()) {
			nd.instance = _intern_value(p_node->get_scene_file_path(), variant_map) | FLAG_INSTANCE_IS_PLACEHOLDER;
		} else {
			Ref<PackedScene> instance = ResourceLoader::load(p_node->get_scene_file_path(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (instance.is_null()) {
				return ERR_CANT_OPEN;
			}
			nd.instance = _intern_value(Variant(instance.ptr()), variant_map);
		}
	}

	// Properties.
	{
		const Dictionary missing_resource_properties = p_node->get_meta("_missing_resources", Dictionary());
		const Array pinned_props = _pack_pinned_properties(p_node);

		List<PropertyInfo> plist;
		p_node->get_property_list(&plist);
		for (const PropertyInfo &E : plist) {
			if (!(E.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(E.name)) {
				continue;
			}
			if (E.name == "metadata/_missing_resources") {
				continue;
			}
			if (!states_stack.is_empty() && (E.usage & PROPERTY_USAGE_NO_INSTANCE_STATE)) {
				continue;
			}

			const StringName name = E.name;
			Variant value = p_node->get(name);
			bool use_deferred_node_path_bit = false;

			if (E.type == Variant::OBJECT && E.hint == PROPERTY_HINT_NODE_TYPE) {
				if (value.get_type() == Variant::OBJECT) {
					use_deferred_node_path_bit = true;
					value = _node_to_path(p_node, value);
				}
				if (value.get_type() != Variant::NODE_PATH) {
					continue; // A null or non-node object is not stored.
				}
			} else if (E.type == Variant::OBJECT && missing_resource_properties.has(E.name)) {
				// The value kept for a resource of a missing class, unless a
				// resource has replaced it since.
				if (!Object::cast_to<Resource>(value.get_validated_object())) {
					value = missing_resource_properties[E.name];
				}
			} else if (E.type == Variant::ARRAY && E.hint == PROPERTY_HINT_TYPE_STRING) {
				const int colon = E.hint_string.find(":");
				if (colon >= 0 && _description_names_nodes(E.hint_string.substr(0, colon))) {
					use_deferred_node_path_bit = true;
					const Array array = value;
					Array paths;
					for (const Variant &elem : array) {
						paths.push_back(_node_to_path(p_node, elem));
					}
					value = paths;
				}
			} else if (E.type == Variant::DICTIONARY && E.hint == PROPERTY_HINT_TYPE_STRING) {
				const int semicolon = E.hint_string.find(";");
				if (semicolon >= 0) {
					const int key_colon = E.hint_string.find(":");
					const String key_description = key_colon >= 0 ? E.hint_string.substr(0, key_colon) : E.hint_string;
					const int value_colon = E.hint_string.find(":", semicolon + 1);
					const String value_description = value_colon >= 0 ? E.hint_string.substr(semicolon + 1, value_colon - semicolon - 1) : E.hint_string.substr(semicolon + 1);
					const bool convert_keys = _description_names_nodes(key_description);
					const bool convert_values = _description_names_nodes(value_description);
					if (convert_keys || convert_values) {
						use_deferred_node_path_bit = true;
						const Dictionary dict = value;
						Dictionary paths;
						for (const KeyValue<Variant, Variant> &kv : dict) {
							paths[convert_keys ? _node_to_path(p_node, kv.key) : kv.key] = convert_values ? _node_to_path(p_node, kv.value) : kv.value;
						}
						value = paths;
					}
				}
			}

			if (!pinned_props.has(name)) {
				bool is_valid_default = false;
				const Variant default_value = PropertyUtils::get_property_default_value(p_node, name, &is_valid_default, &states_stack, true);
				if (is_valid_default && !PropertyUtils::values_differ(p_node, value, default_value)) {
					// Equal to its default, but a local resource inside must
					// still get its own copy in every instance.
					bool keep = false;
					if (value.get_type() == Variant::ARRAY) {
						keep = _array_contains_local_resource(value);
					} else if (value.get_type() == Variant::DICTIONARY) {
						const Dictionary dict = value;
						keep = _array_contains_local_resource(dict.values()) || _array_contains_local_resource(dict.keys());
					}
					if (!keep) {
						continue;
					}
				}
			}

			PropertyRecord prop;
			prop.name = _intern_name(name, name_map);
			prop.value = _intern_value(value, variant_map);
			if (use_deferred_node_path_bit) {
				prop.name |= FLAG_PROP_IS_NODE_PATH;
			}
			nd.properties.push_back(prop);
		}
	}

	// Persistent groups that no instanced or inherited scene gives already.
	{
		List<Node::GroupInfo> groups;
		p_node->get_groups(&groups);
		for (const Node::GroupInfo &gi : groups) {
			if (!gi.persistent) {
				continue;
			}
			bool skip = false;
			for (const PackedNodeState &ia : states_stack) {
				if (ia.state->is_node_in_group(ia.node, gi.name)) {
					skip = true;
					break;
				}
			}
			if (skip) {
				continue;
			}
			nd.groups.push_back(_intern_name(gi.name, name_map));
		}
	}

	if (p_node == p_owner) {
		nd.owner = -1;
	} else {
		nd.owner = p_node->get_owner() == p_owner ? 0 : -1;
	}

	// A node that another scene creates is only refined here.
	if (states_stack.is_empty() && !is_editable_instance) {
		const MissingNode *missing_node = Object::cast_to<MissingNode>(p_node);
		nd.type = _intern_name(missing_node ? StringName(missing_node->get_original_class()) : p_node->get_class_name(), name_map);
	} else {
		nd.type = TYPE_INSTANTIATED;
	}

	// Own nodes always get a record; others only when they change something.
	const bool own_node = p_node == p_owner || (p_node->get_owner() == p_owner && instantiated_by_owner);
	const bool save_node = !nd.properties.is_empty() || !nd.groups.is_empty() || own_node;

	int parent_node = PARENT_NOT_SAVED;
	if (save_node) {
		const int idx = nodes.size();
		node_map.insert(p_node, idx);
		if (p_parent_idx == PARENT_NOT_SAVED) {
			nd.parent = FLAG_REF_IS_PATH | _intern_path_node(p_node->get_parent(), nodepath_map);
		} else {
			nd.parent = p_parent_idx;
		}

		int32_t id = p_node->get_unique_scene_id();
		if (own_node && (id == 0 || ids_saved.has(id))) {
			ResourceUID *uid = ResourceUID::get_singleton();
			ERR_FAIL_NULL_V_MSG(uid, ERR_UNCONFIGURED, "Packing needs the unique id registry to draw node ids.");
			do {
				id = int32_t(uid->create_id() & 0x7FFFFFFF);
				if (id <= 1) {
					id = 1;
				}
			} while (ids_saved.has(id));
			p_node->set_unique_scene_id(id);
		}
		ids_saved.insert(id);
		node_ids.push_back(id);

		parent_node = idx;
		nodes.push_back(nd);
	}

	for (int i = 0; i < p_node->get_child_count(true); i++) {
		Error err = _pack_node(p_owner, p_node->get_child(i, true), parent_node, name_map, variant_map, node_map, nodepath_map, ids_saved);
		if (err) {
			return err;
		}
	}

	return OK;
}

Error SceneState::_parse_connections(Node *p_owner, Node *p_node, HashMap<StringName, int> &name_map, HashMap<Variant, int, VariantHasher, VariantComparator> &variant_map, HashMap<Node *, int> &node_map, HashMap<Node *, int> &nodepath_map) {
	// Unlike the node walk, a node without an owner is visited: it may be the
	// end of a stored connection.
	if (p_node != p_owner && p_node->get_owner() && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}

	Vector<MethodInfo> signal_list;
	{
		List<MethodInfo> listed;
		p_node->get_signal_list(&listed);
		for (const MethodInfo &mi : listed) {
			signal_list.push_back(mi);
		}
	}
	signal_list.sort_custom<SignalOrder>();

	for (const MethodInfo &E : signal_list) {
		Vector<Object::Connection> conns;
		{
			List<Object::Connection> listed;
			p_node->get_signal_connection_list(E.name, &listed);
			for (const Object::Connection &c : listed) {
				conns.push_back(c);
			}
		}
		conns.sort();

		for (const Object::Connection &c : conns) {
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}

			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!target) {
				continue;
			}

			Vector<Variant> binds;
			int unbinds = 0;
			StringName method;
			if (c.callable.is_custom()) {
				const CallableCustom *custom = c.callable.get_custom();
				if (const CallableCustomBind *ccb = dynamic_cast<const CallableCustomBind *>(custom)) {
					binds = ccb->get_binds();
					unbinds = ccb->get_unbound_arguments_count();
					method = ccb->get_callable().get_method();
				} else if (const CallableCustomUnbind *ccu = dynamic_cast<const CallableCustomUnbind *>(custom)) {
					ccu->get_bound_arguments(binds);
					unbinds = ccu->get_unbinds();
					method = ccu->get_callable().get_method();
				}
			} else {
				method = c.callable.get_method();
			}

			const StringName signal_name = c.signal.get_name();

			Node *common_parent = target->_find_common_ancestor(p_node);
			ERR_CONTINUE(!common_parent);
			if (common_parent != p_owner && common_parent->get_scene_file_path().is_empty()) {
				common_parent = common_parent->get_owner();
			}

			// A connection that an instanced or inherited scene makes already.
			bool exists = false;
			for (Node *nl = common_parent; nl; nl = nl->get_owner()) {
				const Ref<SceneState> state = nl == p_owner ? nl->get_scene_inherited_state() : nl->get_scene_instance_state();
				if (state.is_valid() && state->is_connection_by_path(nl->get_path_to(p_node), signal_name, nl->get_path_to(target), method, false)) {
					exists = true;
					break;
				}
				if (nl == p_owner) {
					break;
				}
			}
			if (exists) {
				continue;
			}

			// The same, looked up by record in the consulted scenes.
			for (Node *nl = p_node; nl && !exists;) {
				if (nl == p_owner) {
					const Ref<SceneState> state = nl->get_scene_inherited_state();
					if (state.is_valid()) {
						const int from_node = state->find_node_by_path(nl->get_path_to(p_node));
						const int to_node = state->find_node_by_path(nl->get_path_to(target));
						exists = from_node >= 0 && to_node >= 0 && state->is_connection(from_node, signal_name, to_node, method);
					}
					break;
				}
				if (!nl->get_scene_file_path().is_empty()) {
					const Ref<SceneState> state = nl->get_scene_instance_state();
					if (state.is_valid()) {
						const int from_node = state->find_node_by_path(nl->get_path_to(p_node));
						const int to_node = state->find_node_by_path(nl->get_path_to(target));
						exists = from_node >= 0 && to_node >= 0 && state->is_connection(from_node, signal_name, to_node, method);
					}
				}
				nl = nl->get_owner();
			}
			if (exists) {
				continue;
			}

			int src_id;
			if (const int *idx = node_map.getptr(p_node)) {
				src_id = *idx;
			} else {
				src_id = FLAG_REF_IS_PATH | _intern_path_node(p_node, nodepath_map);
			}
			int dst_id;
			if (const int *idx = node_map.getptr(target)) {
				dst_id = *idx;
			} else {
				dst_id = FLAG_REF_IS_PATH | _intern_path_node(target, nodepath_map);
			}

			ConnectionRecord cd;
			cd.from = src_id;
			cd.to = dst_id;
			cd.method = _intern_name(method, name_map);
			cd.signal = _intern_name(signal_name, name_map);
			cd.flags = c.flags & ~CONNECT_FROM_INSTANCE;
			cd.unbinds = unbinds;
			for (const Variant &bind : binds) {
				cd.binds.push_back(_intern_value(bind, variant_map));
			}
			connections.push_back(cd);
		}
	}

	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_parse_connections(p_owner, p_node->get_child(i, true), name_map, variant_map, node_map, nodepath_map);
	}

	return OK;
}
