#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "core/io/resource.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "scene/main/viewport.h"
#include "servers/display/display_server.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

#include <algorithm>

std::atomic<uint32_t> Node::node_hrcr_count{ 0 };
thread_local Node *Node::current_process_thread_group = nullptr;

// A required object argument that is null: reported with the argument's name.
#define NODE_FAIL_REQUIRED(m_param, m_name)                                                          \
	if ((m_param) == nullptr) [[unlikely]] {                                                         \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_name "\" is null."); \
		return;                                                                                      \
	} else                                                                                           \
		((void)0)
#define NODE_FAIL_REQUIRED_V(m_param, m_name, m_retval)                                              \
	if ((m_param) == nullptr) [[unlikely]] {                                                         \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_name "\" is null."); \
		return m_retval;                                                                             \
	} else                                                                                           \
		((void)0)


namespace {
// Names the node emits and reads, interned once.
struct NodeNames {
	StringName ready{ "ready", true };
	StringName renamed{ "renamed", true };
	StringName tree_entered{ "tree_entered", true };
	StringName tree_exiting{ "tree_exiting", true };
	StringName tree_exited{ "tree_exited", true };
	StringName child_entered_tree{ "child_entered_tree", true };
	StringName child_exiting_tree{ "child_exiting_tree", true };
	StringName child_order_changed{ "child_order_changed", true };
	StringName dot{ ".", true };
	StringName dotdot{ "..", true };
};

const NodeNames &_node_names() {
	static const NodeNames names;
	return names;
}

// A name that starts with the percent sign names a unique node of an owner.
_FORCE_INLINE_ bool _is_unique_name(const StringName &p_name) {
	const StringName::_Data *d = p_name._get_data();
	return d && d->name.length() > 0 && d->name[0] == '%';
}
} // namespace

#define SN(m_name) _node_names().m_name

// The flag word starts with every bit clear except physics interpolated,
// ready first, auto-translating and the three stale or inherited marks.
Node::Data::Data() :
		process_mode(PROCESS_MODE_INHERIT),
		physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_INHERIT),
		auto_translate_mode(AUTO_TRANSLATE_MODE_INHERIT),
		physics_processing(false),
		processing(false),
		physics_processing_internal(false),
		processing_internal(false),
		processing_input(false),
		processing_shortcut_input(false),
		processing_unhandled_input(false),
		processing_unhandled_key_input(false),
		physics_interpolated(true),
		physics_interpolation_reset_requested(false),
		physics_interpolated_client_side(false),
		use_identity_transform(false),
		use_placeholder(false),
		display_folded(false),
		editable_instance(false),
		ready_notified(false),
		ready_first(true),
		is_auto_translating(true),
		auto_translate_dirty(true),
		translation_domain_inherited(true),
		translation_domain_dirty(true) {
}

/*************************************************************************/
/* Tree structure and child order                                        */
/*************************************************************************/

static _FORCE_INLINE_ int _zone_rank(int32_t p_internal_mode) {
	// Front 0, external 1, back 2.
	return p_internal_mode == Node::INTERNAL_MODE_FRONT ? 0 : (p_internal_mode == Node::INTERNAL_MODE_BACK ? 2 : 1);
}

bool Node::ComparatorByIndex::operator()(const Node *p_a, const Node *p_b) const {
	const int ra = _zone_rank(p_a->data.internal_mode);
	const int rb = _zone_rank(p_b->data.internal_mode);
	if (ra != rb) {
		return ra < rb;
	}
	return p_a->data.index < p_b->data.index;
}

void Node::_update_children_cache_impl() const {
	data.children_cache.resize(data.children.size());
	uint32_t i = 0;
	for (const KeyValue<StringName, Node *> &E : data.children) {
		data.children_cache[i++] = E.value;
	}
	std::stable_sort(data.children_cache.ptr(), data.children_cache.ptr() + data.children_cache.size(), ComparatorByIndex());
	data.internal_children_front_count_cache = 0;
	data.external_children_count_cache = 0;
	data.internal_children_back_count_cache = 0;
	for (Node *child : data.children_cache) {
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = data.internal_children_front_count_cache++;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = data.internal_children_back_count_cache++;
				break;
			default:
				child->data.index = data.external_children_count_cache++;
				break;
		}
	}
	data.children_cache_dirty = false;
}

bool Node::_is_ancestor_or_self(const Node *p_node) const {
	for (const Node *n = p_node; n; n = n->data.parent) {
		if (n == this) {
			return true;
		}
	}
	return false;
}

void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	NODE_FAIL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");
	// A free root is its own topmost ancestor; adding one of this node's
	// ancestors would close a cycle.
	ERR_FAIL_COND_MSG(p_child->_is_ancestor_or_self(this), vformat("Can't add child '%s' to '%s': the child is an ancestor of the node.", p_child->get_name(), get_name()));
	ERR_FAIL_COND_MSG(p_internal != INTERNAL_MODE_DISABLED && p_internal != INTERNAL_MODE_FRONT && p_internal != INTERNAL_MODE_BACK, vformat("Invalid internal mode %d: expected 0 (disabled), 1 (front) or 2 (back).", (int)p_internal));

	const StringName old_name = p_child->data.name;
	_validate_child_name(p_child, p_force_readable_name);
	if ((p_child->data.name == StringName()) || (data.children.has(p_child->data.name) && data.children[p_child->data.name] != p_child)) {
		// No free name could be generated: the child stays as it was.
		p_child->data.name = old_name;
		ERR_FAIL_MSG(vformat("Can't add child of class '%s' to '%s': no free name could be generated for it.", p_child->get_class(), get_name()));
	}
	_add_child_nocheck(p_child, p_child->data.name, p_internal);
}

