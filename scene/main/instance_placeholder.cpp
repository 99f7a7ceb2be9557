#include "scene/main/instance_placeholder.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db_binding.h"
#include "scene/resources/packed_scene.h"

bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	stored_values.push_back({ p_name, p_value });
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const StoredProperty &stored : stored_values) {
		if (stored.name == p_name) {
			r_ret = stored.value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const StoredProperty &stored : stored_values) {
		p_list->push_back(PropertyInfo(stored.value.get_type(), stored.name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Dictionary InstancePlaceholder::get_stored_values(bool p_with_order) {
	Dictionary values;
	PackedStringArray order;
	for (const StoredProperty &stored : stored_values) {
		values[stored.name] = stored.value;
		if (p_with_order) {
			order.push_back(stored.name);
		}
	}
	if (p_with_order) {
		values[String(".order")] = order;
	}
	return values;
}

Node *InstancePlaceholder::_resolve_node(const Variant &p_path, Node *p_instance) const {
	const NodePath path = p_path;
	Node *found = p_instance->get_node_or_null(path);
	return found ? found : get_node_or_null(path);
}

void InstancePlaceholder::set_value_on_instance(Node *p_instance, const StoredProperty &p_stored) const {
	const StringName &name = p_stored.name;
	const Variant &value = p_stored.value;

	bool valid = false;
	const Variant current = p_instance->get(name, &valid);
	if (!valid) {
		p_instance->set(name, value);
		return;
	}
	const Variant::Type current_type = current.get_type();

	if (current_type == Variant::ARRAY) {
		const Array current_array = current;
		const Array stored_array = value;
		if (current_array.is_same_typed(stored_array)) {
			p_instance->set(name, value, &valid);
			if (valid) {
				return;
			}
			WARN_PRINT(vformat("Array Property '%s' with type '%s' could not be set when creating instance of '%s'.", name, Variant::get_type_name(Variant::Type(current_array.get_typed_builtin())), get_name()));
		}
		// Keeps the current array's element typing.
		Array converted = current_array.duplicate();
		converted.resize(stored_array.size());
		const bool paths = current_array.get_typed_builtin() == Variant::NODE_PATH;
		for (int i = 0; i < stored_array.size(); i++) {
			if (paths) {
				converted[i] = stored_array[i];
			} else {
				converted[i] = _resolve_node(stored_array[i], p_instance);
			}
		}
		p_instance->set(name, converted, &valid);
		if (!valid) {
			WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", name, "Array", get_name()));
		}
		return;
	}

	if (current_type == value.get_type()) {
		p_instance->set(name, value, &valid);
		if (!valid) {
			WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", name, Variant::get_type_name(current_type), get_name()));
		}
		return;
	}

	switch (current_type) {
		case Variant::NIL: {
			if (value.get_type() == Variant::NODE_PATH || Object::cast_to<Resource>(value.get_validated_object()) != nullptr) {
				p_instance->set(name, value, &valid);
				if (!valid) {
					p_instance->set(name, _resolve_node(value, p_instance));
				}
			}
		} break;
		case Variant::OBJECT: {
			if (value.get_type() == Variant::NODE_PATH) {
				p_instance->set(name, _resolve_node(value, p_instance));
			}
		} break;
		default: {
			WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", name, Variant::get_type_name(current_type), get_name()));
		} break;
	}
}

Node *InstancePlaceholder::create_instance(bool p_replace, const Ref<PackedScene> &p_custom_scene) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Node *base = get_parent();
	if (!base) {
		return nullptr;
	}

	Ref<PackedScene> scene = p_custom_scene;
	if (scene.is_null()) {
		scene = ResourceLoader::load(instance_path, "PackedScene", ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	if (scene.is_null()) {
		return nullptr;
	}
	Node *instance = scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
	if (!instance) {
		return nullptr;
	}
	instance->set_name(get_name());
	instance->set_multiplayer_authority(get_multiplayer_authority());
	const int pos = get_index();

	for (const StoredProperty &stored : stored_values) {
		set_value_on_instance(instance, stored);
	}

	if (p_replace) {
		queue_free();
		base->remove_child(this);
	}
	base->add_child(instance);
	base->move_child(instance, pos);
	return instance;
}

void InstancePlaceholder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_stored_values", "with_order"), &InstancePlaceholder::get_stored_values, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("create_instance", "replace", "custom_scene"), &InstancePlaceholder::create_instance, DEFVAL(false), DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_instance_path"), &InstancePlaceholder::get_instance_path);
}
