// SceneTree: named groups and the calls that reach every member of a group.

#include "scene/main/scene_tree.h"

#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"

#include <algorithm>

SceneTree::Group *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E) {
		E = group_table.insert(p_group, Group());
	}
	ERR_FAIL_COND_V_MSG(E->value.nodes.has(p_node), &E->value, "Already in group: " + String(p_group) + ".");
	E->value.nodes.push_back(p_node);
	E->value.order_dirty = true;
	return &E->value;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	ERR_FAIL_COND(!E);
	E->value.nodes.erase(p_node);
	if (E->value.nodes.is_empty()) {
		group_table.erase(p_group);
	}
}

bool SceneTree::has_group(const StringName &p_identifier) const {
	MutexLock lock(tree_lock);
	return group_table.has(p_identifier);
}

void SceneTree::_sort_group(Group &p_group) {
	if (!p_group.order_dirty) {
		return;
	}
	if (!p_group.nodes.is_empty()) {
		Node **ptr = p_group.nodes.ptrw();
		std::sort(ptr, ptr + p_group.nodes.size(), [](const Node *a, const Node *b) { return b->is_greater_than(a); });
	}
	p_group.order_dirty = false;
}

void SceneTree::_begin_group_call() {
	MutexLock lock(tree_lock);
	group_call_depth++;
}

void SceneTree::_end_group_call() {
	MutexLock lock(tree_lock);
	group_call_depth--;
	if (group_call_depth == 0) {
		nodes_removed_during_calls.clear();
	}
}

// Whether a node left the tree during the group calls in progress. Only the
// main thread adds to the set, and it is emptied only when no call is in
// progress, so the main thread reads it without the lock.
static bool _left_during_calls(const Mutex &p_lock, const HashSet<Node *> &p_removed, Node *p_node) {
	if (Thread::is_main_thread()) {
		return !p_removed.is_empty() && p_removed.has(p_node);
	}
	MutexLock lock(p_lock);
	return !p_removed.is_empty() && p_removed.has(p_node);
}

// A copy of the group's members in tree order; empty when there are none.
Vector<Node *> SceneTree::_sorted_group_members(const StringName &p_group) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E || E->value.nodes.is_empty()) {
		return Vector<Node *>();
	}
	_sort_group(E->value);
	return E->value.nodes;
}

// One group call over a copy of the members, last first when reversed:
// `next()` skips the members that left the tree meanwhile.
struct SceneTree::GroupWalk {
	SceneTree *tree;
	const Vector<Node *> &nodes;
	const bool reverse;
	int index = 0;

	GroupWalk(SceneTree *p_tree, const Vector<Node *> &p_nodes, bool p_reverse) :
			tree(p_tree), nodes(p_nodes), reverse(p_reverse) {
		tree->_begin_group_call();
	}
	~GroupWalk() {
		tree->_end_group_call();
	}

	Node *next() {
		const int count = nodes.size();
		while (index < count) {
			Node *node = nodes[reverse ? count - 1 - index : index];
			index++;
			if (!_left_during_calls(tree->tree_lock, tree->nodes_removed_during_calls, node)) {
				return node;
			}
		}
		return nullptr;
	}
};

void SceneTree::call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	Vector<Node *> nodes;
	{
		MutexLock lock(tree_lock);
		HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
		if (!E || E->value.nodes.is_empty()) {
			return;
		}

		if ((p_call_flags & GROUP_CALL_UNIQUE) && (p_call_flags & GROUP_CALL_DEFERRED)) {
			ERR_FAIL_COND(ugc_locked);
			UniqueGroupCall ug;
			ug.group = p_group;
			ug.call = p_function;
			if (pending_unique_calls.has(ug)) {
				return;
			}
			Vector<Variant> args;
			args.resize(p_argcount);
			for (int i = 0; i < p_argcount; i++) {
				args.write[i] = *p_args[i];
			}
			pending_unique_calls.insert(ug, args);
			return;
		}

		_sort_group(E->value);
		nodes = E->value.nodes;
	}

	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	GroupWalk walk(this, nodes, reverse);
	while (Node *node = walk.next()) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE(queue == nullptr);
			queue->push_callp(node, p_function, p_args, p_argcount);
		} else {
			Callable::CallError ce;
			node->callp(p_function, p_args, p_argcount, ce);
			if (ce.error != Callable::CallError::CALL_OK && ce.error != Callable::CallError::CALL_ERROR_INVALID_METHOD) {
				ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", node->get_name(), Variant::get_callable_error_text(Callable(node, p_function), p_args, p_argcount, ce)));
			}
		}
	}
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification) {
	const Vector<Node *> nodes = _sorted_group_members(p_group);
	if (nodes.is_empty()) {
		return;
	}

	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	GroupWalk walk(this, nodes, reverse);
	while (Node *node = walk.next()) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE(queue == nullptr);
			queue->push_notification(node, p_notification);
		} else {
			node->notification(p_notification, reverse);
		}
	}
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	const Vector<Node *> nodes = _sorted_group_members(p_group);
	if (nodes.is_empty()) {
		return;
	}

	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	GroupWalk walk(this, nodes, reverse);
	while (Node *node = walk.next()) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE(queue == nullptr);
			queue->push_set(node, p_name, p_value);
		} else {
			node->set(p_name, p_value);
		}
	}
}

