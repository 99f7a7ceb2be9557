// SceneTree: the frame steps, the process groups and their processing passes,
// the transform-change flush, the idle callbacks, the node hooks, the physics
// interpolation switch and the accessibility updates.

#include "scene/main/scene_tree.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "scene/3d/node_3d.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

#include <algorithm>

namespace {

constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;

// The batch key of a process group: its owner's thread-group order, and
// whether it runs on the worker pool.
struct ProcessGroupKey {
	int32_t order = 0;
	bool threaded = false;

	bool operator!=(const ProcessGroupKey &p_other) const { return order != p_other.order || threaded != p_other.threaded; }
};

} // namespace

/* Node hooks. */

void SceneTree::tree_changed() {
	emit_signal(tree_changed_name);
}

void SceneTree::node_added(Node *p_node) {
	emit_signal(node_added_name, p_node);
}

void SceneTree::node_removed(Node *p_node) {
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(node_removed_name, p_node);
	MutexLock lock(tree_lock);
	if (group_call_depth > 0) {
		nodes_removed_during_calls.insert(p_node);
	}
}

void SceneTree::node_renamed(Node *p_node) {
	emit_signal(node_renamed_name, p_node);
}

/* Process groups. */

void SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	MutexLock lock(tree_lock);
	ProcessGroup *pg = memnew(ProcessGroup);
	pg->owner_node = p_node;
	p_node->data.process_group = pg;
	process_group_list.push_back(pg);
	process_groups_unsorted = true;
}

void SceneTree::_remove_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_node->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	// Only an owner removes its group: the main group, or another owner's,
	// would be freed under the nodes that use it.
	ERR_FAIL_COND(pg->owner_node != p_node);
	pg->removed = true;
	pg->owner_node = nullptr;
	p_node->data.process_group = nullptr;
	process_groups_unsorted = true;
}

void SceneTree::add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &main_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		pg->process_nodes.push_back(p_node);
		pg->process_order_dirty = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		pg->physics_process_nodes.push_back(p_node);
		pg->physics_order_dirty = true;
	}
}

// Erases the node from the list, keeping the others in order. A node is
// listed at most once; the search runs from the back because a branch leaves
// the tree deepest and latest nodes first, which are the last ones listed.
static bool _erase_ordered(LocalVector<Node *> &r_list, Node *p_node) {
	for (uint32_t i = r_list.size(); i > 0; i--) {
		if (r_list[i - 1] == p_node) {
			r_list.remove_at(i - 1);
			return true;
		}
	}
	return false;
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &main_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		const bool found = _erase_ordered(pg->process_nodes, p_node);
		ERR_FAIL_COND(!found);
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		const bool found = _erase_ordered(pg->physics_process_nodes, p_node);
		ERR_FAIL_COND(!found);
	}
}

void SceneTree::_purge_and_sort_process_groups() {
	for (uint32_t i = 0; i < process_group_list.size();) {
		ProcessGroup *pg = process_group_list[i];
		if (pg->removed) {
			// The last entry moves into the slot, which is examined again.
			process_group_list[i] = process_group_list[process_group_list.size() - 1];
			process_group_list.resize(process_group_list.size() - 1);
			memdelete(pg);
		} else {
			i++;
		}
	}
	std::sort(process_group_list.ptr(), process_group_list.ptr() + process_group_list.size(), [](const ProcessGroup *a, const ProcessGroup *b) {
		const int32_t order_a = a->owner_node ? a->owner_node->data.process_thread_group_order : 0;
		const int32_t order_b = b->owner_node ? b->owner_node->data.process_thread_group_order : 0;
		if (order_a != order_b) {
			return order_a < order_b;
		}
		const bool sub_a = a->owner_node && a->owner_node->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
		const bool sub_b = b->owner_node && b->owner_node->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
		return sub_a && !sub_b;
	});
	process_groups_unsorted = false;
}

