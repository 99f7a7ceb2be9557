// Turning a scene state into a tree of nodes.
//
// One pass over the node records creates, instances or finds each node and
// gives it its properties, groups, name, parent and owner. Properties that
// name other nodes are collected and resolved once the whole tree exists;
// then local-to-scene resources finish their set-up, signals are connected,
// nodes that found no parent are deleted and editable instances are marked.
//
// The state itself is a shared template (every instance of a loaded scene
// reads it, possibly on several threads), so nothing here writes to it except
// the node path cache of the editor's edit states: stored arrays and
// dictionaries are copied before their resources are localised, and a node id
// that differs from the stored one is used for this call only.

#include "core/io/missing_resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/templates/local_vector.h"
#include "scene/3d/node_3d.h"
#include "scene/2d/node_2d.h"
#include "scene/gui/control.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

namespace {

// The connection flag of connections that instantiation makes for the nodes of
// instanced and inherited scenes; packing removes it. Not bound for scripts.
constexpr uint32_t CONNECT_FROM_INSTANCE = 32;

// Sub-scenes nest through PackedScene::instantiate; past this depth the call
// is refused rather than run the thread out of stack.
constexpr int MAX_INSTANCE_NESTING = 128;

// The states being instantiated on this thread, outermost first.
thread_local LocalVector<const SceneState *> instantiating_states;

// Enters one state's instantiation on this thread; refuses a state that is
// already being instantiated further out (a scene that instances itself,
// directly or through the scenes it instances or inherits).
class NestingGuard {
	bool entered = false;

public:
	bool enter(const SceneState *p_state) {
		for (const SceneState *E : instantiating_states) {
			ERR_FAIL_COND_V_MSG(E == p_state, false, vformat("Scene \"%s\" instances itself, directly or through the scenes it instances or inherits.", p_state->get_path()));
		}
		ERR_FAIL_COND_V_MSG(int(instantiating_states.size()) >= MAX_INSTANCE_NESTING, false, vformat("Scene \"%s\" is nested more than %d scene instances deep.", p_state->get_path(), MAX_INSTANCE_NESTING));
		instantiating_states.push_back(p_state);
		entered = true;
		return true;
	}
	~NestingGuard() {
		if (entered) {
			instantiating_states.resize(instantiating_states.size() - 1);
		}
	}
};

// The object a value holds as a T, or null.
template <typename T>
Ref<T> ref_of(const Variant &p_value) {
	return Ref<T>(Object::cast_to<T>(p_value.get_validated_object()));
}

// A property holding node paths, set once the whole tree exists.
struct PendingNodePathProperty {
	ObjectID base;
	StringName property;
	Variant value;
};

// Scene node -> (source resource -> its local resource), both in insertion order.
typedef HashMap<Node *, Resource::DuplicateRemapCacheT> LocalResourceCache;

// What localising one property value needs to know about its record.
struct LocalizeContext {
	LocalResourceCache &cache;
	Node *node = nullptr;
	Node *scene_node = nullptr; // The node the local resources belong to.
	bool from_other_scene = false; // The node was made by an instanced or inherited scene.
	StringName property;
	SceneState::GenEditState edit_state = SceneState::GEN_EDIT_STATE_DISABLED;
};

bool contains_local_resource(const Array &p_array) {
	for (int i = 0; i < p_array.size(); i++) {
		const Resource *res = Object::cast_to<Resource>(p_array[i].get_validated_object());
		if (res && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

// The local resource of p_resource for p_for_scene: the one already made, else
// p_fallback reused (it is the value the node had from its own scene), else a
// new copy.
Ref<Resource> get_remap_resource(const Ref<Resource> &p_resource, LocalResourceCache &p_cache, const Ref<Resource> &p_fallback, Node *p_for_scene) {
	ERR_FAIL_COND_V(p_resource.is_null(), Ref<Resource>());

	Resource::DuplicateRemapCacheT &remap = p_cache[p_for_scene];
	if (const Ref<Resource> *found = remap.getptr(p_resource)) {
		return *found;
	}

	// The fallback is reused unless another source already took it.
	bool reuse_fallback = p_fallback.is_valid() && p_fallback->is_local_to_scene() && p_fallback->get_class() == p_resource->get_class();
	if (reuse_fallback) {
		for (const KeyValue<Ref<Resource>, Ref<Resource>> &E : remap) {
			if (E.value == p_fallback) {
				reuse_fallback = false;
				break;
			}
		}
	}

	if (reuse_fallback) {
		Ref<Resource> local = p_fallback;
		local->reset_state();
		List<PropertyInfo> plist;
		p_resource->get_property_list(&plist);
		for (const PropertyInfo &E : plist) {
			if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
				continue;
			}
			Variant value = p_resource->get(E.name);
			const Ref<Resource> sub = ref_of<Resource>(value);
			if (sub.is_valid() && sub->is_local_to_scene()) {
				const Ref<Resource> sub_fallback = ref_of<Resource>(local->get(E.name));
				value = Variant(get_remap_resource(sub, p_cache, sub_fallback, local->get_local_scene()).ptr());
			}
			local->set(E.name, value);
		}
		// Map entries stay where they are while the cache grows.
		remap[p_resource] = local;
		return local;
	}

	Ref<Resource> local = p_resource->duplicate_for_scene(p_for_scene, remap);
	remap[p_resource] = local;
	return local;
}

Variant localize_resource_value(const Variant &p_value, LocalizeContext &p_context) {
	const Ref<Resource> res = ref_of<Resource>(p_value);
	if (res.is_null() || !res->is_local_to_scene()) {
		return p_value;
	}

	if (p_context.from_other_scene) {
		const Ref<Resource> fallback = ref_of<Resource>(p_context.node->get(p_context.property));
		return Variant(get_remap_resource(res, p_context.cache, fallback, p_context.scene_node).ptr());
	}

	Resource::DuplicateRemapCacheT &remap = p_context.cache[p_context.scene_node];
	if (const Ref<Resource> *found = remap.getptr(res)) {
		return Variant(found->ptr());
	}
	if (p_context.edit_state == SceneState::GEN_EDIT_STATE_MAIN) {
		Ref<Resource> prepared = res;
		prepared->configure_for_scene(p_context.scene_node, remap);
		remap[res] = res;
		return Variant(res.ptr());
	}
	const Ref<Resource> local = res->duplicate_for_scene(p_context.scene_node, remap);
	remap[res] = local;
	return Variant(local.ptr());
}

Array &localize_resources_in_array(Array &p_array, LocalizeContext &p_context) {
	for (int i = 0; i < p_array.size(); i++) {
		const Variant element = p_array[i];
		if (element.get_type() == Variant::OBJECT) {
			p_array[i] = localize_resource_value(element, p_context);
		}
	}
	return p_array;
}

Dictionary &localize_resources_in_dictionary(Dictionary &p_dictionary, LocalizeContext &p_context) {
	Array keys = p_dictionary.keys();
	Array values = p_dictionary.values();
	if (contains_local_resource(values) || contains_local_resource(keys)) {
		keys = keys.duplicate(true);
		values = values.duplicate(true);
		localize_resources_in_array(keys, p_context);
		localize_resources_in_array(values, p_context);
		p_dictionary.clear();
		for (int i = 0; i < keys.size(); i++) {
			p_dictionary[keys[i]] = values[i];
		}
	}
	return p_dictionary;
}

// The first node, pre-order from p_node (internal children included), that is
// p_node or owned by it and carries p_id.
Node *find_owned_node_by_unique_id(Node *p_node, int32_t p_id) {
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (!stack.is_empty()) {
		Node *current = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if ((current == p_node || current->get_owner() == p_node) && current->get_unique_scene_id() == p_id) {
			return current;
		}
		const LocalVector<Node *> &children = current->iterate_children();
		for (uint32_t i = children.size(); i > 0; i--) {
			stack.push_back(children[i - 1]);
		}
	}
	return nullptr;
}

// Drops the pinned-property names that no longer name a stored property.
void prune_pinned_properties(Node *p_node) {
	static const StringName pinned_meta("_edit_pinned_properties_");
	Array pinned = p_node->get_meta(pinned_meta, Array());
	if (pinned.is_empty()) {
		return;
	}
	HashSet<StringName> storable;
	p_node->get_storable_properties(storable);
	for (int i = pinned.size() - 1; i >= 0; i--) {
		if (!storable.has(pinned[i])) {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		p_node->remove_meta(pinned_meta);
	}
}

// The node that p_path leads to from p_base, as a value (null when none).
Variant resolve_path_value(Node *p_base, const Variant &p_path) {
	return p_base->get_node_or_null(NodePath(p_path));
}

// Converts a typed container's keys or values when they hold nodes.
bool holds_nodes(uint32_t p_builtin, const StringName &p_class_name) {
	return p_builtin == Variant::OBJECT && ClassDB::is_parent_class(p_class_name, StringName("Node"));
}

} // namespace

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));