void SceneTree::notify_group(const StringName &p_group, int p_notification) {
	notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification);
}

void SceneTree::set_group(const StringName &p_group, const String &p_name, const Variant &p_value) {
	set_group_flags(GROUP_CALL_DEFAULT, p_group, p_name, p_value);
}

// The condition reports of the script entries name the failed test alone.
#define _GROUP_CALL_ARG_CHECK(m_cond, m_text)                                                      \
	if (m_cond) {                                                                                  \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true."); \
		return Variant();                                                                          \
	}

static bool _is_number(const Variant *p_value) {
	return p_value->get_type() == Variant::INT || p_value->get_type() == Variant::FLOAT;
}

Variant SceneTree::_call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	_GROUP_CALL_ARG_CHECK(p_argcount < 3, "p_argcount < 3");
	_GROUP_CALL_ARG_CHECK(!_is_number(p_args[0]), "!p_args[0]->is_num()");
	_GROUP_CALL_ARG_CHECK(!p_args[1]->is_string(), "!p_args[1]->is_string()");
	_GROUP_CALL_ARG_CHECK(!p_args[2]->is_string(), "!p_args[2]->is_string()");

	const uint32_t flags = uint32_t(int64_t(*p_args[0]));
	const StringName group = *p_args[1];
	const StringName method = *p_args[2];
	call_group_flagsp(flags, group, method, p_args + 3, p_argcount - 3);
	return Variant();
}

Variant SceneTree::_call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	_GROUP_CALL_ARG_CHECK(p_argcount < 2, "p_argcount < 2");
	_GROUP_CALL_ARG_CHECK(!p_args[0]->is_string(), "!p_args[0]->is_string()");
	_GROUP_CALL_ARG_CHECK(!p_args[1]->is_string(), "!p_args[1]->is_string()");

	const StringName group = *p_args[0];
	const StringName method = *p_args[1];
	call_group_flagsp(GROUP_CALL_DEFAULT, group, method, p_args + 2, p_argcount - 2);
	return Variant();
}

#undef _GROUP_CALL_ARG_CHECK

TypedArray<Node> SceneTree::get_nodes_in_group(const StringName &p_group) {
	TypedArray<Node> ret;
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E) {
		return ret;
	}
	_sort_group(E->value);
	const int count = E->value.nodes.size();
	ret.resize(count);
	for (int i = 0; i < count; i++) {
		ret[i] = E->value.nodes[i];
	}
	return ret;
}

Vector<Node *> SceneTree::get_group_members(const StringName &p_group) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E) {
		return Vector<Node *>();
	}
	_sort_group(E->value);
	return E->value.nodes;
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	ERR_FAIL_NULL(p_list);
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E) {
		return;
	}
	_sort_group(E->value);
	for (Node *n : E->value.nodes) {
		p_list->push_back(n);
	}
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E || E->value.nodes.is_empty()) {
		return nullptr;
	}
	_sort_group(E->value);
	return E->value.nodes[0];
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::ConstIterator E = group_table.find(p_group);
	return E ? E->value.nodes.size() : 0;
}

void SceneTree::flush_unique_group_calls() {
	MutexLock lock(tree_lock);
	if (pending_unique_calls.is_empty()) {
		return;
	}
	ugc_locked = true;
	while (!pending_unique_calls.is_empty()) {
		// Taken out before the call, which runs without the lock: a unique call
		// requested meanwhile is refused while the flush runs.
		HashMap<UniqueGroupCall, Vector<Variant>, UniqueGroupCall>::Iterator E = pending_unique_calls.begin();
		const UniqueGroupCall key = E->key;
		const Vector<Variant> args = E->value;
		pending_unique_calls.erase(key);

		LocalVector<const Variant *> argptrs;
		argptrs.resize(args.size());
		for (int i = 0; i < args.size(); i++) {
			argptrs[i] = &args[i];
		}
		lock.temp_unlock();
		call_group_flagsp(GROUP_CALL_DEFAULT, key.group, key.call, argptrs.is_empty() ? nullptr : argptrs.ptr(), args.size());
		lock.temp_relock();
	}
	ugc_locked = false;
}

void SceneTree::call_input_groups(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport) {
	const Vector<Node *> nodes = _sorted_group_members(p_group);
	if (nodes.is_empty()) {
		return;
	}

	// Deepest and latest nodes first.
	GroupWalk walk(this, nodes, true);
	while (!(p_viewport && p_viewport->is_input_handled())) {
		Node *node = walk.next();
		if (node == nullptr) {
			break;
		}
		if (!node->can_process()) {
			continue;
		}
		switch (p_call_type) {
			case CALL_INPUT_TYPE_INPUT:
				node->_deliver_input(p_input);
				break;
			case CALL_INPUT_TYPE_SHORTCUT_INPUT:
				node->_deliver_shortcut_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_INPUT:
				node->_deliver_unhandled_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT:
				node->_deliver_unhandled_key_input(p_input);
				break;
		}
	}
}