void SceneTree::process_one_group(ProcessGroup *p_group, bool p_physics) {
	p_group->group_call_queue.flush();

	LocalVector<Node *> &list = p_physics ? p_group->physics_process_nodes : p_group->process_nodes;
	if (list.is_empty()) {
		return;
	}
	bool &dirty = p_physics ? p_group->physics_order_dirty : p_group->process_order_dirty;
	if (dirty) {
		if (p_physics) {
			std::sort(list.ptr(), list.ptr() + list.size(), [](const Node *a, const Node *b) {
				const int32_t pa = a->data.physics_process_priority;
				const int32_t pb = b->data.physics_process_priority;
				return pa == pb ? b->is_greater_than(a) : pa < pb;
			});
		} else {
			std::sort(list.ptr(), list.ptr() + list.size(), [](const Node *a, const Node *b) {
				const int32_t pa = a->data.process_priority;
				const int32_t pb = b->data.process_priority;
				return pa == pb ? b->is_greater_than(a) : pa < pb;
			});
		}
		dirty = false;
	}

	// Handlers may add and remove nodes: walk a copy. The copy's buffer stays
	// with the group, so a steady tree allocates nothing here.
	LocalVector<Node *> &nodes = p_group->walk_copy;
	nodes.resize(list.size());
	memcpy(nodes.ptr(), list.ptr(), sizeof(Node *) * list.size());

	const uint32_t count = nodes.size();
	for (uint32_t i = 0; i < count; i++) {
		Node *n = nodes[i];
		// The removed set only grows on the main thread, which waits while
		// workers run, or which is the thread running this walk; the pass's
		// own depth keeps it from being emptied meanwhile.
		if (!nodes_removed_during_calls.is_empty() && nodes_removed_during_calls.has(n)) {
			continue;
		}
		if (!n->is_inside_tree() || !n->can_process()) {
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

	p_group->group_call_queue.flush();
}

void SceneTree::process_group_on_worker(uint32_t p_index, bool p_physics) {
	ProcessGroup *pg = sub_thread_batch[p_index];
	Node::set_current_process_thread_group(pg->owner_node);
	process_one_group(pg, p_physics);
	Node::set_current_process_thread_group(nullptr);
}

void SceneTree::run_process_groups(bool p_physics) {
	if (process_groups_unsorted) {
		_purge_and_sort_process_groups();
	}
	const uint32_t n = process_group_list.size();
	if (n == 0) {
		return;
	}
	process_pass++;
	_begin_group_call();

	auto key_of = [](const ProcessGroup *p_group) {
		ProcessGroupKey key;
		if (p_group->owner_node) {
			key.order = p_group->owner_node->data.process_thread_group_order;
			key.threaded = p_group->owner_node->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
		}
		return key;
	};
	const uint32_t message_flag = p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES;

	bool any_marked = false;
	uint32_t start = 0;
	ProcessGroupKey batch_key = key_of(process_group_list[0]);
	for (uint32_t i = 0; i <= n; i++) {
		const bool close = i == n || key_of(process_group_list[i]) != batch_key;
		if (close) {
			if (any_marked) {
				if (batch_key.threaded) {
					sub_thread_batch.clear();
					for (uint32_t j = start; j < i; j++) {
						if (process_group_list[j]->marked_pass == process_pass && !process_group_list[j]->removed) {
							sub_thread_batch.push_back(process_group_list[j]);
						}
					}
					if (!sub_thread_batch.is_empty()) {
						WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
						if (pool) {
							WorkerThreadPool::GroupID id = pool->add_method_group_task(this, &SceneTree::process_group_on_worker, p_physics, sub_thread_batch.size(), -1, true, String());
							pool->wait_for_group_task_completion(id);
						} else {
							// Without a pool the calling thread stands in for the workers.
							for (uint32_t j = 0; j < sub_thread_batch.size(); j++) {
								process_group_on_worker(j, p_physics);
							}
						}
					}
				} else {
					for (uint32_t j = start; j < i; j++) {
						ProcessGroup *pg = process_group_list[j];
						// A group whose owner left during this batch is skipped.
						if (pg->marked_pass == process_pass && !pg->removed) {
							process_one_group(pg, p_physics);
						}
					}
				}
			}
			if (i == n) {
				break;
			}
			start = i;
			batch_key = key_of(process_group_list[i]);
		}

		ProcessGroup *pg = process_group_list[i];
		if (pg->removed) {
			continue;
		}
		bool mark = !(p_physics ? pg->physics_process_nodes : pg->process_nodes).is_empty();
		if (!mark && pg->group_call_queue.has_messages()) {
			mark = pg == &main_process_group || (pg->owner_node && (uint32_t(pg->owner_node->data.process_thread_messages) & message_flag));
		}
		if (mark) {
			pg->marked_pass = process_pass;
			any_marked = true;
		}
	}

	_end_group_call();
}

/* Transform changes. */

void SceneTree::flush_transform_changes() {
	// One entry at a time: the lock is released while the node is notified, so
	// that its handler may wait for threads that use the tree.
	MutexLock lock(tree_lock);
	while (SelfList<Node> *entry = transform_notify_list.first()) {
		transform_notify_list.remove(entry);
		Node *node = entry->self();
		lock.temp_unlock();
		node->notification(NOTIFICATION_TRANSFORM_CHANGED);
		lock.temp_relock();
	}
}

void SceneTree::transform_notify_link(SelfList<Node> *p_entry) {
	ERR_FAIL_NULL(p_entry);
	MutexLock lock(tree_lock);
	if (!p_entry->in_list()) {
		transform_notify_list.add(p_entry);
	}
}

void SceneTree::transform_notify_unlink(SelfList<Node> *p_entry) {
	ERR_FAIL_NULL(p_entry);
	MutexLock lock(tree_lock);
	if (p_entry->in_list()) {
		transform_notify_list.remove(p_entry);
	}
}

/* Physics interpolation. */

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	physics_interpolation_requested = p_enabled;
	if (p_enabled == physics_interpolation_active) {
		return;
	}
	physics_interpolation_active = p_enabled;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->set_physics_interpolation_enabled(p_enabled);
	}
	if (fti_traversal) {
		fti_traversal->set_enabled(root, p_enabled);
	}
	if (root) {
		root->reset_physics_interpolation();
	}
}