void Node::_add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode) {
	p_child->data.name = p_name;
	data.children.insert(p_name, p_child);

	p_child->data.internal_mode = p_internal_mode;
	switch (p_internal_mode) {
		case INTERNAL_MODE_FRONT:
			p_child->data.index = data.internal_children_front_count_cache++;
			break;
		case INTERNAL_MODE_BACK:
			p_child->data.index = data.internal_children_back_count_cache++;
			break;
		default:
			p_child->data.index = data.external_children_count_cache++;
			break;
	}
	p_child->data.parent = this;

	if (!data.children_cache_dirty) {
		bool append = false;
		switch (p_internal_mode) {
			case INTERNAL_MODE_FRONT:
				append = data.external_children_count_cache == 0 && data.internal_children_back_count_cache == 0;
				break;
			case INTERNAL_MODE_BACK:
				append = true;
				break;
			default:
				append = data.internal_children_back_count_cache == 0;
				break;
		}
		if (append) {
			data.children_cache.push_back(p_child);
		} else {
			data.children_cache_dirty = true;
		}
	}

	p_child->notification(NOTIFICATION_PARENTED);

	if (data.tree) {
		const ObjectID child_id = p_child->get_instance_id();
		p_child->_set_tree(data.tree);
		if (!ObjectDB::get_instance(child_id)) {
			// The child freed itself while entering; its removal has been announced.
			return;
		}
	}

	add_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SN(child_order_changed));
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	NODE_FAIL_REQUIRED(p_sibling, "rp_sibling");
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	Node *parent = data.parent;
	parent->add_child(p_sibling, p_force_readable_name, InternalMode(data.internal_mode));
	if (p_sibling->data.parent != parent) {
		return;
	}
	parent->_update_children_cache();
	parent->_move_child(p_sibling, get_index(true) + 1);
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	NODE_FAIL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	data.blocked++;
	p_child->_set_tree(nullptr);
	remove_child_notify(p_child);
	p_child->notification(NOTIFICATION_UNPARENTED);
	data.blocked--;

	data.children_cache_dirty = true;
	if (!data.children.erase(p_child->data.name)) {
		ERR_FAIL_MSG("Children name does not match parent name in hashtable, this is a bug.");
	}
	p_child->data.parent = nullptr;
	p_child->data.index = -1;

	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SN(child_order_changed));

	if (data.tree) {
		p_child->_propagate_after_exit_tree();
	}
}

void Node::move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	NODE_FAIL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");

	_update_children_cache();
	const int size = (int)data.children_cache.size();
	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int external = data.external_children_count_cache;
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_FRONT: {
			if (p_index < 0) {
				p_index += front;
			}
			ERR_FAIL_INDEX_MSG(p_index, front, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, p_index);
		} break;
		case INTERNAL_MODE_BACK: {
			if (p_index < 0) {
				p_index += back;
			}
			ERR_FAIL_INDEX_MSG(p_index, back, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, size - back + p_index);
		} break;
		default: {
			if (p_index < 0) {
				p_index += external;
			}
			ERR_FAIL_INDEX_MSG(p_index, external + 1, vformat("Invalid new child index: %d.", p_index));
			_move_child(p_child, front + p_index);
		} break;
	}
}

void Node::_move_child(Node *p_child, int p_index, bool p_ignore_end) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	_update_children_cache();

	const int size = (int)data.children_cache.size();
	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int external = data.external_children_count_cache;
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			if (p_index == front) {
				p_index--;
			}
			break;
		case INTERNAL_MODE_BACK:
			if (p_index == size) {
				p_index--;
			}
			break;
		default:
			if (p_index == size - back) {
				p_index--;
			}
			break;
	}

	const int old_index = p_child->get_index(true);
	if (old_index == p_index) {
		return;
	}
	data.children_cache.remove_at((uint32_t)old_index);
	data.children_cache.insert((uint32_t)p_index, p_child);

	if (data.tree) {
		data.tree->tree_changed();
	}

	data.blocked++;
	const int lo = MIN(old_index, p_index);
	const int hi = MAX(old_index, p_index);
	for (int i = lo; i <= hi; i++) {
		Node *c = data.children_cache[(uint32_t)i];
		switch (c->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				c->data.index = i;
				break;
			case INTERNAL_MODE_BACK:
				c->data.index = i - front - external;
				break;
			default:
				c->data.index = i - front;
				break;
		}
	}
	move_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SN(child_order_changed));

	// The groups of the moved subtree are no longer in tree order.
	LocalVector<Node *> stack;
	stack.push_back(p_child);
	while (!stack.is_empty()) {
		Node *n = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		for (KeyValue<StringName, GroupData> &E : n->data.groups) {
			if (E.value.tree_group) {
				E.value.tree_group->order_dirty = true;
			}
		}
		for (const KeyValue<StringName, Node *> &E : n->data.children) {
			stack.push_back(E.value);
		}
	}
	data.blocked--;
}

