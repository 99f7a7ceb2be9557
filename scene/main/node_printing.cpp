// Node: text dumps of a branch, the node's text form, branch-wide calls,
// configuration warnings and the data that scene files keep on a node.

#include "scene/main/node.h"

#include "core/string/print_string.h"
#include "scene/resources/packed_scene.h"

/* Tree dumps. */

void Node::print_tree() {
	print_line(get_tree_string());
}

void Node::print_tree_pretty() {
	print_line(get_tree_string_pretty());
}

String Node::get_tree_string() {
	return _get_tree_string(this);
}

String Node::_get_tree_string(const Node *p_node) {
	String out = String(p_node->get_path_to(this)) + "\n";
	for (Node *child : iterate_children()) {
		out += child->_get_tree_string(p_node);
	}
	return out;
}

void Node::_print_tree(const Node *p_node) {
	print_line(_get_tree_string(p_node));
}

String Node::get_tree_string_pretty() {
	return _get_tree_string_pretty("", true);
}

String Node::_get_tree_string_pretty(const String &p_prefix, bool p_last) {
	String out = p_prefix + (p_last ? String::utf8(" ┖╴") : String::utf8(" ┠╴")) + String(get_name()) + "\n";
	const String child_prefix = p_prefix + (p_last ? String("   ") : String::utf8(" ┃ "));
	const LocalVector<Node *> &children = iterate_children();
	for (uint32_t i = 0; i < children.size(); i++) {
		out += children[i]->_get_tree_string_pretty(child_prefix, i == children.size() - 1);
	}
	return out;
}

void Node::_print_tree_pretty(const String &p_prefix, bool p_last) {
	print_line(_get_tree_string_pretty(p_prefix, p_last));
}

String Node::_class_to_string() const {
	if (data.name == StringName()) {
		return Object::_class_to_string();
	}
	return String(data.name) + ":" + Object::_class_to_string();
}

/* Branch-wide calls. */

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	data.blocked++;
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	data.blocked--;
}

/* Scene data. */

void Node::set_scene_file_path(const String &p_scene_file_path) {
	data.scene_file_path = p_scene_file_path;
}

String Node::get_scene_file_path() const {
	return data.scene_file_path;
}

void Node::set_editor_description(const String &p_editor_description) {
	if (data.editor_description == p_editor_description) {
		return;
	}
	data.editor_description = p_editor_description;
	emit_signal(StringName("editor_description_changed"), this);
}

String Node::get_editor_description() const {
	return data.editor_description;
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	if (p_node == nullptr) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_node\" is null.");
		return;
	}
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	if (p_editable) {
		p_node->data.editable_instance = true;
	} else {
		p_node->data.editable_instance = false;
		data.display_folded = false;
	}
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (!p_node) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}

void Node::set_display_folded(bool p_folded) {
	data.display_folded = p_folded;
}

bool Node::is_displayed_folded() const {
	return data.display_folded;
}

void Node::set_scene_instance_load_placeholder(bool p_enable) {
	data.use_placeholder = p_enable;
}

bool Node::get_scene_instance_load_placeholder() const {
	return data.use_placeholder;
}

void Node::set_scene_instance_state(const Ref<SceneState> &p_state) {
	data.scene_instance_state = p_state;
}

Ref<SceneState> Node::get_scene_instance_state() const {
	return data.scene_instance_state;
}

void Node::set_scene_inherited_state(const Ref<SceneState> &p_state) {
	data.scene_inherited_state = p_state;
}

Ref<SceneState> Node::get_scene_inherited_state() const {
	return data.scene_inherited_state;
}

void Node::get_storable_properties(HashSet<StringName> &r_storable_properties) const {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (E.usage & PROPERTY_USAGE_STORAGE) {
			r_storable_properties.insert(E.name);
		}
	}
}

/* Configuration warnings: asked for, never pushed. */

void Node::update_configuration_warnings() {
}

PackedStringArray Node::get_configuration_warnings() const {
	PackedStringArray warnings;
	PackedStringArray from_hook;
	if (_ovvirtual__get_configuration_warnings_call(from_hook)) {
		warnings.append_array(from_hook);
	}
	return warnings;
}

PackedStringArray Node::get_accessibility_configuration_warnings() const {
	PackedStringArray warnings;
	PackedStringArray from_hook;
	if (_ovvirtual__get_accessibility_configuration_warnings_call(from_hook)) {
		warnings.append_array(from_hook);
	}
	return warnings;
}
