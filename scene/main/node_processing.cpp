// Node: the processing and input switches, process modes and pausing,
// priorities, step lengths and physics interpolation.

#include "scene/main/node.h"

#include "scene/main/viewport.h"

namespace {

// Events sent by the engine itself carry this device id and reach no script hook.
constexpr int INPUT_DEVICE_ID_INTERNAL = -2;

} // namespace

/* Processing switches. */

// Sets one processing bit, moving the node out of and back into its process
// group's lists so that the tree files it under the switches now on.
#define NODE_SET_PROCESSING_BIT(m_bit, m_value)                   \
	if (bool(data.m_bit) == (m_value)) {                          \
		return;                                                   \
	}                                                             \
	if (!is_inside_tree()) {                                      \
		data.m_bit = (m_value);                                   \
		return;                                                   \
	}                                                             \
	if (_is_any_processing()) {                                   \
		_remove_from_process_thread_group();                      \
	}                                                             \
	data.m_bit = (m_value);                                       \
	if (_is_any_processing()) {                                   \
		_add_to_process_thread_group();                           \
	}

void Node::set_process(bool p_process) {
	NODE_SET_PROCESSING_BIT(processing, p_process)
}

void Node::set_physics_process(bool p_process) {
	NODE_SET_PROCESSING_BIT(physics_processing, p_process)
}

void Node::set_process_internal(bool p_process_internal) {
	NODE_SET_PROCESSING_BIT(processing_internal, p_process_internal)
}

void Node::set_physics_process_internal(bool p_process_internal) {
	NODE_SET_PROCESSING_BIT(physics_processing_internal, p_process_internal)
}

#undef NODE_SET_PROCESSING_BIT

void Node::_add_to_process_thread_group() {
	data.tree->_add_node_to_process_group(this, data.process_thread_group_owner);
}

void Node::_remove_from_process_thread_group() {
	data.tree->_remove_node_from_process_group(this, data.process_thread_group_owner);
}

/* Input switches. */

// Joins or leaves the viewport input group of the given prefix while in the tree.
#define NODE_SET_INPUT_BIT(m_bit, m_prefix, m_value)                                  \
	if (bool(data.m_bit) == (m_value)) {                                              \
		return;                                                                       \
	}                                                                                 \
	data.m_bit = (m_value);                                                           \
	if (is_inside_tree() && data.viewport) {                                          \
		const StringName group = String(m_prefix) + String::num_uint64(uint64_t(data.viewport->get_instance_id())); \
		if (m_value) {                                                                \
			add_to_group(group);                                                      \
		} else {                                                                      \
			remove_from_group(group);                                                 \
		}                                                                             \
	}

void Node::set_process_input(bool p_enable) {
	NODE_SET_INPUT_BIT(processing_input, "_vp_input", p_enable)
}

void Node::set_process_shortcut_input(bool p_enable) {
	NODE_SET_INPUT_BIT(processing_shortcut_input, "_vp_shortcut_input", p_enable)
}

void Node::set_process_unhandled_input(bool p_enable) {
	NODE_SET_INPUT_BIT(processing_unhandled_input, "_vp_unhandled_input", p_enable)
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	NODE_SET_INPUT_BIT(processing_unhandled_key_input, "_vp_unhandled_key_input", p_enable)
}

#undef NODE_SET_INPUT_BIT

/* Input delivery: the script hook, then the class's own handler. */

void Node::_deliver_input(const Ref<InputEvent> &p_event) {
	if (p_event.is_valid() && p_event->get_device() != INPUT_DEVICE_ID_INTERNAL) {
		_ovvirtual__input_call(p_event);
	}
	if (is_inside_tree() && data.viewport) {
		input_event(p_event);
	}
}

void Node::_deliver_shortcut_input(const Ref<InputEvent> &p_event) {
	if (p_event.is_valid() && p_event->get_device() != INPUT_DEVICE_ID_INTERNAL) {
		_ovvirtual__shortcut_input_call(p_event);
	}
	if (is_inside_tree() && data.viewport) {
		shortcut_input_event(p_event);
	}
}

void Node::_deliver_unhandled_input(const Ref<InputEvent> &p_event) {
	if (p_event.is_valid() && p_event->get_device() != INPUT_DEVICE_ID_INTERNAL) {
		_ovvirtual__unhandled_input_call(p_event);
	}
	if (is_inside_tree() && data.viewport) {
		unhandled_input_event(p_event);
	}
}

void Node::_deliver_unhandled_key_input(const Ref<InputEvent> &p_event) {
	if (p_event.is_valid() && p_event->get_device() != INPUT_DEVICE_ID_INTERNAL) {
		_ovvirtual__unhandled_key_input_call(p_event);
	}
	if (is_inside_tree() && data.viewport) {
		unhandled_key_input_event(p_event);
	}
}

/* Process modes and pausing. */

Node::ProcessMode Node::_get_effective_process_mode() const {
	if (data.process_mode != PROCESS_MODE_INHERIT) {
		return ProcessMode(data.process_mode);
	}
	if (data.process_owner) {
		return ProcessMode(data.process_owner->data.process_mode);
	}
	return PROCESS_MODE_PAUSABLE;
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.tree->is_suspended()) {
		return false;
	}
	return _can_process(data.tree->is_paused());
}

bool Node::_can_process(bool p_paused) const {
	const ProcessMode process_mode = _get_effective_process_mode();
	if (process_mode == PROCESS_MODE_DISABLED) {
		return false;
	}
	if (process_mode == PROCESS_MODE_ALWAYS) {
		return true;
	}
	ERR_FAIL_COND_V(process_mode == PROCESS_MODE_INHERIT, false);
	if (p_paused) {
		return process_mode == PROCESS_MODE_WHEN_PAUSED;
	}
	return process_mode == PROCESS_MODE_PAUSABLE;
}