int Node::get_child_count(bool p_include_internal) const {
	if (p_include_internal) {
		return data.children.size();
	}
	_update_children_cache();
	return (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

Node *Node::get_child(int p_index, bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += (int)data.children_cache.size();
		}
		ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size(), nullptr);
		return data.children_cache[(uint32_t)p_index];
	}
	if (p_index < 0) {
		p_index += data.external_children_count_cache;
	}
	ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache, nullptr);
	return data.children_cache[(uint32_t)(p_index + data.internal_children_front_count_cache)];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	_update_children_cache();
	TypedArray<Node> arr;
	const int from = p_include_internal ? 0 : data.internal_children_front_count_cache;
	const int to = p_include_internal ? (int)data.children_cache.size() : data.internal_children_front_count_cache + data.external_children_count_cache;
	arr.resize(to - from);
	for (int i = from; i < to; i++) {
		arr[i - from] = data.children_cache[(uint32_t)i];
	}
	return arr;
}

int Node::get_index(bool p_include_internal) const {
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	if (!data.parent) {
		return data.index;
	}
	data.parent->_update_children_cache();
	if (!p_include_internal) {
		return data.index;
	}
	switch (data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			return data.index;
		case INTERNAL_MODE_BACK:
			return data.parent->data.internal_children_front_count_cache + data.parent->data.external_children_count_cache + data.index;
		default:
			return data.parent->data.internal_children_front_count_cache + data.index;
	}
}

Node *Node::_get_child_by_name(const StringName &p_name) const {
	Node *const *child = data.children.getptr(p_name);
	return child ? *child : nullptr;
}

void Node::reparent(Node *p_parent, bool p_keep_global_transform) {
	NODE_FAIL_REQUIRED(p_parent, "rp_parent");
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	ERR_FAIL_COND_MSG(p_parent == this, vformat("Can't reparent '%s' to itself.", p_parent->get_name()));
	if (p_parent == data.parent) {
		return;
	}
	// Checked before anything changes: a refusal by the new parent would leave
	// the node without any parent.
	ERR_FAIL_COND_MSG(_is_ancestor_or_self(p_parent), vformat("Can't reparent '%s' to '%s': the new parent is a descendant of the node.", get_name(), p_parent->get_name()));
	ERR_FAIL_COND_MSG(p_parent->data.tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	ERR_FAIL_COND_MSG(p_parent->data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	bool preserve_owner = data.owner && (data.owner == p_parent || data.owner->is_ancestor_of(p_parent));
	Node *owner_temp = data.owner;
	LocalVector<Node *> common_parents;
	if (preserve_owner) {
		LocalVector<Node *> to_visit;
		to_visit.push_back(this);
		common_parents.push_back(this);
		while (!to_visit.is_empty()) {
			Node *check = to_visit[to_visit.size() - 1];
			to_visit.resize(to_visit.size() - 1);
			for (int i = 0; i < check->get_child_count(false); i++) {
				Node *child = check->get_child(i, false);
				to_visit.push_back(child);
				if (child->data.owner == owner_temp) {
					common_parents.push_back(child);
				}
			}
		}
	}

	data.parent->remove_child(this);
	p_parent->add_child(this);

	if (preserve_owner) {
		for (Node *n : common_parents) {
			n->set_owner(owner_temp);
		}
	}
}

/*************************************************************************/
/* Lifecycle and notifications                                           */
/*************************************************************************/

void Node::_set_tree(SceneTree *p_tree) {
	if (data.tree) {
		_propagate_exit_tree();
	}
	data.tree = p_tree;
	if (p_tree) {
		// Handlers of the node itself may free it: it is looked up again after each walk.
		const ObjectID id = get_instance_id();
		_propagate_enter_tree();
		if (ObjectDB::get_instance(id) && (!data.parent || data.parent->data.ready_notified)) {
			_propagate_ready();
		}
		p_tree->tree_changed();
	}
}

void Node::_propagate_enter_tree() {
	if (data.parent) {
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
	} else {
		data.depth = 1;
	}

	data.viewport = Object::cast_to<Viewport>(this);
	if (!data.viewport && data.parent) {
		data.viewport = data.parent->data.viewport;
	}

	for (KeyValue<StringName, GroupData> &E : data.groups) {
		E.value.tree_group = data.tree->add_to_group(E.key, this);
	}

	// Only a node whose parent is not walking its children can be freed by its
	// own handlers here (otherwise the free is refused); it is looked up again
	// after each of them.
	const ObjectID id = get_instance_id();
	notification(NOTIFICATION_ENTER_TREE);
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	_ovvirtual__enter_tree_call();
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	emit_signal(SN(tree_entered));
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	SceneTree *tree = data.tree;
	Node *parent = data.parent;
	tree->node_added(this);
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	if (parent) {
		parent->emit_signal(SN(child_entered_tree), this);
		if (!ObjectDB::get_instance(id)) {
			return;
		}
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		if (!K.value->is_inside_tree()) {
			K.value->_propagate_enter_tree();
		}
	}
	data.blocked--;
}

void Node::_propagate_ready() {
	data.ready_notified = true;
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_ready();
	}
	data.blocked--;

	const ObjectID id = get_instance_id();
	notification(NOTIFICATION_POST_ENTER_TREE);
	if (!ObjectDB::get_instance(id)) {
		return;
	}

	if (data.ready_first) {
		data.ready_first = false;
		notification(NOTIFICATION_READY);
		if (!ObjectDB::get_instance(id)) {
			return;
		}
		emit_signal(SN(ready));
	}
}

void Node::_propagate_exit_tree() {
	// Children leave last-added first; the raised counter keeps the table as it is.
	data.blocked++;
	for (HashMap<StringName, Node *>::Iterator it = data.children.last(); it; --it) {
		it->value->_propagate_exit_tree();
	}
	data.blocked--;

	_ovvirtual__exit_tree_call();
	emit_signal(SN(tree_exiting));
	notification(NOTIFICATION_EXIT_TREE, true);

	if (data.tree) {
		data.tree->node_removed(this);
	}
	if (data.parent) {
		data.parent->emit_signal(SN(child_exiting_tree), this);
	}

	for (KeyValue<StringName, GroupData> &E : data.groups) {
		if (data.tree && E.value.tree_group) {
			data.tree->remove_from_group(E.key, this);
		}
		E.value.tree_group = nullptr;
	}

	data.viewport = nullptr;
	if (data.tree) {
		data.tree->tree_changed();
	}
	data.ready_notified = false;
	data.tree = nullptr;
	data.depth = -1;
}

void Node::_propagate_after_exit_tree() {
	if (data.owner && !data.owner->is_ancestor_of(this)) {
		_clean_up_owner();
	}

	data.blocked++;
	for (HashMap<StringName, Node *>::Iterator it = data.children.last(); it; --it) {
		it->value->_propagate_after_exit_tree();
	}
	data.blocked--;

	emit_signal(SN(tree_exited));
}

void Node::propagate_notification(int p_notification) {
	data.blocked++;
	notification(p_notification);
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->propagate_notification(p_notification);
	}
	data.blocked--;
}