void SceneTree::client_interpolation_add(SelfList<Node3D> *p_elem) {
	ERR_FAIL_NULL(p_elem);
	if (!p_elem->in_list()) {
		client_interpolated_nodes.add_last(p_elem);
	}
}

void SceneTree::client_interpolation_remove(SelfList<Node3D> *p_elem) {
	ERR_FAIL_NULL(p_elem);
	client_interpolated_nodes.remove(p_elem);
}

/* Frame steps. */

void SceneTree::_flush_message_queue() {
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->flush();
	}
}

void SceneTree::_call_idle_callbacks() {
	for (int i = 0; i < idle_callback_count; i++) {
		idle_callback_table[i]();
	}
}

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_set_tree(this);
}

void SceneTree::before_physics_step() {
	if (!physics_interpolation_active) {
		return;
	}
	flush_transform_changes();
	if (fti_traversal) {
		fti_traversal->physics_tick_prepare();
	}
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->interpolation_tick();
	}
}

bool SceneTree::physics_process(double p_time) {
	frame_counter++;
	flush_transform_changes();
	if (MainLoop::physics_process(p_time)) {
		quit_requested = true;
	}
	last_physics_delta = p_time;

	static const StringName physics_frame_name("physics_frame", true);
	emit_signal(physics_frame_name);

	static const StringName picking_group("_picking_viewports", true);
	static const StringName picking_method("_process_picking", true);
	call_group_flagsp(GROUP_CALL_DEFAULT, picking_group, picking_method, nullptr, 0);

	run_process_groups(true);
	flush_unique_group_calls();
	_flush_message_queue();

	step_timers(p_time, true);
	step_tweens(p_time, true);

	flush_transform_changes();
	_flush_delete_queue();
	_call_idle_callbacks();

	return quit_requested.load();
}

void SceneTree::after_physics_step() {
	if (!physics_interpolation_active) {
		return;
	}
	flush_transform_changes();
	SelfList<Node3D> *elem = client_interpolated_nodes.first();
	while (elem) {
		SelfList<Node3D> *next = elem->next();
		if (!elem->self()->update_client_physics_interpolation_data()) {
			client_interpolated_nodes.remove(elem);
		}
		elem = next;
	}
}

bool SceneTree::process(double p_time) {
	if (fti_traversal && fti_traversal->is_enabled()) {
		flush_transform_changes();
		fti_traversal->frame_pass(root, true);
	}
	if (MainLoop::process(p_time)) {
		quit_requested = true;
	}
	last_process_delta = p_time;

	if (multiplayer_poll) {
		// Gathered first: a poll may reconfigure the interfaces.
		LocalVector<Ref<MultiplayerAPI>> polled;
		polled.push_back(default_multiplayer);
		for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : path_multiplayers) {
			polled.push_back(E.value);
		}
		for (Ref<MultiplayerAPI> &api : polled) {
			if (api.is_valid()) {
				api->poll();
			}
		}
	}

	static const StringName process_frame_name("process_frame", true);
	emit_signal(process_frame_name);

	_flush_message_queue();
	flush_transform_changes();

	run_process_groups(false);
	flush_unique_group_calls();
	_flush_message_queue();
	flush_transform_changes();

	if (pending_scene_id.is_valid()) {
		_flush_scene_change();
	}

	step_timers(p_time, false);
	step_tweens(p_time, false);

	flush_transform_changes();
	_flush_delete_queue();

	run_accessibility_update();
	_call_idle_callbacks();

	if (fti_traversal) {
		fti_traversal->frame_pass(root, false);
	}
	if (physics_interpolation_active) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->interpolation_pre_draw(true);
		}
	}

	return quit_requested.load();
}

