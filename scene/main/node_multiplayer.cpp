// Node: multiplayer authority and remote-call settings, automatic
// translation, the translation domain and the accessibility hooks.

#include "scene/main/node.h"

#include "scene/main/multiplayer_api.h"

/* Multiplayer. */

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (!p_recursive) {
		return;
	}
	// Through the virtual operation, so that subclasses see every call.
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->set_multiplayer_authority(p_peer_id, true);
	}
}

// The interface the tree assigns to the node's path; null outside a tree.
Ref<MultiplayerAPI> Node::get_multiplayer() const {
	if (!is_inside_tree()) {
		return Ref<MultiplayerAPI>();
	}
	return data.tree->get_multiplayer(get_path());
}

bool Node::is_multiplayer_authority() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	Ref<MultiplayerAPI> api = get_multiplayer();
	return api.is_valid() && api->get_unique_id() == data.multiplayer_authority;
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary node_config = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		node_config.erase(p_method);
		return;
	}
	ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
	node_config[p_method] = p_config;
}

Variant Node::get_node_rpc_config() const {
	return data.rpc_config.duplicate(true);
}

Error Node::rpcp(int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	Ref<MultiplayerAPI> api = get_multiplayer();
	if (api.is_null()) {
		return ERR_UNCONFIGURED;
	}
	return api->rpcp(this, p_peer_id, p_method, p_arg, p_argcount);
}

Error Node::_rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return ERR_INVALID_PARAMETER;
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	const StringName method = *p_args[0];
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(0, method, &p_args[1], p_argcount - 1);
}

Error Node::_rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return ERR_INVALID_PARAMETER;
	}
	if (!p_args[1]->is_string()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	const int peer_id = *p_args[0];
	const StringName method = *p_args[1];
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(peer_id, method, &p_args[2], p_argcount - 2);
}

/* Automatic translation. */

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	ERR_FAIL_INDEX(p_mode, AUTO_TRANSLATE_MODE_DISABLED + 1);
	if (data.auto_translate_mode == uint32_t(p_mode)) {
		return;
	}
	ERR_FAIL_COND_MSG(p_mode == AUTO_TRANSLATE_MODE_INHERIT && data.tree && !data.parent, "The root node can't be set to Inherit auto translate mode.");

	data.auto_translate_mode = p_mode;
	data.is_auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.auto_translate_dirty = true;

	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

bool Node::can_auto_translate() const {
	if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && data.auto_translate_dirty) {
		Data &cache = const_cast<Node *>(this)->data;
		cache.auto_translate_dirty = false;
		for (const Node *parent = data.parent; parent; parent = parent->data.parent) {
			if (parent->data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
				cache.is_auto_translating = parent->data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
				break;
			}
		}
	}
	return data.is_auto_translating;
}

/* Translation domain. */

StringName Node::get_translation_domain() const {
	if (data.translation_domain_inherited && data.translation_domain_dirty) {
		const_cast<Node *>(this)->data.translation_domain = data.parent ? data.parent->get_translation_domain() : StringName();
		const_cast<Node *>(this)->data.translation_domain_dirty = false;
	}
	return data.translation_domain;
}

void Node::set_translation_domain(const StringName &p_domain) {
	if (!data.translation_domain_inherited && data.translation_domain == p_domain) {
		return;
	}
	data.translation_domain = p_domain;
	data.translation_domain_inherited = false;
	data.translation_domain_dirty = false;
	_propagate_translation_domain_dirty();
}

void Node::set_translation_domain_inherited() {
	if (data.translation_domain_inherited) {
		return;
	}
	data.translation_domain_inherited = true;
	data.translation_domain_dirty = true;
	_propagate_translation_domain_dirty();
}

// Marks the inheriting descendants stale, then tells the node; descendants
// hear of the change before their ancestors.
void Node::_propagate_translation_domain_dirty() {
	for (KeyValue<StringName, Node *> &K : data.children) {
		Node *child = K.value;
		if (child->data.translation_domain_inherited) {
			child->data.translation_domain_dirty = true;
			child->_propagate_translation_domain_dirty();
		}
	}
	if (is_inside_tree() && data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
		notification(NOTIFICATION_TRANSLATION_CHANGED);
	}
}

/* Accessibility. */

RID Node::get_accessibility_element() const {
	// Windows cannot host accessibility elements yet, so none is created.
	return data.accessibility_element;
}

RID Node::get_focused_accessibility_element() const {
	RID focused;
	if (_ovvirtual__get_focused_accessibility_element_call(focused)) {
		return focused;
	}
	return get_accessibility_element();
}

void Node::queue_accessibility_update() {
	if (is_inside_tree()) {
		data.tree->_accessibility_notify_change(this);
	}
}