void Node::queue_free() {
	SceneTree *tree = data.tree ? data.tree : SceneTree::get_singleton();
	ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
	tree->queue_delete(this);
}

bool Node::is_node_ready() const {
	return !data.ready_first;
}

void Node::request_ready() {
	data.ready_first = true;
}

TypedArray<int> Node::get_orphan_node_ids() {
	return TypedArray<int>();
}

// The viewport input groups of the input switches that are on, in the order
// input, shortcut, unhandled, unhandled key.
static void _input_groups(const Node *p_node, bool p_input, bool p_shortcut, bool p_unhandled, bool p_unhandled_key, LocalVector<StringName> &r_groups) {
	const String id = String::num_uint64(uint64_t(p_node->get_viewport()->get_instance_id()));
	if (p_input) {
		r_groups.push_back(StringName("_vp_input" + id));
	}
	if (p_shortcut) {
		r_groups.push_back(StringName("_vp_shortcut_input" + id));
	}
	if (p_unhandled) {
		r_groups.push_back(StringName("_vp_unhandled_input" + id));
	}
	if (p_unhandled_key) {
		r_groups.push_back(StringName("_vp_unhandled_key_input" + id));
	}
}

void Node::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_PREDELETE: {
			if (data.tree && !Thread::is_main_thread()) {
				cancel_free();
				ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
				return;
			}
			// Freeing a node that is walking its children, or whose parent is,
			// would leave the walk (or the parent's table) on freed memory.
			if (data.blocked > 0 || (data.parent && data.parent->data.blocked > 0)) {
				cancel_free();
				ERR_PRINT("Attempted to free a node while it or its parent is walking its children. This is not permitted, use queue_free() instead. Node has not been freed.");
				return;
			}
			if (data.owner) {
				_clean_up_owner();
			}
			while (data.owned && !data.owned->is_empty()) {
				Node *n = data.owned->back()->get();
				n->_clean_up_owner();
			}
			if (data.parent) {
				data.parent->remove_child(this);
			}
			// Children are freed last-added first, each with its own subtree.
			while (!data.children.is_empty()) {
				Node *child = data.children.last()->value;
				memdelete(child);
				// A child whose free was cancelled lives on, detached from this node.
				if (!data.children.is_empty() && data.children.last()->value == child) {
					remove_child(child);
				}
			}
		} break;

		case NOTIFICATION_ENTER_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(data.tree);

			if (data.tree->is_accessibility_supported()) {
				data.tree->_accessibility_force_update();
				data.tree->_accessibility_notify_change(this);
				data.tree->_accessibility_notify_change(data.parent ? data.parent : static_cast<Node *>(get_viewport()->get_base_window()));
			}

			// The process owner: this node when it has a mode of its own.
			if (data.process_mode != PROCESS_MODE_INHERIT) {
				data.process_owner = this;
			} else if (data.parent) {
				data.process_owner = data.parent->data.process_owner;
			} else {
				ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
				data.process_mode = PROCESS_MODE_PAUSABLE;
				data.process_owner = this;
			}

			// The thread group.
			if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
				data.process_thread_group_owner = this;
				data.tree->_add_process_group(this);
			} else if (data.parent) {
				data.process_thread_group_owner = data.parent->data.process_thread_group_owner;
			}
			data.process_group = data.process_thread_group_owner ? data.process_thread_group_owner->data.process_group : data.tree->get_default_process_group();

			if (_is_any_processing()) {
				data.tree->_add_node_to_process_group(this, data.process_thread_group_owner);
			}

			if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
				_propagate_physics_interpolated(data.parent ? bool(data.parent->data.physics_interpolated) : true);
			}

			if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && !data.parent) {
				ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
				data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
			}
			data.auto_translate_dirty = true;
			data.translation_domain_dirty = true;

			if (data.processing_input || data.processing_shortcut_input || data.processing_unhandled_input || data.processing_unhandled_key_input) {
				LocalVector<StringName> groups;
				_input_groups(this, data.processing_input, data.processing_shortcut_input, data.processing_unhandled_input, data.processing_unhandled_key_input, groups);
				for (const StringName &g : groups) {
					add_to_group(g);
				}
			}

			data.tree->node_count++;
		} break;

		case NOTIFICATION_EXIT_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(data.tree);

			if (data.tree->is_accessibility_supported()) {
				if (data.accessibility_element.is_valid()) {
					if (DisplayServer::get_singleton()) {
						DisplayServer::get_singleton()->accessibility_free_element(data.accessibility_element);
					}
					data.accessibility_element = RID();
				}
				data.tree->_accessibility_notify_change(this, true);
				data.tree->_accessibility_notify_change(data.parent ? data.parent : static_cast<Node *>(get_viewport()->get_base_window()));
			}

			data.tree->node_count--;

			if (data.processing_input || data.processing_shortcut_input || data.processing_unhandled_input || data.processing_unhandled_key_input) {
				LocalVector<StringName> groups;
				_input_groups(this, data.processing_input, data.processing_shortcut_input, data.processing_unhandled_input, data.processing_unhandled_key_input, groups);
				for (const StringName &g : groups) {
					remove_from_group(g);
				}
			}

			if (_is_any_processing()) {
				data.tree->_remove_node_from_process_group(this, data.process_thread_group_owner);
			}
			if (data.process_thread_group_owner == this) {
				data.tree->_remove_process_group(this);
			}
			data.process_thread_group_owner = nullptr;
			data.process_owner = nullptr;

			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;

		case NOTIFICATION_READY: {
			// Switches whose hooks the script provides are turned on before "_ready" runs.
			ScriptInstance *si = get_script_instance();
			if (si) {
				static const StringName input_name("_input", true);
				static const StringName shortcut_name("_shortcut_input", true);
				static const StringName unhandled_name("_unhandled_input", true);
				static const StringName unhandled_key_name("_unhandled_key_input", true);
				static const StringName process_name("_process", true);
				static const StringName physics_process_name("_physics_process", true);
				if (si->has_method(input_name)) {
					set_process_input(true);
				}
				if (si->has_method(shortcut_name)) {
					set_process_shortcut_input(true);
				}
				if (si->has_method(unhandled_name)) {
					set_process_unhandled_input(true);
				}
				if (si->has_method(unhandled_key_name)) {
					set_process_unhandled_key_input(true);
				}
				if (si->has_method(process_name)) {
					set_process(true);
				}
				if (si->has_method(physics_process_name)) {
					set_physics_process(true);
				}
			}
			_ovvirtual__ready_call();
		} break;

		case NOTIFICATION_PAUSED:
		case NOTIFICATION_SUSPENDED: {
			if (data.tree && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated()) {
				reset_physics_interpolation();
			}
		} break;

		case NOTIFICATION_PHYSICS_PROCESS: {
			_ovvirtual__physics_process_call(data.tree ? data.tree->get_physics_process_time() : 0.0);
		} break;

		case NOTIFICATION_PROCESS: {
			_ovvirtual__process_call(data.tree ? data.tree->get_process_time() : 0.0);
		} break;

		case NOTIFICATION_PATH_RENAMED: {
			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;

		case NOTIFICATION_POST_ENTER_TREE: {
			if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
				notification(NOTIFICATION_TRANSLATION_CHANGED);
			}
		} break;

		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			const RID ae = get_accessibility_element();
			if (ae.is_null()) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ae.is_null()\" is true.");
				break;
			}
			DisplayServer *ds = DisplayServer::get_singleton();
			if (!ds) {
				break;
			}
			ds->accessibility_update_set_name(ae, String(data.name));
			if (!provides_own_accessibility_children()) {
				for (Node *child : iterate_children()) {
					// Windows can be neither shown nor embedded yet: they are skipped.
					if (Object::cast_to<Window>(child)) {
						continue;
					}
					ds->accessibility_update_add_child(ae, child->get_accessibility_element());
				}
			}
		} break;

		case NOTIFICATION_ACCESSIBILITY_INVALIDATE: {
			if (data.accessibility_element.is_valid()) {
				if (DisplayServer::get_singleton()) {
					DisplayServer::get_singleton()->accessibility_free_element(data.accessibility_element);
				}
				data.accessibility_element = RID();
			}
		} break;

		case NOTIFICATION_TRANSLATION_CHANGED: {
			if (data.tree) {
				data.auto_translate_dirty = true;
			}
		} break;
	}
}

