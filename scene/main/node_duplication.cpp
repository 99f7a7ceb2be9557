// Node: detached copies of a branch, and putting another node in a node's place.

#include "scene/main/node.h"
#include "scene/main/instance_placeholder.h"
#include "scene/resources/packed_scene.h"

#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"

Node *Node::duplicate(int p_flags) const {
	Node *dupe = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(dupe, nullptr, "Failed to duplicate node.");

	if (p_flags & DUPLICATE_SCRIPTS) {
		_duplicate_scripts(this, dupe);
	}
	// Properties and connections come after the whole structure exists, so
	// that references into the branch can be mapped to the copies.
	_duplicate_properties(this, this, dupe, p_flags);
	if (p_flags & DUPLICATE_SIGNALS) {
		_duplicate_signals(this, dupe);
	}
	return dupe;
}

Node *Node::_duplicate(int p_flags, HashMap<const Node *, Node *> *r_duplimap) const {
	Node *node = nullptr;
	bool instantiated = false;

	if (const InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(const_cast<Node *>(this))) {
		InstancePlaceholder *copy = memnew(InstancePlaceholder);
		copy->set_instance_path(placeholder->get_instance_path());
		node = copy;
	} else if ((p_flags & DUPLICATE_USE_INSTANTIATION) && !get_scene_file_path().is_empty()) {
		// The copy is a fresh instance of the node's scene file.
		Ref<PackedScene> res = ResourceLoader::load(get_scene_file_path());
		ERR_FAIL_COND_V(res.is_null(), nullptr);
		node = res->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
		ERR_FAIL_NULL_V(node, nullptr);
		node->set_scene_instance_load_placeholder(get_scene_instance_load_placeholder());
		instantiated = true;
	} else {
		Object *obj = ClassDB::instantiate(get_class());
		ERR_FAIL_NULL_V(obj, nullptr);
		node = Object::cast_to<Node>(obj);
		if (!node) {
			memdelete(obj);
			ERR_FAIL_NULL_V(node, nullptr);
		}
	}

	if (!get_scene_file_path().is_empty()) {
		node->set_scene_file_path(get_scene_file_path());
		node->data.editable_instance = data.editable_instance;
	}

	// Nodes added from outside the scene below the instance's own nodes; the
	// instance does not make them, so they are copied one by one below.
	LocalVector<const Node *> hidden_roots;
	if (instantiated) {
		LocalVector<const Node *> visited;
		HashSet<const Node *> instance_roots;
		visited.push_back(this);
		instance_roots.insert(this);
		for (uint32_t v = 0; v < visited.size(); v++) {
			const Node *current = visited[v];
			for (int i = 0; i < current->get_child_count(); i++) {
				const Node *child = current->get_child(i);
				if (!instance_roots.has(child->get_owner())) {
					const Node *child_parent = child->get_parent();
					if (child_parent && child_parent != this && child->get_owner() != child_parent) {
						hidden_roots.push_back(child);
					}
					continue;
				}
				visited.push_back(child);
				if (!child->get_scene_file_path().is_empty()) {
					instance_roots.insert(child);
				}
			}
		}
		for (const Node *E : visited) {
			if (E->get_scene_file_path().is_empty()) {
				continue;
			}
			Node *duplicated_node = node->get_node_or_null(get_path_to(E));
			ERR_CONTINUE(!duplicated_node);
			duplicated_node->data.editable_instance = E->data.editable_instance;
		}
	}

	if (get_name() != StringName()) {
		node->set_name(get_name());
	}

	if (p_flags & DUPLICATE_GROUPS) {
		for (const KeyValue<StringName, GroupData> &E : data.groups) {
			node->add_to_group(E.key, E.value.persistent);
		}
	}

	for (int i = 0; i < get_child_count(); i++) {
		Node *child = get_child(i);
		if (instantiated && child->get_owner() == this) {
			continue; // The instance made it already.
		}
		Node *dup = child->_duplicate(p_flags, r_duplimap);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		node->add_child(dup);
		if (i < node->get_child_count() - 1) {
			node->move_child(dup, i);
		}
	}

	for (const Node *E : hidden_roots) {
		Node *parent_copy = node->get_node(get_path_to(E->get_parent()));
		if (!parent_copy) {
			memdelete(node);
			return nullptr;
		}
		Node *dup = E->_duplicate(p_flags, r_duplimap);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		parent_copy->add_child(dup);
		const int pos = E->get_index(false);
		if (pos < parent_copy->get_child_count() - 1) {
			parent_copy->move_child(dup, pos);
		}
	}

	if (r_duplimap) {
		r_duplimap->insert(this, node);
	}
	return node;
}