	NestingGuard nesting;
	if (!nesting.enter(this)) {
		return nullptr;
	}

	// The index checks below name these tables' sizes in their reports.
	const int sname_count = names.size();
	const int prop_count = variants.size();
	const int path_count = node_paths.size();
	const StringName *snames = names.ptr();
	const Variant *props = variants.ptr();
	const NodeRecord *nd = nodes.ptr();

	static const StringName script_name("script");
	static const StringName pinned_meta("_edit_pinned_properties_");
	static const StringName missing_resources_meta("_missing_resources");

	const PackedScene::GenEditState sub_edit_state = p_edit_state == GEN_EDIT_STATE_DISABLED ? PackedScene::GEN_EDIT_STATE_DISABLED : PackedScene::GEN_EDIT_STATE_INSTANCE;
	const bool create_missing = ResourceLoader::is_creating_missing_resources_if_class_unavailable_enabled();
	const bool gen_node_path_cache = p_edit_state != GEN_EDIT_STATE_DISABLED && node_path_cache.is_empty();

	// The created-node table lives on the heap: the node count comes from data.
	// Entries of records not handled yet read as no node.
	LocalVector<Node *> ret_nodes;
	ret_nodes.resize(nc);
	for (int i = 0; i < nc; i++) {
		ret_nodes[i] = nullptr;
	}