/*************************************************************************/
/* Paths and lookup                                                      */
/*************************************************************************/

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	if (data.path_cache) {
		return *data.path_cache;
	}
	Vector<StringName> path;
	path.resize(data.depth);
	StringName *ptrw = path.ptrw();
	for (const Node *n = this; n; n = n->data.parent) {
		ptrw[n->data.depth - 1] = n->data.name;
	}
	data.path_cache = memnew(NodePath(path, true));
	return *data.path_cache;
}

Node *Node::_find_common_ancestor(const Node *p_node) const {
	HashSet<const Node *> visited;
	for (const Node *n = this; n; n = n->data.parent) {
		visited.insert(n);
	}
	for (const Node *n = p_node; n; n = n->data.parent) {
		if (visited.has(n)) {
			return const_cast<Node *>(n);
		}
	}
	return nullptr;
}

NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	NODE_FAIL_REQUIRED_V(p_node, "rp_node", NodePath());
	if (this == p_node) {
		return NodePath(".");
	}
	const Node *common_parent = _find_common_ancestor(p_node);
	ERR_FAIL_NULL_V(common_parent, NodePath());

	Vector<StringName> path;
	const StringName &up = SN(dotdot);

	if (!p_use_unique_path) {
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			path.push_back(n->get_name());
		}
		for (const Node *n = this; n != common_parent; n = n->data.parent) {
			path.push_back(up);
		}
	} else {
		bool is_detected = false;
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			if (n->is_unique_name_in_owner() && n->get_owner() == get_owner()) {
				path.push_back(String("%") + String(n->get_name()));
				is_detected = true;
				break;
			}
			path.push_back(n->get_name());
		}
		if (!is_detected) {
			StringName unique_name;
			int count = 0;
			for (const Node *n = this; n != common_parent; n = n->data.parent) {
				if (n->is_unique_name_in_owner() && n->get_owner() == get_owner()) {
					unique_name = n->get_name();
					count = 0;
				}
				count++;
			}
			// The count restarted at the unique-named node includes the step from it.
			for (int i = 0; i < count; i++) {
				path.push_back(up);
			}
			if (!(unique_name == StringName())) {
				path.push_back(String("%") + String(unique_name));
			}
		}
	}
	path.reverse();
	return NodePath(path, false);
}

Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");

	Node *current = nullptr;
	Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = const_cast<Node *>(this);
	} else {
		root = const_cast<Node *>(this);
		while (root->data.parent) {
			root = root->data.parent;
		}
	}

	const StringName &dot = SN(dot);
	const StringName &dotdot = SN(dotdot);
	// One shared copy of the name list: no reference counting per name.
	const Vector<StringName> path_names = p_path.get_names();
	const StringName *names = path_names.ptr();
	const int count = path_names.size();
	for (int i = 0; i < count; i++) {
		const StringName &name = names[i];
		Node *next = nullptr;
		if (name == dot) {
			next = current;
		} else if (name == dotdot) {
			if (current == nullptr || !current->data.parent) {
				return nullptr;
			}
			next = current->data.parent;
		} else if (current == nullptr) {
			if (name == root->get_name()) {
				next = root;
			}
		} else if (_is_unique_name(name)) {
			Node **unique = current->data.owned_unique_nodes.getptr(name);
			if (!unique && current->data.owner) {
				unique = current->data.owner->data.owned_unique_nodes.getptr(name);
			}
			if (!unique) {
				return nullptr;
			}
			next = *unique;
		} else {
			next = nullptr;
			Node *const *child = current->data.children.getptr(name);
			if (child) {
				next = *child;
			} else {
				return nullptr;
			}
		}
		current = next;
	}
	return current;
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (node == nullptr) [[unlikely]] {
		const String desc = get_description();
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (absolute path attempted from \"%s\").", String(p_path), desc));
		} else {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (relative to \"%s\").", String(p_path), desc));
		}
	}
	return node;
}

