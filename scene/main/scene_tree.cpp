#include "scene/main/scene_tree.h"

#include "core/object/class_db_binding.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/window.h"

#include <algorithm>

SceneTree *SceneTree::singleton = nullptr;

void SceneTree::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("queue_delete", "obj"), &SceneTree::queue_delete);

	ADD_SIGNAL(MethodInfo("tree_changed"));
	ADD_SIGNAL(MethodInfo("node_added", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ADD_SIGNAL(MethodInfo("node_removed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ADD_SIGNAL(MethodInfo("node_renamed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
}

void SceneTree::tree_changed() {
	static const StringName name("tree_changed", true);
	emit_signal(name);
}

void SceneTree::node_added(Node *p_node) {
	static const StringName name("node_added", true);
	emit_signal(name, p_node);
}

void SceneTree::node_removed(Node *p_node) {
	static const StringName name("node_removed", true);
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(name, p_node);
	if (nodes_removed_on_group_call_lock) {
		nodes_removed_on_group_call.insert(p_node);
	}
}

void SceneTree::node_renamed(Node *p_node) {
	static const StringName name("node_renamed", true);
	emit_signal(name, p_node);
}

SceneTree::Group *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(group_mutex);
	Group *g = group_map.getptr(p_group);
	if (!g) {
		g = &group_map.insert(p_group, Group())->value;
	}
	for (Node *n : g->nodes) {
		if (n == p_node) {
			ERR_FAIL_V_MSG(g, "Already in group: " + String(p_group) + ".");
		}
	}
	g->nodes.push_back(p_node);
	g->changed = true;
	return g;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(group_mutex);
	Group *g = group_map.getptr(p_group);
	ERR_FAIL_NULL(g);
	for (uint32_t i = 0; i < g->nodes.size(); i++) {
		if (g->nodes[i] == p_node) {
			g->nodes.remove_at(i);
			break;
		}
	}
	if (g->nodes.is_empty()) {
		group_map.erase(p_group);
	}
}

bool SceneTree::has_group(const StringName &p_identifier) const {
	return group_map.has(p_identifier);
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	MutexLock lock(group_mutex);
	Group *g = group_map.getptr(p_group);
	if (!g) {
		return;
	}
	if (g->changed) {
		std::sort(g->nodes.ptr(), g->nodes.ptr() + g->nodes.size(), [](const Node *a, const Node *b) { return b->is_greater_than(a); });
		g->changed = false;
	}
	for (Node *n : g->nodes) {
		p_list->push_back(n);
	}
}

void SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	MutexLock lock(group_mutex);
	ProcessGroup *pg = memnew(ProcessGroup);
	pg->owner = p_node;
	p_node->data.process_group = pg;
	process_groups.push_back(pg);
	process_groups_dirty = true;
}

void SceneTree::_remove_process_group(Node *p_node) {
	MutexLock lock(group_mutex);
	ProcessGroup *pg = p_node->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	pg->removed = true;
	pg->owner = nullptr;
	p_node->data.process_group = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(group_mutex);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		pg->nodes.push_back(p_node);
		pg->node_order_dirty = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		pg->physics_nodes.push_back(p_node);
		pg->physics_node_order_dirty = true;
	}
}

static bool _erase_ordered(LocalVector<Node *> &r_list, Node *p_node) {
	for (uint32_t i = 0; i < r_list.size(); i++) {
		if (r_list[i] == p_node) {
			r_list.remove_at(i);
			return true;
		}
	}
	return false;
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(group_mutex);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		const bool found = _erase_ordered(pg->nodes, p_node);
		ERR_FAIL_COND(!found);
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		const bool found = _erase_ordered(pg->physics_nodes, p_node);
		ERR_FAIL_COND(!found);
	}
}

void SceneTree::queue_delete(Object *p_object) {
	if (p_object == nullptr) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_object\" is null.");
		return;
	}
	MutexLock lock(group_mutex);
	p_object->_set_queued_for_deletion();
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(group_mutex);
	for (uint32_t i = 0; i < delete_queue.size(); i++) {
		Object *obj = ObjectDB::get_instance(delete_queue[i]);
		if (obj) {
			memdelete(obj);
		}
	}
	delete_queue.clear();
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (root) {
		root->_propagate_pause_change(p_enabled);
	}
}

void SceneTree::add_current_scene(Node *p_current) {
	current_scene = p_current;
	root->add_child(p_current);
}

void SceneTree::_accessibility_notify_change(const Node *p_node, bool p_remove) {
	if (!p_node) {
		return;
	}
	if (p_remove) {
		accessibility_changed_nodes.erase(p_node->get_instance_id());
	} else {
		accessibility_changed_nodes.insert(p_node->get_instance_id());
	}
}

void SceneTree::_process_group(ProcessGroup *p_group, bool p_physics) {
	p_group->call_queue.flush();
	LocalVector<Node *> &list = p_physics ? p_group->physics_nodes : p_group->nodes;
	bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
	if (dirty) {
		std::stable_sort(list.ptr(), list.ptr() + list.size(), [p_physics](const Node *a, const Node *b) {
			const int pa = p_physics ? a->get_physics_process_priority() : a->get_process_priority();
			const int pb = p_physics ? b->get_physics_process_priority() : b->get_process_priority();
			if (pa != pb) {
				return pa < pb;
			}
			return b->is_greater_than(a);
		});
		dirty = false;
	}
	// Handlers may change the list: walk a copy.
	LocalVector<Node *> nodes = list;
	for (Node *n : nodes) {
		if (nodes_removed_on_group_call.has(n) || !n->is_inside_tree() || !n->can_process()) {
			continue;
		}
		if (p_physics) {
			if (n->is_physics_processing_internal()) {
				n->notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			if (n->is_physics_processing()) {
				n->notification(Node::NOTIFICATION_PHYSICS_PROCESS);
			}
		} else {
			if (n->is_processing_internal()) {
				n->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			if (n->is_processing()) {
				n->notification(Node::NOTIFICATION_PROCESS);
			}
		}
	}
	p_group->call_queue.flush();
}

void SceneTree::_process_groups(bool p_physics) {
	nodes_removed_on_group_call_lock++;
	_process_group(&default_process_group, p_physics);
	for (uint32_t i = 0; i < process_groups.size(); i++) {
		if (!process_groups[i]->removed) {
			_process_group(process_groups[i], p_physics);
		}
	}
	nodes_removed_on_group_call_lock--;
	if (nodes_removed_on_group_call_lock == 0) {
		nodes_removed_on_group_call.clear();
	}
}

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_set_tree(this);
}

bool SceneTree::physics_process(double p_time) {
	physics_process_time = p_time;
	bool quit = MainLoop::physics_process(p_time);
	_process_groups(true);
	_flush_delete_queue();
	return quit;
}

bool SceneTree::process(double p_time) {
	process_time = p_time;
	bool quit = MainLoop::process(p_time);
	_process_groups(false);
	_flush_delete_queue();
	return quit;
}

void SceneTree::finalize() {
	_flush_delete_queue();
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
	_flush_delete_queue();
	MainLoop::finalize();
}

SceneTree::SceneTree() {
	if (singleton == nullptr) {
		singleton = this;
	}
	root = memnew(Window);
	root->set_name("root");
}

SceneTree::~SceneTree() {
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
	for (ProcessGroup *pg : process_groups) {
		memdelete(pg);
	}
	process_groups.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
