#include "scene/main/shader_globals_override.h"

#include "core/object/class_db_binding.h"
#include "scene/main/scene_tree.h"
#include "servers/rendering/rendering_server.h"

namespace {
const StringName &overrides_group() {
	static const StringName name("_shader_overrides_group_", true);
	return name;
}

const StringName &overrides_group_active() {
	static const StringName name("_shader_overrides_group_active_", true);
	return name;
}

// The property's type, hint and hint string for a global parameter type.
struct GlobalParameterProperty {
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
};

GlobalParameterProperty global_parameter_property(RenderingServer::GlobalShaderParameterType p_type) {
	switch (p_type) {
		case RenderingServer::GLOBAL_VAR_TYPE_BOOL:
			return { Variant::BOOL, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC2:
			return { Variant::INT, PROPERTY_HINT_FLAGS, "x,y" };
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC3:
			return { Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z" };
		case RenderingServer::GLOBAL_VAR_TYPE_BVEC4:
			return { Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z,w" };
		case RenderingServer::GLOBAL_VAR_TYPE_INT:
		case RenderingServer::GLOBAL_VAR_TYPE_UINT:
			return { Variant::INT, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC2:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC2:
			return { Variant::VECTOR2I, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC3:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC3:
			return { Variant::VECTOR3I, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_IVEC4:
		case RenderingServer::GLOBAL_VAR_TYPE_UVEC4:
			return { Variant::VECTOR4I, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_RECT2I:
			return { Variant::RECT2I, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_FLOAT:
			return { Variant::FLOAT, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_VEC2:
			return { Variant::VECTOR2, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_VEC3:
			return { Variant::VECTOR3, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_VEC4:
			return { Variant::VECTOR4, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_COLOR:
			return { Variant::COLOR, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_RECT2:
			return { Variant::RECT2, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_MAT2:
			return { Variant::PACKED_FLOAT32_ARRAY, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_MAT3:
			return { Variant::BASIS, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_MAT4:
			return { Variant::PROJECTION, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM_2D:
			return { Variant::TRANSFORM2D, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM:
			return { Variant::TRANSFORM3D, PROPERTY_HINT_NONE, "" };
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2D:
			return { Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" };
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2DARRAY:
			return { Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2DArray" };
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLER3D:
			return { Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture3D" };
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLERCUBE:
			return { Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Cubemap" };
		case RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT:
			return { Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "ExternalTexture" };
		default:
			return { Variant::NIL, PROPERTY_HINT_NONE, "" };
	}
}
} // namespace

bool ShaderGlobalsOverride::_remap(const StringName &p_property, StringName &r_parameter) const {
	if (const StringName *cached = property_name_cache.getptr(p_property)) {
		r_parameter = *cached;
		return true;
	}
	const String text = p_property;
	if (!text.begins_with("params/")) {
		return false;
	}
	r_parameter = text.replace_first("params/", "");
	property_name_cache.insert(p_property, r_parameter);
	return true;
}

void ShaderGlobalsOverride::_send_override(const StringName &p_parameter, const Variant &p_value) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	if (p_value.get_type() == Variant::OBJECT) {
		rs->global_shader_parameter_set_override(p_parameter, Variant(RID(p_value)));
	} else {
		rs->global_shader_parameter_set_override(p_parameter, p_value);
	}
}

bool ShaderGlobalsOverride::_set(const StringName &p_name, const Variant &p_value) {
	StringName parameter;
	if (!_remap(p_name, parameter)) {
		return false;
	}
	ParameterOverride *entry = parameter_overrides.getptr(parameter);
	if (!entry) {
		entry = &parameter_overrides.insert(parameter, ParameterOverride())->value;
	}
	entry->value = p_value;
	if (active) {
		_send_override(parameter, p_value);
	}
	entry->is_set = p_value.get_type() != Variant::NIL;
	return true;
}

bool ShaderGlobalsOverride::_get(const StringName &p_name, Variant &r_ret) const {
	StringName parameter;
	if (!_remap(p_name, parameter)) {
		return false;
	}
	const ParameterOverride *entry = parameter_overrides.getptr(parameter);
	if (!entry) {
		return false;
	}
	r_ret = entry->value;
	return true;
}

void ShaderGlobalsOverride::_get_property_list(List<PropertyInfo> *p_list) const {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const Vector<StringName> parameters = rs->global_shader_parameter_get_list();
	for (const StringName &parameter : parameters) {
		const GlobalParameterProperty kind = global_parameter_property(rs->global_shader_parameter_get_type(parameter));
		PropertyInfo pinfo(kind.type, "params/" + String(parameter), kind.hint, kind.hint_string, PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE);

		ParameterOverride *entry = parameter_overrides.getptr(parameter);
		if (!entry) {
			ParameterOverride fresh;
			Callable::CallError error;
			Variant::construct(kind.type, fresh.value, nullptr, 0, error);
			entry = &parameter_overrides.insert(parameter, fresh)->value;
		}
		if (entry->is_set && entry->value.get_type() != Variant::NIL) {
			pinfo.usage |= PROPERTY_USAGE_CHECKED | PROPERTY_USAGE_STORAGE;
		}
		p_list->push_back(pinfo);
	}
}

void ShaderGlobalsOverride::_activate() {
	ERR_FAIL_NULL(get_tree());
	SceneTree *tree = get_tree();
	if (tree->get_nodes_in_group(overrides_group_active()).size() > 0) {
		return; // Another node is in force; this one waits.
	}
	active = true;
	add_to_group(overrides_group_active());
	for (const KeyValue<StringName, ParameterOverride> &E : parameter_overrides) {
		if (E.value.is_set && E.value.value.get_type() != Variant::NIL) {
			_send_override(E.key, E.value.value);
		}
	}
}

void ShaderGlobalsOverride::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			add_to_group(overrides_group());
			_activate();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (active) {
				for (const KeyValue<StringName, ParameterOverride> &E : parameter_overrides) {
					if (E.value.is_set) {
						_send_override(E.key, Variant());
					}
				}
			}
			if (is_in_group(overrides_group_active())) {
				remove_from_group(overrides_group_active());
			}
			remove_from_group(overrides_group());
			static const StringName activate_name("_activate", true);
			get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED, overrides_group(), activate_name, nullptr, 0);
			active = false;
		} break;
	}
}

PackedStringArray ShaderGlobalsOverride::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (!active) {
		warnings.push_back(runtime_translate("ShaderGlobalsOverride is not active because another node of the same type is in the scene."));
	}
	return warnings;
}

void ShaderGlobalsOverride::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_activate"), &ShaderGlobalsOverride::_activate);
}