bool Node::has_node(const NodePath &p_path) const {
	return get_node_or_null(p_path) != nullptr;
}

Node *Node::get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property) const {
	r_res = Ref<Resource>();
	r_leftover_subpath = Vector<StringName>();
	Node *node = get_node_or_null(p_path);
	if (!node) {
		return nullptr;
	}
	const int subcount = p_path.get_subname_count();
	if (subcount == 0) {
		return node;
	}
	int j = 0;
	for (; j < subcount - (p_last_is_property ? 1 : 0); j++) {
		bool is_valid = false;
		Variant new_res_v = j == 0 ? node->get(p_path.get_subname(j), &is_valid) : r_res->get(p_path.get_subname(j), &is_valid);
		if (!is_valid) {
			return nullptr;
		}
		Ref<Resource> new_res = Ref<Resource>(Object::cast_to<Resource>(new_res_v.get_validated_object()));
		if (new_res.is_null()) {
			break;
		}
		r_res = new_res;
	}
	for (; j < subcount; j++) {
		r_leftover_subpath.push_back(p_path.get_subname(j));
	}
	return node;
}

Array Node::_get_node_and_resource(const NodePath &p_path) {
	Ref<Resource> r;
	Vector<StringName> leftover;
	Node *node = get_node_and_resource(p_path, r, leftover, false);
	Array result;
	result.push_back(node ? Variant(node) : Variant());
	result.push_back(r.is_valid() ? Variant(r.ptr()) : Variant());
	result.push_back(NodePath(Vector<StringName>(), leftover, false));
	return result;
}

bool Node::has_node_and_resource(const NodePath &p_path) const {
	if (!has_node(p_path)) {
		return false;
	}
	Ref<Resource> res;
	Vector<StringName> leftover;
	return get_node_and_resource(p_path, res, leftover, false) != nullptr;
}

Node *Node::_find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	for (Node *child : iterate_children()) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (child->data.name.operator String().match(p_pattern)) {
			return child;
		}
		if (p_recursive) {
			Node *found = child->_find_child(p_pattern, true, p_owned);
			if (found) {
				return found;
			}
		}
	}
	return nullptr;
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	return _find_child(p_pattern, p_recursive, p_owned);
}