bool Node::is_enabled() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	return _get_effective_process_mode() != PROCESS_MODE_DISABLED;
}

void Node::set_process_mode(ProcessMode p_mode) {
	ERR_FAIL_INDEX(p_mode, PROCESS_MODE_DISABLED + 1);
	if (data.process_mode == uint32_t(p_mode)) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_mode = p_mode;
		return;
	}

	const bool prev_can_process = can_process();
	const bool prev_enabled = is_enabled();

	Node *owner = this;
	if (p_mode == PROCESS_MODE_INHERIT) {
		ERR_FAIL_NULL_MSG(data.parent, "The root node can't be set to Inherit process mode.");
		owner = data.parent->data.process_owner;
	}

	data.process_owner = owner;
	data.process_mode = p_mode;

	const bool next_can_process = can_process();
	const bool next_enabled = is_enabled();

	int pause_notification = 0;
	if (prev_can_process && !next_can_process) {
		pause_notification = NOTIFICATION_PAUSED;
	} else if (!prev_can_process && next_can_process) {
		pause_notification = NOTIFICATION_UNPAUSED;
	}

	int enabled_notification = 0;
	if (prev_enabled && !next_enabled) {
		enabled_notification = NOTIFICATION_DISABLED;
	} else if (!prev_enabled && next_enabled) {
		enabled_notification = NOTIFICATION_ENABLED;
	}

	_propagate_process_owner(owner, pause_notification, enabled_notification);
}

void Node::_propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification) {
	data.process_owner = p_owner;
	if (p_pause_notification != 0) {
		notification(p_pause_notification);
	}
	if (p_enabled_notification != 0) {
		notification(p_enabled_notification);
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		Node *c = K.value;
		if (c->data.process_mode == PROCESS_MODE_INHERIT) {
			c->_propagate_process_owner(p_owner, p_pause_notification, p_enabled_notification);
		}
	}
	data.blocked--;
}

void Node::_propagate_pause_change(bool p_paused) {
	const bool prev_can_process = _can_process(!p_paused);
	const bool next_can_process = _can_process(p_paused);
	if (prev_can_process && !next_can_process) {
		notification(NOTIFICATION_PAUSED);
	} else if (!prev_can_process && next_can_process) {
		notification(NOTIFICATION_UNPAUSED);
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_pause_change(p_paused);
	}
	data.blocked--;
}

void Node::_propagate_pause_notification(bool p_enable) {
	_propagate_pause_change(p_enable);
}

/* Priorities. */

void Node::set_process_priority(int p_priority) {
	if (data.process_priority == p_priority) {
		return;
	}
	if (!is_inside_tree() || !_is_any_processing()) {
		data.process_priority = p_priority;
		return;
	}
	_remove_from_process_thread_group();
	data.process_priority = p_priority;
	_add_to_process_thread_group();
}

void Node::set_physics_process_priority(int p_priority) {
	if (data.physics_process_priority == p_priority) {
		return;
	}
	if (!is_inside_tree() || !_is_any_processing()) {
		data.physics_process_priority = p_priority;
		return;
	}
	_remove_from_process_thread_group();
	data.physics_process_priority = p_priority;
	_add_to_process_thread_group();
}

/* Step lengths. */

double Node::get_process_delta_time() const {
	return data.tree ? data.tree->get_process_time() : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree ? data.tree->get_physics_process_time() : 0.0;
}

/* Physics interpolation. */

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	ERR_FAIL_INDEX(p_mode, PHYSICS_INTERPOLATION_MODE_OFF + 1);
	if (data.physics_interpolation_mode == uint32_t(p_mode)) {
		return;
	}
	data.physics_interpolation_mode = p_mode;

	bool interpolate = true;
	switch (p_mode) {
		case PHYSICS_INTERPOLATION_MODE_OFF:
			interpolate = false;
			break;
		case PHYSICS_INTERPOLATION_MODE_ON:
			interpolate = true;
			break;
		case PHYSICS_INTERPOLATION_MODE_INHERIT:
			if (is_inside_tree() && data.parent) {
				interpolate = data.parent->is_physics_interpolated();
			}
			break;
	}

	_propagate_physics_interpolated(interpolate);

	if (is_physics_interpolated() && is_inside_tree()) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void Node::_propagate_physics_interpolated(bool p_interpolated) {
	switch (data.physics_interpolation_mode) {
		case PHYSICS_INTERPOLATION_MODE_ON:
			p_interpolated = true;
			break;
		case PHYSICS_INTERPOLATION_MODE_OFF:
			p_interpolated = false;
			break;
		default:
			break;
	}

	if (bool(data.physics_interpolated) == p_interpolated) {
		return; // The subtree below already follows this state.
	}
	data.physics_interpolated = p_interpolated;
	on_physics_interpolated_changed();

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_physics_interpolated(p_interpolated);
	}
	data.blocked--;
}

void Node::_propagate_physics_interpolation_reset_requested(bool p_requested) {
	if (is_physics_interpolated()) {
		data.physics_interpolation_reset_requested = p_requested;
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_physics_interpolation_reset_requested(p_requested);
	}
	data.blocked--;
}

bool Node::is_physics_interpolated_and_enabled() const {
	return data.tree && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated();
}

void Node::reset_physics_interpolation() {
	if (!is_inside_tree() || !data.tree->is_physics_interpolation_enabled()) {
		return;
	}
	propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	_propagate_physics_interpolation_reset_requested(false);
}