void Node::_duplicate_scripts(const Node *p_original, Node *p_copy) const {
	bool valid = false;
	const Variant script = p_original->get(StringName("script"), &valid);
	if (valid) {
		p_copy->set(StringName("script"), script);
	}

	for (int i = 0; i < p_original->get_child_count(); i++) {
		Node *copy_child = p_copy->get_child(i);
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_scripts(p_original->get_child(i), copy_child);
	}
}

void Node::_duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const {
	List<PropertyInfo> props;
	p_original->get_property_list(&props);

	for (const PropertyInfo &E : props) {
		if (!(p_flags & DUPLICATE_INTERNAL_STATE) && !(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		if (E.name == "script") {
			continue;
		}

		Variant value = p_original->get(E.name);
		if (value.get_type() != Variant::OBJECT) {
			value = value.duplicate(true);
		}

		if (E.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
			const Resource *res = Object::cast_to<Resource>(value.get_validated_object());
			if (res) {
				p_copy->set(E.name, Variant(res->duplicate().ptr()));
			}
			continue;
		}

		if (value.get_type() == Variant::ARRAY && Array(value).get_typed_builtin() == Variant::OBJECT) {
			Array arr = value;
			for (int i = 0; i < arr.size(); i++) {
				Node *element = Object::cast_to<Node>(arr[i]);
				if (element && (element == p_root || p_root->is_ancestor_of(element))) {
					arr[i] = p_copy->get_node_or_null(p_original->get_path_to(element));
				}
			}
			p_copy->set(E.name, arr);
			continue;
		}

		Node *referenced = Object::cast_to<Node>(value);
		if (referenced && (referenced == p_root || p_root->is_ancestor_of(referenced))) {
			p_copy->set(E.name, p_copy->get_node_or_null(p_original->get_path_to(referenced)));
			continue;
		}

		p_copy->set(E.name, value);
	}

	for (int i = 0; i < p_original->get_child_count(); i++) {
		Node *copy_child = p_copy->get_child(i);
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_original->get_child(i), copy_child, p_flags);
	}
}

void Node::_duplicate_signals(const Node *p_original, Node *p_copy) const {
	if (this != p_original && !p_original->is_ancestor_of(this)) {
		return;
	}

	List<const Node *> process_list;
	process_list.push_back(this);
	while (!process_list.is_empty()) {
		const Node *n = process_list.front()->get();
		process_list.erase(process_list.front());

		List<Connection> connections;
		n->get_all_signal_connections(&connections);

		for (const Connection &E : connections) {
			if (!(E.flags & CONNECT_PERSIST)) {
				continue;
			}
			const NodePath emitter_path = p_original->get_path_to(n);
			Node *copy_emitter = p_copy->get_node(emitter_path);

			Node *target = Object::cast_to<Node>(E.callable.get_object());
			if (!target) {
				continue;
			}
			const NodePath target_path = p_original->get_path_to(target);
			if (target_path.is_empty()) {
				continue;
			}
			Node *copy_target = p_copy->has_node(target_path) ? p_copy->get_node(target_path) : target;

			if (copy_emitter && copy_target && E.callable.get_method() != StringName()) {
				Callable copy_callable(copy_target, E.callable.get_method());
				const StringName signal_name = E.signal.get_name();
				if (copy_emitter->is_connected(signal_name, copy_callable)) {
					continue;
				}
				const int unbound = E.callable.get_unbound_arguments_count();
				if (unbound > 0) {
					copy_callable = copy_callable.unbind(unbound);
				}
				const Array bound = E.callable.get_bound_arguments();
				if (!bound.is_empty()) {
					copy_callable = copy_callable.bindv(bound);
				}
				copy_emitter->connect(signal_name, copy_callable, E.flags);
			}
		}

		for (int i = 0; i < n->get_child_count(true); i++) {
			process_list.push_back(n->get_child(i, true));
		}
	}
}

/* Replacement. */

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	if (p_node == nullptr) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_node\" is null.");
		return;
	}
	ERR_FAIL_COND(p_node->data.parent);
	// A node cannot take the place of itself or of a node inside its own
	// branch: its children would be moved into it forever, or it would
	// become its own descendant.
	ERR_FAIL_COND_MSG(p_node == this || p_node->is_ancestor_of(this), "A node can't be replaced by itself or by one of its ancestors.");

	List<Node *> owned;
	if (data.owned) {
		owned = *data.owned;
	}
	List<Node *> owned_by_owner;
	Node *owner = (data.owner == this) ? p_node : data.owner;

	if (p_keep_groups) {
		List<GroupInfo> groups;
		get_groups(&groups);
		for (const GroupInfo &E : groups) {
			p_node->add_to_group(E.name, E.persistent);
		}
	}

	_replace_connections_target(p_node);

	if (data.owner) {
		for (int i = 0; i < get_child_count(true); i++) {
			_collect_owned_by(data.owner, get_child(i, true), owned_by_owner);
		}
		_clean_up_owner();
	}

	Node *parent = data.parent;
	const int index_in_parent = get_index(false);

	if (data.parent) {
		parent->remove_child(this);
		parent->add_child(p_node);
		parent->move_child(p_node, index_in_parent);
	}

	emit_signal(StringName("replacing_by"), p_node);

	while (get_child_count(true)) {
		Node *child = get_child(0, true);
		remove_child(child);
		if (child->data.internal_mode == INTERNAL_MODE_DISABLED) {
			Node *child_owner = child->get_owner() == this ? p_node : child->get_owner();
			child->set_owner(nullptr);
			p_node->add_child(child);
			child->set_owner(child_owner);
		}
	}

	p_node->set_owner(owner);
	for (Node *E : owned) {
		if (E->data.owner != p_node) {
			E->set_owner(p_node);
		}
	}
	for (Node *E : owned_by_owner) {
		if (E->data.owner != owner) {
			E->set_owner(owner);
		}
	}

	p_node->set_scene_file_path(get_scene_file_path());
}

void Node::_replace_connections_target(Node *p_new_target) {
	List<Connection> cl;
	get_signals_connected_to_this(&cl);

	for (const Connection &c : cl) {
		if (!(c.flags & CONNECT_PERSIST)) {
			continue;
		}
		Object *emitter = c.signal.get_object();
		const StringName method = c.callable.get_method();
		emitter->disconnect(c.signal.get_name(), Callable(this, method));

		bool valid = p_new_target->has_method(method);
		if (!valid) {
			const Script *script = Object::cast_to<Script>(p_new_target->get_script().get_validated_object());
			valid = !script || script->has_method(method);
		}
		if (valid) {
			emitter->connect(c.signal.get_name(), Callable(p_new_target, method), c.flags);
		} else {
			ERR_CONTINUE_MSG(true, vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", emitter->get_class(), c.signal.get_name(), get_class(), method));
		}
	}
}

void Node::_collect_owned_by(Node *p_owner, Node *p_node, List<Node *> &r_list) {
	if (p_node->get_owner() == p_owner) {
		r_list.push_back(p_node);
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_collect_owned_by(p_owner, p_node->get_child(i, true), r_list);
	}
}