void Node::_find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned, TypedArray<Node> &r_ret) const {
	for (Node *child : iterate_children()) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (p_pattern.is_empty() || child->data.name.operator String().match(p_pattern)) {
			if (p_type.is_empty() || child->is_class(p_type)) {
				r_ret.append(child);
			} else if (child->get_script_instance()) {
				Ref<Script> scr = child->get_script_instance()->get_script();
				while (scr.is_valid()) {
					if ((ScriptServer::is_global_class(p_type) && ScriptServer::get_global_class_path(p_type) == scr->get_path()) || p_type == scr->get_path()) {
						r_ret.append(child);
						break;
					}
					scr = scr->get_base_script();
				}
			}
		}
		if (p_recursive) {
			child->_find_children(p_pattern, p_type, true, p_owned, r_ret);
		}
	}
}

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> ret;
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), ret);
	_find_children(p_pattern, p_type, p_recursive, p_owned, ret);
	return ret;
}

Node *Node::find_parent(const String &p_pattern) const {
	for (Node *p = data.parent; p; p = p->data.parent) {
		if (p->data.name.operator String().match(p_pattern)) {
			return p;
		}
	}
	return nullptr;
}

bool Node::is_ancestor_of(const Node *p_node) const {
	NODE_FAIL_REQUIRED_V(p_node, "rp_node", false);
	for (const Node *p = p_node->data.parent; p; p = p->data.parent) {
		if (p == this) {
			return true;
		}
	}
	return false;
}

bool Node::is_greater_than(const Node *p_node) const {
	NODE_FAIL_REQUIRED_V(p_node, "rp_node", false);
	ERR_FAIL_COND_V(!data.tree, false);
	ERR_FAIL_COND_V(p_node->data.tree != data.tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);

	const bool this_is_deeper = data.depth > p_node->data.depth;
	const Node *deep = this_is_deeper ? this : p_node;
	const Node *shallow = this_is_deeper ? p_node : this;
	while (deep->data.depth > shallow->data.depth) {
		deep = deep->data.parent;
	}
	if (deep == shallow) {
		// One is an ancestor of the other: the descendant comes later.
		return this_is_deeper;
	}
	while (deep->data.parent != shallow->data.parent) {
		deep = deep->data.parent;
		shallow = shallow->data.parent;
	}
	const int deep_index = deep->get_index(true);
	const int shallow_index = shallow->get_index(true);
	return this_is_deeper ? deep_index > shallow_index : shallow_index > deep_index;
}

Window *Node::get_window() const {
	return data.viewport ? data.viewport->get_base_window() : nullptr;
}

Window *Node::get_last_exclusive_window() const {
	Window *w = get_window();
	while (w && w->get_exclusive_child()) {
		w = w->get_exclusive_child();
	}
	return w;
}

Window *Node::get_first_non_popup_window() const {
	Window *w = get_window();
	while (w && w->is_popup()) {
		w = w->get_parent_visible_window();
	}
	return w;
}

String Node::get_description() const {
	if (is_inside_tree()) {
		return String(get_path());
	}
	if ((data.name == StringName())) {
		return get_class();
	}
	return String(data.name);
}

/*************************************************************************/
/* Names, owners and unique names                                        */
/*************************************************************************/

void Node::_init_node_hrcr_count() {
	node_hrcr_count.store(1);
}

String Node::_get_name_num_separator() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	const int setting = ps ? int(ps->get_setting_with_override("editor/naming/node_name_num_separator")) : 0;
	switch (setting) {
		case 0:
			return "";
		case 1:
			return " ";
		case 2:
			return "_";
		case 3:
			return "-";
	}
	return " ";
}

bool Node::_validate_generated_name(Node *p_child) {
	// The counter is raised before each use; 0 means not initialised and a
	// wrap back to 0 would repeat names.
	uint32_t count = node_hrcr_count.load(std::memory_order_relaxed);
	do {
		if (count == 0 || count == UINT32_MAX) {
			return false;
		}
	} while (!node_hrcr_count.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
	const uint32_t c = count + 1;
	const String cls = p_child->get_class();
	char digits[16];
	const int ndigits = snprintf(digits, sizeof(digits), "%u", c);
	String name;
	name.resize(2 + cls.length() + ndigits + 1);
	char32_t *w = name.ptrw();
	int k = 0;
	w[k++] = '@';
	for (int i = 0; i < cls.length(); i++) {
		w[k++] = cls[i];
	}
	w[k++] = '@';
	for (int i = 0; i < ndigits; i++) {
		w[k++] = (char32_t)digits[i];
	}
	w[k] = 0;
	p_child->data.name = name;
	return true;
}

void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		p_child->data.name = _generate_serial_child_name(p_child, p_child->data.name);
		return;
	}
	bool unique = true;
	if ((p_child->data.name == StringName())) {
		unique = false;
	} else {
		Node *const *existing = data.children.getptr(p_child->data.name);
		unique = !existing || *existing == p_child;
	}
	if (!unique) {
		if (!_validate_generated_name(p_child)) {
			ERR_PRINT("Condition \"!node_hrcr_count.ref()\" is true.");
		}
	}
}

// Raises a decimal text by one: 9 -> 10, 099 -> 100, 19 -> 20.
static String _increase_numeric_string(const String &p_s) {
	String s = p_s;
	bool carry = true;
	for (int i = s.length() - 1; i >= 0 && carry; i--) {
		if (s[i] == '9') {
			s.set(i, '0');
		} else {
			s.set(i, s[i] + 1);
			carry = false;
		}
	}
	if (carry) {
		s = "1" + s;
	}
	return s;
}

