// Node: process thread groups, and the calls that reach a node safely from
// any thread (queued on the node's process group, or run at once when the
// calling thread may touch the node).

#include "scene/main/node.h"

#include "core/os/thread.h"

/* Group membership. */

void Node::_add_process_group() {
	data.tree->_add_process_group(this);
}

void Node::_remove_process_group() {
	data.tree->_remove_process_group(this);
}

// Takes this node and its inheriting descendants out of their process lists,
// children before their parent.
void Node::_remove_tree_from_process_thread_group() {
	for (KeyValue<StringName, Node *> &K : data.children) {
		if (K.value->data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
			continue;
		}
		K.value->_remove_tree_from_process_thread_group();
	}
	if (_is_any_processing()) {
		_remove_from_process_thread_group();
	}
}

// Gives this node and its inheriting descendants the owner and its group, and
// files the processing ones in that group's lists.
void Node::_add_tree_to_process_thread_group(Node *p_owner) {
	data.process_thread_group_owner = p_owner;
	if (p_owner != nullptr) {
		data.process_group = p_owner->data.process_group;
	} else {
		data.process_group = data.tree->get_default_process_group();
	}
	if (_is_any_processing()) {
		_add_to_process_thread_group();
	}

	for (KeyValue<StringName, Node *> &K : data.children) {
		if (K.value->data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
			continue;
		}
		K.value->_add_tree_to_process_thread_group(p_owner);
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	ERR_FAIL_INDEX(p_mode, PROCESS_THREAD_GROUP_SUB_THREAD + 1);
	if (data.process_thread_group == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_thread_group = p_mode;
		return;
	}

	_remove_tree_from_process_thread_group();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		_remove_process_group();
	}

	data.process_thread_group = p_mode;

	Node *owner = nullptr;
	if (p_mode != PROCESS_THREAD_GROUP_INHERIT) {
		owner = this;
		_add_process_group();
	} else if (data.parent) {
		owner = data.parent->data.process_thread_group_owner;
	}

	_add_tree_to_process_thread_group(owner);
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int p_order) {
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (is_inside_tree() && data.process_thread_group_owner == this) {
		data.tree->process_groups_unsorted = true;
	}
}

void Node::set_process_thread_messages(BitField<ProcessThreadMessages> p_flags) {
	ERR_FAIL_COND_MSG(int64_t(p_flags) & ~int64_t(FLAG_PROCESS_THREAD_MESSAGES_ALL), "Unknown process thread message flags.");
	data.process_thread_messages = p_flags;
}

/* Deferred calls on the node's group. */

void Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND(!is_inside_tree());
	SceneTree::ProcessGroup *pg = (SceneTree::ProcessGroup *)data.process_group;
	ERR_FAIL_NULL(pg);
	pg->group_call_queue.push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_COND(!is_inside_tree());
	SceneTree::ProcessGroup *pg = (SceneTree::ProcessGroup *)data.process_group;
	ERR_FAIL_NULL(pg);
	pg->group_call_queue.push_set(this, p_property, p_value);
}

void Node::notify_deferred_thread_group(int p_notification) {
	ERR_FAIL_COND(!is_inside_tree());
	SceneTree::ProcessGroup *pg = (SceneTree::ProcessGroup *)data.process_group;
	ERR_FAIL_NULL(pg);
	pg->group_call_queue.push_notification(this, p_notification);
}

/* Calls that run at once when the caller may touch the node. */

bool Node::_is_accessible_from_caller_thread() const {
	if (current_process_thread_group == nullptr) {
		// No group runs on this thread: the main thread may touch every node,
		// any other thread only nodes outside a tree.
		return Thread::is_main_thread() || !data.tree;
	}
	return current_process_thread_group == data.process_thread_group_owner;
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (_is_accessible_from_caller_thread()) {
		Callable::CallError ce;
		callp(p_method, p_args, p_argcount, ce);
		if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, ce) + ".");
		}
	} else {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (_is_accessible_from_caller_thread()) {
		set(p_property, p_value);
	} else {
		set_deferred_thread_group(p_property, p_value);
	}
}

void Node::notify_thread_safe(int p_notification) {
	if (_is_accessible_from_caller_thread()) {
		notification(p_notification);
	} else {
		notify_deferred_thread_group(p_notification);
	}
}

/* Variadic entry points for scripts. */

// Checks the method-name argument shared by both entry points; false with r_error set when it is wrong.
static bool _node_check_method_argument(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_node_check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	const StringName method = *p_args[0];
	call_deferred_thread_groupp(method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_node_check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	const StringName method = *p_args[0];
	call_thread_safep(method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

/* Property list. */

void Node::_validate_property(PropertyInfo &p_property) const {
	// A node that inherits its group owns no group: its order and message
	// flags are neither stored nor shown.
	if ((p_property.name == "process_thread_group_order" || p_property.name == "process_thread_messages") && data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
		p_property.usage = 0;
	}
}
