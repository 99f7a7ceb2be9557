#pragma once

// The material storage interface every renderer implements: global shader
// parameters, shaders and materials.

#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/utilities.h"

class RendererMaterialStorage {
public:
	virtual ~RendererMaterialStorage() {}

	// Global shader parameters.
	virtual void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) = 0;
	virtual void global_shader_parameter_remove(const StringName &p_name) = 0;
	virtual Vector<StringName> global_shader_parameter_get_list() const = 0;

	virtual void global_shader_parameter_set(const StringName &p_name, const Variant &p_value) = 0;
	virtual void global_shader_parameter_set_override(const StringName &p_name, const Variant &p_value) = 0;
	virtual Variant global_shader_parameter_get(const StringName &p_name) const = 0;
	virtual RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const = 0;

	// Declares the parameters found under "shader_globals/" in the project
	// settings.
	virtual void global_shader_parameters_load_settings(bool p_load_textures = true) = 0;
	virtual void global_shader_parameters_clear() = 0;

	// The per-instance slots of the global instance-parameter buffer.
	virtual int32_t global_shader_parameters_instance_allocate(RID p_instance) = 0;
	virtual void global_shader_parameters_instance_free(RID p_instance) = 0;
	virtual void global_shader_parameters_instance_update(RID p_instance, int p_index, const Variant &p_value, int p_flags_count = 0) = 0;

	// Shaders. shader_allocate() reserves the RID on any thread;
	// shader_initialize() builds the record on the command thread.
	virtual RID shader_allocate() = 0;
	virtual void shader_initialize(RID p_rid, bool p_embedded = true) = 0;
	virtual void shader_free(RID p_rid) = 0;

	virtual void shader_set_code(RID p_shader, const String &p_code) = 0;
	virtual void shader_set_path_hint(RID p_shader, const String &p_path) = 0;
	virtual String shader_get_code(RID p_shader) const = 0;
	// Appends the shader's material parameters to the list.
	virtual void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const = 0;

	virtual void shader_set_default_texture_parameter(RID p_shader, const StringName &p_name, RID p_texture, int p_index) = 0;
	virtual RID shader_get_default_texture_parameter(RID p_shader, const StringName &p_name, int p_index) const = 0;
	virtual RenderingServer::ShaderNativeSourceCode shader_get_native_source_code(RID p_shader) const = 0;
	virtual Variant shader_get_parameter_default(RID p_shader, const StringName &p_param) const = 0;

	// Materials.
	virtual RID material_allocate() = 0;
	virtual void material_initialize(RID p_rid) = 0;
	virtual void material_free(RID p_rid) = 0;

	virtual void material_set_render_priority(RID p_material, int p_priority) = 0;
	virtual void material_set_shader(RID p_shader_material, RID p_shader) = 0;

	virtual void material_set_param(RID p_material, const StringName &p_param, const Variant &p_value) = 0;
	virtual Variant material_get_param(RID p_material, const StringName &p_param) const = 0;

	virtual void material_set_next_pass(RID p_material, RID p_next_material) = 0;

	virtual bool material_is_animated(RID p_material) = 0;
	virtual bool material_casts_shadows(RID p_material) = 0;

	// One instance uniform of a material's shader.
	struct InstanceShaderParameter {
		PropertyInfo info;
		int index = 0;
		Variant default_value;
	};

	// Appends the instance uniforms of the material's shader, then those of
	// its next-pass chain.
	virtual void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParameter> *r_parameters) = 0;

	// Registers the tracker on the material's dependencies.
	virtual void material_update_dependency(RID p_material, DependencyTracker *p_instance) = 0;
};
