#include "servers/rendering/dummy/storage/material_storage.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"

using namespace RendererDummy;

MaterialStorage *MaterialStorage::singleton = nullptr;

MaterialStorage::MaterialStorage() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

MaterialStorage::~MaterialStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
	global_shader_variables.clear();
}

// Global shader parameters.

void MaterialStorage::global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) {
	ERR_FAIL_COND(global_shader_variables.has(p_name));
	ERR_FAIL_INDEX((int)p_type, (int)RenderingServer::GLOBAL_VAR_TYPE_MAX);
	global_shader_variables[p_name] = p_type;
}

void MaterialStorage::global_shader_parameter_remove(const StringName &p_name) {
	global_shader_variables.erase(p_name);
}

Vector<StringName> MaterialStorage::global_shader_parameter_get_list() const {
	Vector<String> names;
	for (const KeyValue<StringName, RenderingServer::GlobalShaderParameterType> &E : global_shader_variables) {
		names.push_back(String(E.key));
	}
	names.sort();
	Vector<StringName> result;
	for (const String &name : names) {
		result.push_back(StringName(name));
	}
	return result;
}

RenderingServer::GlobalShaderParameterType MaterialStorage::global_shader_parameter_get_type(const StringName &p_name) const {
	const RenderingServer::GlobalShaderParameterType *type = global_shader_variables.getptr(p_name);
	ERR_FAIL_NULL_V_MSG(type, RenderingServer::GLOBAL_VAR_TYPE_MAX, "No global shader parameter named \"" + String(p_name) + "\".");
	return *type;
}

static RenderingServer::GlobalShaderParameterType _global_var_type_from_text(const String &p_text) {
	static const char *names[RenderingServer::GLOBAL_VAR_TYPE_MAX] = {
		"bool", "bvec2", "bvec3", "bvec4",
		"int", "ivec2", "ivec3", "ivec4", "rect2i",
		"uint", "uvec2", "uvec3", "uvec4",
		"float", "vec2", "vec3", "vec4",
		"color", "rect2",
		"mat2", "mat3", "mat4",
		"transform_2d", "transform",
		"sampler2D", "sampler2DArray", "sampler3D", "samplerCube", "samplerExternalOES"
	};
	for (int i = 0; i < (int)RenderingServer::GLOBAL_VAR_TYPE_MAX; i++) {
		if (p_text == names[i]) {
			return RenderingServer::GlobalShaderParameterType(i);
		}
	}
	return RenderingServer::GLOBAL_VAR_TYPE_MAX;
}

void MaterialStorage::global_shader_parameters_load_settings(bool p_load_textures) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	List<PropertyInfo> settings_list;
	settings->get_property_list(&settings_list);

	for (const PropertyInfo &E : settings_list) {
		if (!E.name.begins_with("shader_globals/")) {
			continue;
		}
		const StringName name = E.name.get_slicec('/', 1);
		const Dictionary d = settings->get_setting_with_override(E.name);

		ERR_CONTINUE(!d.has("type"));
		ERR_CONTINUE(!d.has("value"));

		const String type = d["type"];
		const RenderingServer::GlobalShaderParameterType gvtype = _global_var_type_from_text(type);
		ERR_CONTINUE(gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX);

		if (global_shader_variables.has(name)) {
			// A parameter added at run time keeps its type.
			continue;
		}
		global_shader_parameter_add(name, gvtype, Variant());
	}
}

void MaterialStorage::global_shader_parameters_clear() {
	global_shader_variables.clear();
}

// Shaders.

RID MaterialStorage::shader_allocate() {
	return shader_owner.allocate_rid();
}

void MaterialStorage::shader_initialize(RID p_rid, bool p_embedded) {
	shader_owner.initialize_rid(p_rid, DummyShader());
}

void MaterialStorage::shader_free(RID p_rid) {
	DummyShader *shader = shader_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(shader);
	shader->uniforms.clear();
	shader_owner.free(p_rid);
}

String MaterialStorage::get_shader_type(const String &p_code) {
	// Skips blanks and comments, then expects "shader_type" and an identifier.
	const int len = p_code.length();
	int i = 0;
	auto skip_blanks = [&]() {
		while (i < len) {
			const char32_t c = p_code[i];
			if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
				i++;
			} else if (c == '/' && i + 1 < len && p_code[i + 1] == '/') {
				while (i < len && p_code[i] != '\n') {
					i++;
				}
			} else if (c == '/' && i + 1 < len && p_code[i + 1] == '*') {
				i += 2;
				while (i < len && !(p_code[i] == '*' && i + 1 < len && p_code[i + 1] == '/')) {
					i++;
				}
				i = MIN(i + 2, len);
			} else {
				break;
			}
		}
	};
	auto is_ident = [](char32_t c) {
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
	};
	auto read_ident = [&]() {
		const int from = i;
		while (i < len && is_ident(p_code[i])) {
			i++;
		}
		return p_code.substr(from, i - from);
	};

	skip_blanks();
	if (read_ident() != "shader_type") {
		return String();
	}
	skip_blanks();
	return read_ident();
}

