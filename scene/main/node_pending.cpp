// The least of the node members that the processing, thread-group, printing
// and multiplayer sources define, so that the structure and lifecycle code
// links on its own. Each block stands down as soon as the source that owns
// its members exists; the file goes once they all do.

#include "scene/main/node.h"

#if !__has_include(<scene/main/node_processing.cpp>)
Node::ProcessMode Node::_get_effective_process_mode() const {
	if (data.process_mode != PROCESS_MODE_INHERIT) {
		return ProcessMode(data.process_mode);
	}
	return data.process_owner ? ProcessMode(data.process_owner->data.process_mode) : PROCESS_MODE_PAUSABLE;
}

bool Node::_can_process(bool p_paused) const {
	switch (_get_effective_process_mode()) {
		case PROCESS_MODE_DISABLED:
			return false;
		case PROCESS_MODE_ALWAYS:
			return true;
		case PROCESS_MODE_WHEN_PAUSED:
			return p_paused;
		default:
			return !p_paused;
	}
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.tree->is_suspended()) {
		return false;
	}
	return _can_process(data.tree->is_paused());
}

void Node::_propagate_pause_change(bool p_paused) {
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_pause_change(p_paused);
	}
	data.blocked--;
}
#endif

#if !__has_include(<scene/main/node_thread_groups.cpp>)
void Node::_validate_property(PropertyInfo &p_property) const {}
#endif

#if !__has_include(<scene/main/node_printing.cpp>)
String Node::_class_to_string() const {
	if (data.name == StringName()) {
		return Object::_class_to_string();
	}
	return String(data.name) + ":" + Object::_class_to_string();
}

PackedStringArray Node::get_accessibility_configuration_warnings() const {
	return PackedStringArray();
}

PackedStringArray Node::get_configuration_warnings() const {
	return PackedStringArray();
}
#endif

#if !__has_include(<scene/main/node_multiplayer.cpp>)
RID Node::get_accessibility_element() const {
	return data.accessibility_element;
}

RID Node::get_focused_accessibility_element() const {
	return get_accessibility_element();
}

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (p_recursive) {
		for (KeyValue<StringName, Node *> &K : data.children) {
			K.value->set_multiplayer_authority(p_peer_id, true);
		}
	}
}

StringName Node::get_translation_domain() const {
	return data.translation_domain;
}

void Node::set_translation_domain(const StringName &p_domain) {
	data.translation_domain = p_domain;
}
#endif