StringName Node::_generate_serial_child_name(const Node *p_child, StringName p_name) const {
	if ((p_name == StringName())) {
		p_name = p_child->get_class();
	}
	{
		Node *const *existing = data.children.getptr(p_name);
		if (!existing || *existing == p_child) {
			return p_name;
		}
	}

	const String name_string = p_name;
	String nums;
	for (int i = name_string.length() - 1; i >= 0; i--) {
		const char32_t ch = name_string[i];
		if (ch >= '0' && ch <= '9') {
			nums = String::chr(ch) + nums;
		} else {
			break;
		}
	}
	const String separator = _get_name_num_separator();
	String name_base = name_string;
	const int k = name_string.length() - separator.length() - nums.length();
	if (!nums.is_empty() && k >= 0 && name_string.substr(k, separator.length()) == separator) {
		name_base = name_string.substr(0, k + separator.length());
	} else {
		nums = "";
	}

	for (;;) {
		const StringName attempt = name_base + nums;
		Node *const *existing = data.children.getptr(attempt);
		if (!existing || *existing == p_child) {
			return attempt;
		}
		if (nums.is_empty()) {
			nums = "2";
			name_base += separator;
		} else {
			nums = _increase_numeric_string(nums);
		}
	}
}

void Node::set_name(const StringName &p_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	if (p_name == StringName()) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_name.is_empty()\" is true.");
		return;
	}

	const StringName old_name = data.name;
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.name = String(p_name).validate_node_name();

	if (data.parent) {
		data.name = data.parent->_generate_serial_child_name(this, data.name);
		const bool success = data.parent->data.children.replace_key(old_name, data.name);
		ERR_FAIL_COND_MSG(!success, "Renaming child in hashtable failed, this is a bug.");
	}

	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}

	propagate_notification(NOTIFICATION_PATH_RENAMED);

	if (is_inside_tree()) {
		emit_signal(SN(renamed));
		data.tree->node_renamed(this);
		data.tree->tree_changed();
	}
}

void Node::_set_name_nocheck(const StringName &p_name) {
	data.name = p_name;
}

bool Node::_owner_is_ancestor() const {
	return data.owner && data.owner->is_ancestor_of(this);
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	data.owner->data.owned->erase(data.owned_entry);
	data.owner = nullptr;
	data.owned_entry = nullptr;
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	if (!p_owner->data.owned) {
		p_owner->data.owned = memnew(List<Node *>);
	}
	data.owned_entry = p_owner->data.owned->push_back(this);
	owner_changed_notify();
}

void Node::set_owner(Node *p_owner) {
	if (data.owner) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (!p_owner) {
		return;
	}
	bool owner_valid = false;
	for (Node *check = data.parent; check; check = check->data.parent) {
		if (check == p_owner) {
			owner_valid = true;
			break;
		}
	}
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");

	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which == nullptr || *which != this) {
		return;
	}
	data.owner->data.owned_unique_nodes.erase(key);
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which != nullptr && *which != this) {
		String which_path = is_inside_tree() ? String((*which)->get_path()) : String(data.owner->get_path_to(*which));
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.",
				get_name(), is_inside_tree() ? String(get_path()) : String(data.owner->get_path_to(this)), which_path, which_path));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.owned_unique_nodes[key] = this;
}

void Node::set_unique_name_in_owner(bool p_enabled) {
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::add_child_notify(Node *p_child) {}
void Node::remove_child_notify(Node *p_child) {}
void Node::move_child_notify(Node *p_child) {}
void Node::owner_changed_notify() {}

/*************************************************************************/
/* Construction, teardown and translation                                */
/*************************************************************************/

SceneTree *Node::get_tree() const {
	ERR_FAIL_NULL_V(data.tree, nullptr);
	return data.tree;
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr(StringName(p_message), p_context);
	}
	return p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(StringName(p_message), p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

Node::Node() {
	_add_known_base(KNOWN_BASE_NODE);
}

// A node destroyed without its pre-delete handling (not freed through the
// object model, or a free that skipped it) may still be linked to a parent,
// children and owners, which would keep pointers to it. It leaves them here,
// as a removal would; its children live on without a parent.
void Node::_detach_on_destroy() {
	if (data.owner) {
		_clean_up_owner();
	}
	while (data.owned && !data.owned->is_empty()) {
		data.owned->back()->get()->_clean_up_owner();
	}
	const bool may_remove = !data.tree || Thread::is_main_thread();
	while (!data.children.is_empty()) {
		Node *child = data.children.last()->value;
		if (may_remove && data.blocked == 0) {
			remove_child(child);
		}
		if (child->data.parent == this) {
			data.children.erase(child->data.name);
			child->data.parent = nullptr;
			child->data.index = -1;
		}
	}
	data.children_cache_dirty = true;
	if (data.parent) {
		Node *parent = data.parent;
		if (may_remove && parent->data.blocked == 0) {
			parent->remove_child(this);
		}
		if (data.parent == parent) {
			parent->data.children.erase(data.name);
			parent->data.children_cache_dirty = true;
			data.parent = nullptr;
		}
	}
}

Node::~Node() {
	if (data.parent) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"data.parent\" is true.");
	}
	if (data.parent || data.owner || !data.children.is_empty() || (data.owned && !data.owned->is_empty())) [[unlikely]] {
		_detach_on_destroy();
	}

	// No group of any tree is told: the node has left them before.
	data.groups.clear();
	if (data.owned) {
		memdelete(data.owned);
		data.owned = nullptr;
	}
	data.children.clear();
	data.children_cache.clear();
	if (data.path_cache) {
		memdelete(data.path_cache);
	}
}