	LocalVector<PendingNodePathProperty> deferred_node_paths;
	LocalResourceCache resources_local_to_scene;
	List<Node *> stray_instances;
	bool recovery_warned = false;

	// On failure the nodes made so far belong to no result: the root (with
	// everything attached below it), the strays and a node not attached yet.
	Node *unattached = nullptr;
	struct FailureCleanup {
		LocalVector<Node *> &ret_nodes;
		List<Node *> &strays;
		Node *&unattached;
		bool armed = true;
		~FailureCleanup() {
			if (!armed) {
				return;
			}
			if (unattached && unattached != ret_nodes[0]) {
				memdelete(unattached);
			}
			for (Node *E : strays) {
				memdelete(E);
			}
			if (ret_nodes[0]) {
				memdelete(ret_nodes[0]);
			}
		}
	} cleanup{ ret_nodes, stray_instances, unattached };

	// Nodes found by path from the root: the stored path, else the id path.
	auto node_at_path = [&](int p_k) -> Node * {
		Node *root = ret_nodes[0];
		if (!root) {
			return nullptr;
		}
		Node *found = root->get_node_or_null(node_paths[p_k]);
		if (!found) {
			found = _recover_node_path_index(root, p_k);
		}
		return found;
	};

	for (int i = 0; i < nc; i++) {
		const NodeRecord &n = nd[i];
		unattached = nullptr;

		ERR_FAIL_INDEX_V(n.name, sname_count, nullptr);

		Node *parent = nullptr;
		if (i == 0) {
			ERR_FAIL_COND_V_MSG(n.parent != -1, nullptr, vformat("Invalid scene: root node %s cannot specify a parent node.", snames[n.name]));
			ERR_FAIL_COND_V_MSG(n.type == TYPE_INSTANTIATED && base_scene_idx < 0, nullptr, vformat("Invalid scene: root node %s in an instance, but there's no base scene.", snames[n.name]));
		} else {
			ERR_FAIL_COND_V_MSG(n.parent == -1, nullptr, vformat("Invalid scene: node %s does not specify its parent node.", snames[n.name]));
			if (_is_no_node(n.parent)) {
				// The parent was not saved: the node has none here.
			} else if (n.parent & FLAG_REF_IS_PATH) {
				ERR_FAIL_INDEX_V(n.parent & FLAG_MASK, path_count, nullptr);
				parent = node_at_path(n.parent & FLAG_MASK);
			} else {
				ERR_FAIL_INDEX_V(n.parent & FLAG_MASK, nc, nullptr);
				parent = ret_nodes[n.parent & FLAG_MASK];
			}
		}

		Node *node = nullptr;
		MissingNode *missing_node = nullptr;
		bool inherited_root = false;
		int32_t unique_id = i < node_ids.size() ? node_ids[i] : 0;

		if (i == 0 && base_scene_idx >= 0) {
			Ref<PackedScene> sdata;
			if (base_scene_idx < prop_count) {
				sdata = ref_of<PackedScene>(props[base_scene_idx]);
			}
			ERR_FAIL_COND_V(sdata.is_null(), nullptr);
			node = sdata->instantiate(sub_edit_state);
			ERR_FAIL_NULL_V(node, nullptr);
			unattached = node;
			if (p_edit_state != GEN_EDIT_STATE_DISABLED) {
				node->set_scene_inherited_state(sdata->get_state());
			}
			inherited_root = true;
		} else if (n.instance >= 0) {
			ERR_FAIL_INDEX_V(n.instance & FLAG_MASK, prop_count, nullptr);
			if (n.instance & FLAG_INSTANCE_IS_PLACEHOLDER) {
				const String scene_path = props[n.instance & FLAG_MASK];
				if (!instantiate_placeholders_immediately) {
					InstancePlaceholder *ip = memnew(InstancePlaceholder);
					ip->set_instance_path(scene_path);
					node = ip;
				} else {
					const Ref<PackedScene> sdata = ResourceLoader::load(scene_path, "PackedScene", ResourceFormatLoader::CACHE_MODE_REUSE);
					if (sdata.is_valid()) {
						node = sdata->instantiate(sub_edit_state);
						ERR_FAIL_NULL_V(node, nullptr);
					} else if (create_missing) {
						missing_node = memnew(MissingNode);
						missing_node->set_original_scene(scene_path);
						missing_node->set_recording_properties(true);
						node = missing_node;
					} else {
						ERR_FAIL_V_MSG(nullptr, "Placeholder scene is missing.");
					}
				}
				node->set_scene_instance_load_placeholder(true);
			} else {
				const Ref<PackedScene> sdata = ref_of<PackedScene>(props[n.instance & FLAG_MASK]);
				if (sdata.is_valid()) {
					node = sdata->instantiate(sub_edit_state);
					ERR_FAIL_NULL_V_MSG(node, nullptr, vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
				} else if (create_missing) {
					missing_node = memnew(MissingNode);
					missing_node->set_recording_properties(true);
					node = missing_node;
				} else {
					ERR_FAIL_V_MSG(nullptr, "Scene instance is missing.");
				}
			}
			unattached = node;
		} else if (n.type == TYPE_INSTANTIATED) {
			// A node of an instanced or inherited scene: found, not made.
			if (parent) {
				Node *s = parent->_get_child_by_name(snames[n.name]);
				if (i >= node_ids.size()) {
					node = s;
				} else if (s) {
					// A node renamed back or re-created keeps its own id; the
					// stored template is not touched.
					node = s;
					unique_id = s->get_unique_scene_id();
				} else if (unique_id != 0) {
					if (!recovery_warned) {
						recovery_warned = true;
						WARN_PRINT(vformat("%sA node in the scene this one inherits from has been removed or moved, so a recovery process needs to take place. Please re-save this scene to avoid the cost of this process next time.", path.is_empty() ? String() : path + ": "));
					}
					Node *base = parent;
					while (base->get_parent() && base != ret_nodes[0] && base->get_scene_file_path().is_empty()) {
						base = base->get_parent();
					}
					node = find_owned_node_by_unique_id(base, unique_id);
				}
			}
		} else {
			ERR_FAIL_INDEX_V(n.type, sname_count, nullptr);
			Object *obj = ClassDB::instantiate(snames[n.type]);
			node = Object::cast_to<Node>(obj);
			if (!node) {
				if (obj) {
					memdelete(obj);
				}
				if (create_missing) {
					missing_node = memnew(MissingNode);
					missing_node->set_original_class(snames[n.type]);
					missing_node->set_recording_properties(true);
					node = missing_node;
				} else {
					WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", snames[n.name], snames[n.type]));
					const Node *parent_node = (n.parent >= 0 && n.parent < nc) ? ret_nodes[n.parent] : nullptr;
					if (parent_node && Object::cast_to<Control>(parent_node)) {
						node = memnew(Control);
					} else if (parent_node && Object::cast_to<Node2D>(parent_node)) {
						node = memnew(Node2D);
					} else if (parent_node && Object::cast_to<Node3D>(parent_node)) {
						node = memnew(Node3D);
					} else {
						node = memnew(Node);
					}
				}
			}
			unattached = node;
		}

		if (!node) {
			ret_nodes[i] = nullptr;
			continue;
		}

		if (i < node_ids.size()) {
			node->set_unique_scene_id(unique_id);
		}

		// Properties.
		{
			Node *scene_node = node;
			if (i != 0 && node->get_scene_file_path().is_empty()) {
				scene_node = node->get_owner() ? node->get_owner() : ret_nodes[0];
			}
			LocalizeContext localize{ resources_local_to_scene, node, scene_node, n.type == TYPE_INSTANTIATED, StringName(), p_edit_state };
			Dictionary missing_resource_properties;

			const PropertyRecord *nprops = n.properties.ptr();
			const int nprop_count = n.properties.size();
			for (int j = 0; j < nprop_count; j++) {
				ERR_FAIL_INDEX_V(nprops[j].value, prop_count, nullptr);

				if (nprops[j].name & FLAG_PROP_IS_NODE_PATH) {
					const uint32_t name_idx = nprops[j].name & PROP_NAME_MASK;
					ERR_FAIL_INDEX_V(name_idx, (uint32_t)sname_count, nullptr);
					if (node->get_scene_instance_load_placeholder()) {
						node->set(snames[name_idx], props[nprops[j].value]);
					} else {
						deferred_node_paths.push_back({ node->get_instance_id(), snames[name_idx], props[nprops[j].value] });
					}
					continue;
				}

				ERR_FAIL_INDEX_V(nprops[j].name, sname_count, nullptr);
				const StringName &pname = snames[nprops[j].name];

				if (pname == script_name) {
					// The script's own values survive the change of script.
					List<Pair<StringName, Variant>> old_state;
					if (node->get_script_instance()) {
						node->get_script_instance()->get_property_state(old_state);
					}
					node->set_script(props[nprops[j].value]);
					for (const Pair<StringName, Variant> &E : old_state) {
						node->set(E.first, E.second);
					}
					continue;
				}

				localize.property = pname;
				Variant value = props[nprops[j].value];
				if (value.get_type() == Variant::OBJECT) {
					if (Object::cast_to<Resource>(value.get_validated_object())) {
						value = localize_resource_value(value, localize);
					}
				} else if (inherited_root) {
					value = value.duplicate(true);
				}

				if (value.get_type() == Variant::ARRAY) {
					const Array stored = value;
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					Array work;
					if (valid && current.get_type() == Variant::ARRAY) {
						const Array current_array = current;
						if (current_array.is_same_typed(stored)) {
							work = stored.duplicate();
						} else {
							work = Array(stored, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
						}
					} else {
						work = stored.duplicate();
					}
					value = localize_resources_in_array(work, localize);
				} else if (value.get_type() == Variant::DICTIONARY) {
					const Dictionary stored = value;
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					Dictionary work;
					if (valid && current.get_type() == Variant::DICTIONARY) {
						const Dictionary current_dictionary = current;
						if (current_dictionary.is_same_typed(stored)) {
							work = stored.duplicate();
						} else {
							work = Dictionary(stored, current_dictionary.get_typed_key_builtin(), current_dictionary.get_typed_key_class_name(), current_dictionary.get_typed_key_script(),
									current_dictionary.get_typed_value_builtin(), current_dictionary.get_typed_value_class_name(), current_dictionary.get_typed_value_script());
						}
					} else {
						work = stored.duplicate();
					}
					value = localize_resources_in_dictionary(work, localize);
				}

				if (create_missing && Object::cast_to<MissingResource>(value.get_validated_object())) {
					missing_resource_properties[pname] = value;
					continue;
				}
				node->set(pname, value);
			}

			if (!missing_resource_properties.is_empty()) {
				node->set_meta(missing_resources_meta, missing_resource_properties);
			}
		}

		// Groups.
		for (int j = 0; j < n.groups.size(); j++) {
			ERR_FAIL_INDEX_V(n.groups[j], sname_count, nullptr);
			node->add_to_group(snames[n.groups[j]], true);
		}

		// Name and parent, for nodes this record made (or the root).
		if (n.instance >= 0 || n.type != TYPE_INSTANTIATED || i == 0) {
			if (i == 0) {
				node->_set_name_nocheck(snames[n.name]);
			} else if (parent) {
				parent->_add_child_nocheck(node, snames[n.name]);
				unattached = nullptr;
				if (n.index >= 0 && n.index < parent->get_child_count(true) - 1) {
					parent->move_child(node, n.index);
				}
			} else {
				// Deleted once the tree is done.
				stray_instances.push_back(node);
				unattached = nullptr;
			}
		}

		// Owner.
		if (n.owner >= 0 && !_is_no_node(n.owner)) {
			Node *owner = nullptr;
			if (n.owner & FLAG_REF_IS_PATH) {
				ERR_FAIL_INDEX_V(n.owner & FLAG_MASK, path_count, nullptr);
				owner = node_at_path(n.owner & FLAG_MASK);
			} else {
				ERR_FAIL_INDEX_V(n.owner & FLAG_MASK, nc, nullptr);
				owner = ret_nodes[n.owner & FLAG_MASK];
			}
			if (owner) {
				node->_set_owner_nocheck(owner);
				if (node->is_unique_name_in_owner()) {
					node->_acquire_unique_name_in_owner();
				}
			}
		}

		if (p_edit_state == GEN_EDIT_STATE_MAIN) {
			prune_pinned_properties(node);
		} else if (node->has_meta(pinned_meta)) {
			node->remove_meta(pinned_meta);
		}

		if (missing_node) {
			missing_node->set_recording_properties(false);
		}

		ret_nodes[i] = node;
		if (i == 0) {
			unattached = nullptr;
		}
		if (gen_node_path_cache && ret_nodes[0]) {
			node_path_cache[ret_nodes[0]->get_path_to(node)] = i;
		}
	}

	// Node-path properties, now that every node exists.
	for (const PendingNodePathProperty &E : deferred_node_paths) {
		Node *base = Object::cast_to<Node>(ObjectDB::get_instance(E.base));
		ERR_CONTINUE_MSG(!base, vformat("Failed to set deferred property '%s' as the base node disappeared.", E.property));
		if (E.value.get_type() == Variant::DICTIONARY) {
			bool valid = false;
			const Variant current = base->get(E.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", E.property, base->get_name()));
			const Dictionary stored = E.value;
			Dictionary converted = Dictionary(current).duplicate();
			const bool convert_keys = holds_nodes(converted.get_typed_key_builtin(), converted.get_typed_key_class_name());
			const bool convert_values = holds_nodes(converted.get_typed_value_builtin(), converted.get_typed_value_class_name());
			for (const Variant &key : stored.get_key_list()) {
				const Variant value = stored[key];
				converted[convert_keys ? resolve_path_value(base, key) : key] = convert_values ? resolve_path_value(base, value) : value;
			}
			base->set(E.property, converted);
		} else if (E.value.get_type() == Variant::ARRAY) {
			bool valid = false;
			const Variant current = base->get(E.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", E.property, base->get_name()));
			const Array stored = E.value;
			Array converted = Array(current).duplicate();
			converted.resize(stored.size());
			for (int j = 0; j < stored.size(); j++) {
				converted[j] = resolve_path_value(base, stored[j]);
			}
			base->set(E.property, converted);
		} else {
			base->set(E.property, resolve_path_value(base, E.value));
		}
	}

	// Local-to-scene resources finish their set-up.
	for (KeyValue<Node *, Resource::DuplicateRemapCacheT> &E : resources_local_to_scene) {
		for (KeyValue<Ref<Resource>, Ref<Resource>> &R : E.value) {
			R.value->setup_local_to_scene();
		}
	}

	// Connections.
	const uint32_t extra_flags = p_edit_state == GEN_EDIT_STATE_MAIN ? uint32_t(CONNECT_PERSIST) : uint32_t(CONNECT_PERSIST | CONNECT_FROM_INSTANCE);
	const ConnectionRecord *cdata = connections.ptr();
	for (int i = 0; i < connections.size(); i++) {
		const ConnectionRecord &c = cdata[i];

		Node *cfrom = nullptr;
		if (c.from & FLAG_REF_IS_PATH) {
			ERR_FAIL_INDEX_V(c.from & FLAG_MASK, path_count, nullptr);
			cfrom = node_at_path(c.from & FLAG_MASK);
		} else {
			ERR_FAIL_INDEX_V(c.from & FLAG_MASK, nc, nullptr);
			cfrom = ret_nodes[c.from & FLAG_MASK];
		}
		Node *cto = nullptr;
		if (c.to & FLAG_REF_IS_PATH) {
			ERR_FAIL_INDEX_V(c.to & FLAG_MASK, path_count, nullptr);
			cto = node_at_path(c.to & FLAG_MASK);
		} else {
			ERR_FAIL_INDEX_V(c.to & FLAG_MASK, nc, nullptr);
			cto = ret_nodes[c.to & FLAG_MASK];
		}
		if (!cfrom || !cto) {
			continue;
		}

		ERR_FAIL_INDEX_V(c.signal, sname_count, nullptr);
		ERR_FAIL_INDEX_V(c.method, sname_count, nullptr);
		Callable callable(cto, snames[c.method]);
		Array binds;
		for (int j = 0; j < c.binds.size(); j++) {
			ERR_FAIL_INDEX_V(c.binds[j], prop_count, nullptr);
			binds.push_back(props[c.binds[j]]);
		}
		if (!binds.is_empty()) {
			callable = callable.bindv(binds);
		}
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		}
		cfrom->connect(snames[c.signal], callable, uint32_t(c.flags) | extra_flags);
	}

	cleanup.armed = false;

	// Nodes whose parent was not found.
	for (Node *E : stray_instances) {
		memdelete(E);
	}

	for (int i = 0; i < editable_instances.size(); i++) {
		Node *ei = ret_nodes[0]->get_node_or_null(editable_instances[i]);
		if (ei) {
			ret_nodes[0]->set_editable_instance(ei, true);
		}
	}

	return ret_nodes[0];
}

Node *SceneState::_recover_node_path_index(Node *p_root, int p_k) const {
	if (p_k < 0 || p_k >= id_paths.size()) {
		return nullptr;
	}
	const Vector<int32_t> &ids = id_paths[p_k];
	Vector<StringName> string_path;
	// Keeps the states of sub-scenes alive while they are read.
	Ref<SceneState> holder;
	const SceneState *ss = this;

	for (int j = 0; j < ids.size(); j++) {
		int idx = ss->node_ids.find(ids[j]);
		// The id may belong to a node of the scenes this one inherits.
		int base_depth = 0;
		while (idx < 0) {
			if (ss->base_scene_idx < 0 || ss->base_scene_idx >= ss->variants.size() || base_depth++ >= MAX_INSTANCE_NESTING) {
				return nullptr;
			}
			const Ref<PackedScene> sdata = ref_of<PackedScene>(ss->variants[ss->base_scene_idx]);
			if (sdata.is_null() || sdata->get_state().is_null()) {
				return nullptr;
			}
			holder = sdata->get_state();
			ss = holder.ptr();
			idx = ss->node_ids.find(ids[j]);
		}
		ERR_FAIL_COND_V(idx >= ss->nodes.size(), nullptr);

		const NodePath node_path = ss->get_node_path(idx);
		for (int e = 0; e < node_path.get_name_count(); e++) {
			string_path.push_back(node_path.get_name(e));
		}

		if (j < ids.size() - 1) {
			const NodeRecord &nd = ss->nodes[idx];
			ERR_FAIL_COND_V(nd.instance < 0, nullptr);
			ERR_FAIL_COND_V(nd.instance & FLAG_INSTANCE_IS_PLACEHOLDER, nullptr);
			Ref<PackedScene> sdata;
			if ((nd.instance & FLAG_MASK) < ss->variants.size()) {
				sdata = ref_of<PackedScene>(ss->variants[nd.instance & FLAG_MASK]);
			}
			ERR_FAIL_COND_V(sdata.is_null(), nullptr);
			if (sdata->get_state().is_null()) {
				return nullptr;
			}
			holder = sdata->get_state();
			ss = holder.ptr();
		}
	}

	return p_root->get_node_or_null(NodePath(string_path, false));
}