void SceneTree::finalize() {
	_flush_delete_queue();
	flush_unique_group_calls();

	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
		_flush_delete_queue();
	}

	MainLoop::finalize();

	_release_timers_and_tweens();
}

void SceneTree::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_OS_MEMORY_WARNING:
		case NOTIFICATION_TRANSLATION_CHANGED:
		case NOTIFICATION_WM_ABOUT:
		case NOTIFICATION_CRASH:
		case NOTIFICATION_OS_IME_UPDATE:
		case NOTIFICATION_APPLICATION_RESUMED:
		case NOTIFICATION_APPLICATION_PAUSED:
		case NOTIFICATION_APPLICATION_FOCUS_IN:
		case NOTIFICATION_APPLICATION_FOCUS_OUT: {
			if (root) {
				root->propagate_notification(p_notification);
			}
		} break;
		default:
			break;
	}
}

/* Accessibility. */

bool SceneTree::is_accessibility_supported() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr || DisplayServer::accessibility_get_mode() == 2) {
		return false;
	}
	return ds->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER);
}

bool SceneTree::is_accessibility_enabled() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr || !ds->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER)) {
		return false;
	}
	switch (DisplayServer::accessibility_get_mode()) {
		case 0:
			return ds->accessibility_screen_reader_active() == 1;
		case 1:
			return true;
		default:
			return false;
	}
}

void SceneTree::force_accessibility_update() {
	accessibility_update_forced = true;
}

void SceneTree::accessibility_notify_change(const Node *p_node, bool p_remove) {
	if (!p_node) {
		return;
	}
	// Nodes of sub-thread groups may report while the main thread updates.
	MutexLock lock(tree_lock);
	if (p_remove) {
		accessibility_pending_nodes.erase(p_node->get_instance_id());
	} else {
		accessibility_pending_nodes.insert(p_node->get_instance_id());
	}
}

void SceneTree::run_accessibility_update() {
	if (!is_accessibility_enabled()) {
		return;
	}
	const uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	if (!accessibility_update_forced) {
		const uint64_t interval = accessibility_updates_per_second > 0 ? uint64_t(1000 / accessibility_updates_per_second) : 0;
		if (now - accessibility_last_update_msec < interval) {
			return;
		}
	}
	accessibility_update_forced = false;
	accessibility_last_update_msec = now;
	DisplayServer::get_singleton()->accessibility_update_if_active(callable_mp(this, &SceneTree::process_accessibility_changes));
}

void SceneTree::process_accessibility_changes(int p_window_id) {
	LocalVector<ObjectID> pending;
	{
		MutexLock lock(tree_lock);
		for (const ObjectID &id : accessibility_pending_nodes) {
			pending.push_back(id);
		}
	}
	LocalVector<ObjectID> done;
	for (const ObjectID &id : pending) {
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (node == nullptr) {
			done.push_back(id);
			continue;
		}
		Window *window = node->get_first_non_popup_window();
		Window *own_window = node->get_window();
		if (window == nullptr || own_window == nullptr || !own_window->is_visible()) {
			done.push_back(id);
			continue;
		}
		if (window->get_window_id() != p_window_id) {
			continue; // Left for its own window's update.
		}
		node->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
		done.push_back(id);
	}
	{
		MutexLock lock(tree_lock);
		for (const ObjectID &id : done) {
			accessibility_pending_nodes.erase(id);
		}
	}

	DisplayServer *ds = DisplayServer::get_singleton();
	Window *focus_window = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(p_window_id)));
	if (focus_window == nullptr) {
		return;
	}
	const DisplayServer::WindowID popup_id = ds->window_get_active_popup();
	if (popup_id != DisplayServer::INVALID_WINDOW_ID) {
		Window *popup = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(popup_id)));
		if (popup && focus_window->is_ancestor_of(popup)) {
			focus_window = popup;
		}
	}
	// Embedded sub-windows and GUI focus owners come with controls; until then
	// the window itself holds the focus.
	Node *focus_node = focus_window;
	ds->accessibility_update_set_focus(focus_node->get_focused_accessibility_element());
}
