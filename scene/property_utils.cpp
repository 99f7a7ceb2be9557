#include "scene/property_utils.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/templates/hash_set.h"
#include "scene/main/node.h"

#include <cmath>


// The script a value holds, or null.
static Ref<Script> _script_in(const Variant &p_value) {
	return Ref<Script>(Object::cast_to<Script>(p_value.get_validated_object()));
}

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid, const Vector<PackedNodeState> *p_states_stack_cache, bool p_update_exports, const Node *p_owner, bool *r_is_class_default) {
	// p_update_exports asks an editor to refresh a script's exported defaults;
	// this run-time has none.
	(void)p_update_exports;
	if (r_is_valid) {
		*r_is_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	ERR_FAIL_NULL_V(p_object, Variant());

	static const StringName script_name("script", true);
	static const StringName custom_type_script_name("_custom_type_script", true);

	// The script of a custom type is its own default.
	if (p_states_stack_cache == nullptr && p_property == script_name && p_object->has_meta(custom_type_script_name)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return Variant(get_custom_type_script(const_cast<Object *>(p_object)).ptr());
	}

	Ref<Script> topmost_script;

	if (const Node *node = Object::cast_to<Node>(p_object)) {
		// Values stored in the scenes that instance or are inherited by the node,
		// highest precedence first.
		const Vector<PackedNodeState> states_stack = p_states_stack_cache ? *p_states_stack_cache : collect_node_scene_states(node, p_owner);
		for (const PackedNodeState &ps : states_stack) {
			if (ps.state.is_null()) {
				continue;
			}
			bool found = false;
			bool node_deferred = false;
			const Variant value_in_state = ps.state->get_property_value(ps.node, p_property, found, node_deferred);
			if (found) {
				if (r_is_valid) {
					*r_is_valid = true;
				}
				// Stored node references stand for the nodes at their paths.
				if (node_deferred) {
					if (value_in_state.get_type() == Variant::ARRAY) {
						const Array paths = value_in_state;
						bool valid = false;
						const Variant current = node->get(p_property, &valid);
						ERR_CONTINUE(!valid);
						// A copy, so that resizing leaves the node's own array alone.
						Array nodes = Array(current).duplicate(false);
						nodes.resize(paths.size());
						for (int i = 0; i < paths.size(); i++) {
							nodes[i] = node->get_node_or_null(paths[i]);
						}
						return nodes;
					}
					return node->get_node_or_null(value_in_state);
				}
				return value_in_state;
			}
			// The last state in the list that stores a script gives the script.
			bool script_found = false;
			bool script_deferred = false;
			const Variant script_in_state = ps.state->get_property_value(ps.node, script_name, script_found, script_deferred);
			if (script_found) {
				Ref<Script> script = _script_in(script_in_state);
				if (script.is_valid()) {
					topmost_script = script;
				}
			}
		}
	}

	if (topmost_script.is_null()) {
		topmost_script = _script_in(p_object->get_script());
	}
	if (topmost_script.is_valid()) {
		Variant default_value;
		if (topmost_script->get_property_default_value(p_property, default_value)) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return default_value;
		}
	}

	if (r_is_class_default) {
		*r_is_class_default = true;
	}
	bool class_valid = false;
	const Variant class_default = ClassDB::get_property_default_value(p_object->get_class_name(), p_property, &class_valid);
	if (class_valid) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return class_default;
	}

	// Synthetic indexed names (items/12) are known, with a nil default.
	const String name = p_property;
	const int slash = name.rfind_char('/');
	if (slash != -1 && slash < name.length() - 1) {
		bool all_digits = true;
		for (int i = slash + 1; i < name.length(); i++) {
			if (name[i] < '0' || name[i] > '9') {
				all_digits = false;
				break;
			}
		}
		if (r_is_valid) {
			*r_is_valid = all_digits;
		}
	}
	return Variant();
}

// An object value that holds no (live) object counts as nil.
static Variant _nil_if_no_object(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr) {
		return Variant();
	}
	return p_value;
}

