#pragma once

// The material storage of the dummy renderer. Nothing is drawn, but tools and
// scripts still ask which global shader parameters exist, which parameters a
// shader declares and what a material's parameters hold. So it keeps the
// names and types of the global shader parameters, every shader's uniforms,
// and every material's shader, next pass and parameter values.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/shader_language.h"
#include "servers/rendering/storage/material_storage.h"

namespace RendererDummy {

class MaterialStorage : public RendererMaterialStorage {
public:
	// One uniform a shader declares, as far as parameter lists need it.
	struct ShaderUniform {
		enum Scope {
			SCOPE_LOCAL,
			SCOPE_INSTANCE,
			SCOPE_GLOBAL,
		};
		Scope scope = SCOPE_LOCAL;
		int order = 0;
		String group;
		String subgroup;
		int instance_index = 0;
		ShaderLanguage::DataType type = ShaderLanguage::TYPE_VOID;
		int array_size = 0;
		PropertyInfo info;
		Variant default_value;
	};

private:
	static MaterialStorage *singleton;

	HashMap<StringName, RenderingServer::GlobalShaderParameterType> global_shader_variables;

	struct DummyShader {
		HashMap<StringName, ShaderUniform> uniforms;
	};

	mutable RID_Owner<DummyShader, true> shader_owner;

	struct DummyMaterial {
		RID shader;
		RID next_pass;
		HashMap<StringName, Variant> params;
	};

	mutable RID_Owner<DummyMaterial, true> material_owner;

public:
	static MaterialStorage *get_singleton() { return singleton; }

	MaterialStorage();
	virtual ~MaterialStorage();

	// Global shader parameters: names and types are kept, values are not.
	virtual void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) override;
	virtual void global_shader_parameter_remove(const StringName &p_name) override;
	virtual Vector<StringName> global_shader_parameter_get_list() const override;
	virtual void global_shader_parameter_set(const StringName &p_name, const Variant &p_value) override {}
	virtual void global_shader_parameter_set_override(const StringName &p_name, const Variant &p_value) override {}
	virtual Variant global_shader_parameter_get(const StringName &p_name) const override { return Variant(); }
	virtual RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override;
	virtual void global_shader_parameters_load_settings(bool p_load_textures = true) override;
	virtual void global_shader_parameters_clear() override;

	virtual int32_t global_shader_parameters_instance_allocate(RID p_instance) override { return 0; }
	virtual void global_shader_parameters_instance_free(RID p_instance) override {}
	virtual void global_shader_parameters_instance_update(RID p_instance, int p_index, const Variant &p_value, int p_flags_count = 0) override {}

	// Shaders.
	bool owns_shader(RID p_rid) const { return shader_owner.owns(p_rid); }

	virtual RID shader_allocate() override;
	virtual void shader_initialize(RID p_rid, bool p_embedded = true) override;
	virtual void shader_free(RID p_rid) override;

	virtual void shader_set_code(RID p_shader, const String &p_code) override;
	virtual void shader_set_path_hint(RID p_shader, const String &p_path) override {}
	virtual String shader_get_code(RID p_shader) const override { return String(); }
	virtual void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override;

	virtual void shader_set_default_texture_parameter(RID p_shader, const StringName &p_name, RID p_texture, int p_index) override {}
	virtual RID shader_get_default_texture_parameter(RID p_shader, const StringName &p_name, int p_index) const override { return RID(); }
	// No shader is compiled, so there is no native source: an empty record.
	virtual RenderingServer::ShaderNativeSourceCode shader_get_native_source_code(RID p_shader) const override { return RenderingServer::ShaderNativeSourceCode(); }
	virtual Variant shader_get_parameter_default(RID p_shader, const StringName &p_param) const override { return Variant(); }

	// Sets the uniforms of a shader as a shader compiler would have listed
	// them.
	void shader_set_uniforms(RID p_shader, const HashMap<StringName, ShaderUniform> &p_uniforms);

	// Materials.
	bool owns_material(RID p_rid) const { return material_owner.owns(p_rid); }

	virtual RID material_allocate() override;
	virtual void material_initialize(RID p_rid) override;
	virtual void material_free(RID p_rid) override;

	virtual void material_set_render_priority(RID p_material, int p_priority) override {}
	virtual void material_set_shader(RID p_shader_material, RID p_shader) override;

	virtual void material_set_param(RID p_material, const StringName &p_param, const Variant &p_value) override;
	virtual Variant material_get_param(RID p_material, const StringName &p_param) const override;

	virtual void material_set_next_pass(RID p_material, RID p_next_material) override;

	virtual bool material_is_animated(RID p_material) override { return false; }
	virtual bool material_casts_shadows(RID p_material) override { return false; }

	virtual void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParameter> *r_parameters) override;

	virtual void material_update_dependency(RID p_material, DependencyTracker *p_instance) override {}

	// The shader type named by the code's leading "shader_type" statement, or
	// the empty string.
	static String get_shader_type(const String &p_code);
};

} // namespace RendererDummy