void MaterialStorage::shader_set_code(RID p_shader, const String &p_code) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	if (p_code.is_empty()) {
		return;
	}

	const String mode_string = get_shader_type(p_code);
	RenderingServer::ShaderMode mode;
	if (mode_string == "canvas_item") {
		mode = RenderingServer::SHADER_CANVAS_ITEM;
	} else if (mode_string == "particles") {
		mode = RenderingServer::SHADER_PARTICLES;
	} else if (mode_string == "spatial") {
		mode = RenderingServer::SHADER_SPATIAL;
	} else if (mode_string == "sky") {
		mode = RenderingServer::SHADER_SKY;
	} else if (mode_string == "fog") {
		mode = RenderingServer::SHADER_FOG;
	} else {
		ERR_FAIL_MSG("Shader type " + mode_string + " not supported in Dummy renderer.");
	}
	(void)mode;

	// The uniforms come from the shader compiler, which this build does not
	// have yet; until it does, shaders list no parameters.
	WARN_PRINT_ONCE("The shader compiler is not available: the dummy renderer lists no shader parameters.");
}

void MaterialStorage::shader_set_uniforms(RID p_shader, const HashMap<StringName, ShaderUniform> &p_uniforms) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	shader->uniforms = p_uniforms;
}

void MaterialStorage::get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	ERR_FAIL_NULL(p_param_list);

	struct OrderedUniform {
		StringName name;
		int order = 0;
		bool operator<(const OrderedUniform &p_other) const { return order < p_other.order; }
	};

	Vector<OrderedUniform> filtered;
	for (const KeyValue<StringName, ShaderUniform> &E : shader->uniforms) {
		if (E.value.scope != ShaderUniform::SCOPE_LOCAL) {
			continue;
		}
		filtered.push_back({ E.key, E.value.order });
	}
	filtered.sort();

	String last_group;
	for (const OrderedUniform &E : filtered) {
		const ShaderUniform &uniform = shader->uniforms[E.name];
		String group = uniform.group;
		if (!uniform.subgroup.is_empty()) {
			group += "::" + uniform.subgroup;
		}
		if (group != last_group) {
			PropertyInfo pi;
			pi.usage = PROPERTY_USAGE_GROUP;
			pi.name = group;
			p_param_list->push_back(pi);
			last_group = group;
		}
		PropertyInfo pi = uniform.info;
		pi.name = E.name;
		p_param_list->push_back(pi);
	}
}

// Materials.

RID MaterialStorage::material_allocate() {
	return material_owner.allocate_rid();
}

void MaterialStorage::material_initialize(RID p_rid) {
	material_owner.initialize_rid(p_rid, DummyMaterial());
}

void MaterialStorage::material_free(RID p_rid) {
	DummyMaterial *material = material_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(material);
	material_owner.free(p_rid);
}

void MaterialStorage::material_set_shader(RID p_shader_material, RID p_shader) {
	DummyMaterial *material = material_owner.get_or_null(p_shader_material);
	ERR_FAIL_NULL(material);
	material->shader = p_shader;
}

void MaterialStorage::material_set_param(RID p_material, const StringName &p_param, const Variant &p_value) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	if (p_value.get_type() == Variant::NIL) {
		material->params.erase(p_param);
	} else {
		material->params[p_param] = p_value;
	}
}

Variant MaterialStorage::material_get_param(RID p_material, const StringName &p_param) const {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL_V(material, Variant());
	const Variant *value = material->params.getptr(p_param);
	return value ? *value : Variant();
}

void MaterialStorage::material_set_next_pass(RID p_material, RID p_next_material) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);

	// Scripts build the chains: a pass that leads back to this material would
	// make every walk of the chain endless, so it is refused.
	HashSet<RID> visited;
	for (RID pass = p_next_material; pass.is_valid();) {
		ERR_FAIL_COND_MSG(pass == p_material, "A material's next-pass chain can't loop back to the material.");
		if (visited.has(pass)) {
			break;
		}
		visited.insert(pass);
		const DummyMaterial *next = material_owner.get_or_null(pass);
		pass = next ? next->next_pass : RID();
	}

	material->next_pass = p_next_material;
}

void MaterialStorage::material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParameter> *r_parameters) {
	ERR_FAIL_NULL(r_parameters);

	// Walks the next-pass chain in pass order. Chains are built by scripts: one
	// that loops back on itself is reported and ends the walk.
	HashSet<RID> visited;
	RID current = p_material;
	while (current.is_valid()) {
		DummyMaterial *material = material_owner.get_or_null(current);
		ERR_FAIL_NULL(material);
		ERR_FAIL_COND_MSG(visited.has(current), "The material's next-pass chain loops back on itself.");
		visited.insert(current);

		DummyShader *shader = material->shader.is_valid() ? shader_owner.get_or_null(material->shader) : nullptr;
		if (shader) {
			for (const KeyValue<StringName, ShaderUniform> &E : shader->uniforms) {
				if (E.value.scope != ShaderUniform::SCOPE_INSTANCE) {
					continue;
				}
				InstanceShaderParameter p;
				p.info = E.value.info;
				p.info.name = E.key;
				p.index = E.value.instance_index;
				p.default_value = E.value.default_value;
				r_parameters->push_back(p);
			}
		}
		current = material->next_pass;
	}
}