bool PropertyUtils::values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		const float a = float(p_a);
		const float b = float(p_b);
		if (a == b) {
			return false;
		}
		// A NaN on one side only is a change: the tolerance test below is never
		// true for it, which would drop the value from saved files.
		if (std::isnan(a) || std::isnan(b)) {
			return !(std::isnan(a) && std::isnan(b));
		}
		return std::fabs(a - b) >= std::fmax(std::fabs(a) * 0.00001f, 0.00001f);
	}

	const Node *node = Object::cast_to<Node>(p_object);
	if (p_a.get_type() == Variant::NODE_PATH && p_b.get_type() == Variant::OBJECT) {
		const Node *target = Object::cast_to<Node>(p_b.get_validated_object());
		if (node != nullptr && target != nullptr) {
			return NodePath(p_a) != node->get_path_to(target);
		}
	} else if (p_a.get_type() == Variant::ARRAY && p_b.get_type() == Variant::ARRAY && node != nullptr) {
		const Array a = p_a;
		const Array b = p_b;
		if (!a.is_empty() && a.size() == b.size() && a[0].get_type() == Variant::NODE_PATH && b[0].get_type() == Variant::OBJECT) {
			for (int i = 0; i < a.size(); i++) {
				const Node *target = Object::cast_to<Node>(b[i].get_validated_object());
				if (target == nullptr) {
					return true;
				}
				if (a[i] != Variant(node->get_path_to(target))) {
					return true;
				}
			}
			return false;
		}
	}

	return _nil_if_no_object(p_a) != _nil_if_no_object(p_b);
}

Vector<PackedNodeState> PropertyUtils::collect_node_scene_states(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner) {
	if (r_instantiated_by_owner) {
		*r_instantiated_by_owner = true;
	}
	ERR_FAIL_NULL_V(p_node, Vector<PackedNodeState>());

	Vector<PackedNodeState> states_stack;
	const Node *n = p_node;
	while (n != nullptr) {
		if (n == p_owner) {
			if (_append_inherited_states(n->get_scene_inherited_state(), n->get_path_to(p_node), states_stack)) {
				if (r_instantiated_by_owner) {
					*r_instantiated_by_owner = false;
				}
			}
			break;
		} else if (!n->get_scene_file_path().is_empty()) {
			_append_inherited_states(n->get_scene_instance_state(), n->get_path_to(p_node), states_stack);
		}
		n = n->get_owner();
	}
	states_stack.reverse();
	return states_stack;
}

bool PropertyUtils::_append_inherited_states(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<PackedNodeState> &r_states) {
	Vector<PackedNodeState> inherited;
	// Base-scene chains come from files; a scene that (indirectly) inherits
	// itself ends the walk with a report.
	HashSet<const SceneState *> visited;
	Ref<SceneState> state = p_state;
	while (state.is_valid()) {
		if (visited.has(state.ptr())) {
			ERR_PRINT(vformat("The scene \"%s\" inherits itself; its base scenes are read once.", state->get_path()));
			break;
		}
		visited.insert(state.ptr());
		const int node = state->find_node_by_path(p_path);
		if (node >= 0) {
			inherited.push_back({ state, node });
		}
		state = state->get_base_scene_state();
	}
	// Base scene first; the caller reverses the whole list.
	for (int i = inherited.size() - 1; i >= 0; i--) {
		r_states.push_back(inherited[i]);
	}
	return !inherited.is_empty();
}

Ref<Script> PropertyUtils::get_custom_type_script(Object *p_object) {
	ERR_FAIL_NULL_V(p_object, Ref<Script>());
	static const StringName custom_type_script_name("_custom_type_script", true);
	const Variant entry = p_object->get_meta(custom_type_script_name, Variant());

	// The older form holds the script itself: rewrite it as its identifier.
	if (entry.get_type() == Variant::OBJECT) {
		Ref<Script> script = _script_in(entry);
		assign_custom_type_script(p_object, script);
		return script;
	}

	ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V_MSG(uids, Ref<Script>(), "The resource identifier registry does not exist.");
	const String text = entry;
	const ResourceUID::ID id = uids->text_to_id(text);
	if (id == ResourceUID::INVALID_ID || !uids->has_id(id)) {
		p_object->remove_meta(custom_type_script_name);
		ERR_FAIL_V_MSG(Ref<Script>(), vformat("Invalid custom type script UID: %s. Removing.", text));
	}
	const Ref<Resource> loaded = ResourceLoader::load(uids->get_id_path(id), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	return Ref<Script>(loaded);
}

void PropertyUtils::assign_custom_type_script(Object *p_object, const Ref<Script> &p_script) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(p_script.is_null());
	const String path = p_script->get_path();
	ERR_FAIL_COND(!path.is_resource_file());
	const ResourceUID::ID id = ResourceLoader::get_resource_uid(path);
	if (id == ResourceUID::INVALID_ID) {
		return;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_MSG(uids, "The resource identifier registry does not exist.");
	p_object->set_meta("_custom_type_script", uids->id_to_text(id));
}
