// The dummy renderer's storages: what they keep and read back, what they
// report, and the utilities' ownership answers.

#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "core/config/project_settings.h"
#include "servers/rendering/rendering_server_globals.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class RasterizerDummyTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	RasterizerDummy *rasterizer = nullptr;
	RendererDummy::MeshStorage *meshes = nullptr;
	RendererDummy::MaterialStorage *materials = nullptr;
	RendererDummy::TextureStorage *textures = nullptr;
	RendererDummy::LightStorage *lights = nullptr;
	RendererDummy::Utilities *utilities = nullptr;

	void SetUp() override {
		rasterizer = memnew(RasterizerDummy);
		meshes = static_cast<RendererDummy::MeshStorage *>(rasterizer->get_mesh_storage());
		materials = static_cast<RendererDummy::MaterialStorage *>(rasterizer->get_material_storage());
		textures = static_cast<RendererDummy::TextureStorage *>(rasterizer->get_texture_storage());
		lights = static_cast<RendererDummy::LightStorage *>(rasterizer->get_light_storage());
		utilities = static_cast<RendererDummy::Utilities *>(rasterizer->get_utilities());
		errors.clear();
	}

	void TearDown() override {
		memdelete(rasterizer);
	}

	RID new_mesh() {
		const RID rid = meshes->mesh_allocate();
		meshes->mesh_initialize(rid);
		return rid;
	}

	static RenderingServer::SurfaceData surface(float p_x, int p_vertices) {
		RenderingServer::SurfaceData s;
		s.primitive = RenderingServer::PRIMITIVE_TRIANGLES;
		s.vertex_count = p_vertices;
		s.vertex_data.resize(p_vertices * 12);
		s.aabb = AABB(Vector3(p_x, 0, 0), Vector3(1, 1, 1));
		s.material = RID::from_uint64(77);
		return s;
	}
};

// A tracker that counts the notices of the mesh it depends on.
struct DummyMeshWatcher {
	DependencyTracker tracker;
	int changes = 0;
	int deletions = 0;
	DummyMeshWatcher() {
		tracker.userdata = this;
		tracker.changed_callback = [](Dependency::DependencyChangedNotification, DependencyTracker *p_tracker) {
			static_cast<DummyMeshWatcher *>(p_tracker->userdata)->changes++;
		};
		tracker.deleted_callback = [](const RID &, DependencyTracker *p_tracker) {
			static_cast<DummyMeshWatcher *>(p_tracker->userdata)->deletions++;
		};
	}
	void watch(RendererDummy::Utilities *p_utilities, RID p_base) {
		tracker.update_begin();
		p_utilities->base_update_dependency(p_base, &tracker);
		tracker.update_end();
	}
};

TEST_F(RasterizerDummyTest, MeshesKeepTheirSurfacesAndTellDependents) {
	const RID mesh = new_mesh();
	DummyMeshWatcher watcher;
	watcher.watch(utilities, mesh);
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0);

	meshes->mesh_set_blend_shape_count(mesh, 2);
	meshes->mesh_add_surface(mesh, surface(0, 3));
	meshes->mesh_add_surface(mesh, surface(5, 6));
	EXPECT_EQ(watcher.changes, 2);
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 2);
	EXPECT_EQ(meshes->mesh_get_blend_shape_count(mesh), 2);
	const RenderingServer::SurfaceData second = meshes->mesh_get_surface(mesh, 1);
	EXPECT_EQ(second.vertex_count, 6u);
	EXPECT_EQ(second.vertex_data.size(), 72);
	EXPECT_EQ(second.aabb, AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)));
	EXPECT_EQ(meshes->mesh_surface_get_material(mesh, 1), RID::from_uint64(77));
	// The bounds are those of the surfaces, or the custom box when one is set.
	EXPECT_EQ(meshes->mesh_get_aabb(mesh), AABB(Vector3(0, 0, 0), Vector3(6, 1, 1)));

	// A blend-shape count no longer fits once surfaces exist.
	meshes->mesh_set_blend_shape_count(mesh, 4);
	EXPECT_EQ(meshes->mesh_get_blend_shape_count(mesh), 2);
	EXPECT_EQ(errors.errors.size(), 1u);

	errors.clear();
	EXPECT_EQ(meshes->mesh_get_surface(mesh, 2).primitive, RenderingServer::PRIMITIVE_MAX);
	meshes->mesh_surface_remove(mesh, 2);
	ASSERT_EQ(errors.errors.size(), 2u);
	EXPECT_NE(errors.errors[0].error.find("p_surface"), std::string::npos);
	// A refused removal tells nobody.
	EXPECT_EQ(watcher.changes, 2);

	meshes->mesh_surface_remove(mesh, 0);
	EXPECT_EQ(watcher.changes, 3);
	EXPECT_EQ(meshes->mesh_get_surface(mesh, 0).vertex_count, 6u);

	meshes->mesh_set_custom_aabb(mesh, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	EXPECT_EQ(meshes->mesh_get_aabb(mesh), AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	EXPECT_EQ(watcher.changes, 4);

	// Clearing drops the surfaces and with them the bounds the dependents hold.
	meshes->mesh_clear(mesh);
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0);
	EXPECT_EQ(watcher.changes, 5);

	errors.clear();
	EXPECT_TRUE(utilities->free(mesh));
	EXPECT_EQ(watcher.deletions, 1);
	EXPECT_TRUE(watcher.tracker.dependencies.is_empty());
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0);
	EXPECT_EQ(count_text(errors, "Parameter \"m\" is null."), 1);
}

TEST_F(RasterizerDummyTest, MultimeshesKeepAPrivateCopyOfTheirBuffer) {
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	meshes->multimesh_allocate_data(multimesh, 2, RenderingServer::MULTIMESH_TRANSFORM_3D, false, false, false);

	Vector<float> buffer;
	for (int i = 0; i < 24; i++) {
		buffer.push_back(float(i));
	}
	meshes->multimesh_set_buffer(multimesh, buffer);
	buffer.write[0] = 100.0f;
	const Vector<float> stored = meshes->multimesh_get_buffer(multimesh);
	ASSERT_EQ(stored.size(), 24);
	EXPECT_EQ(stored[0], 0.0f);
	EXPECT_EQ(stored[23], 23.0f);
	// Only the buffer is kept.
	EXPECT_EQ(meshes->multimesh_get_instance_count(multimesh), 0);
	EXPECT_EQ(meshes->multimesh_instance_get_color(multimesh, 0), Color(0, 0, 0, 1));
	EXPECT_TRUE(utilities->free(multimesh));
	EXPECT_FALSE(utilities->free(multimesh));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(RasterizerDummyTest, UtilitiesKnowWhichStorageOwnsAnRID) {
	const RID mesh = new_mesh();
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	const RID lightmap = lights->lightmap_allocate();
	lights->lightmap_initialize(lightmap);
	const RID lightmap_instance = lights->lightmap_instance_create(lightmap);
	const RID shader = materials->shader_allocate();
	materials->shader_initialize(shader);
	const RID material = materials->material_allocate();
	materials->material_initialize(material);
	const RID texture = textures->texture_allocate();
	textures->texture_2d_placeholder_initialize(texture);

	struct Case {
		RID rid;
		RenderingServer::InstanceType type;
	};
	const Case cases[] = {
		{ mesh, RenderingServer::INSTANCE_MESH },
		{ multimesh, RenderingServer::INSTANCE_MULTIMESH },
		{ lightmap, RenderingServer::INSTANCE_LIGHTMAP },
		{ lightmap_instance, RenderingServer::INSTANCE_NONE },
		{ shader, RenderingServer::INSTANCE_NONE },
		{ lights->omni_light_allocate(), RenderingServer::INSTANCE_NONE },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utilities->get_base_type(c.rid), c.type);
	}

	// Every kind is freed once through the one entry point.
	for (const RID &rid : { lightmap_instance, lightmap, shader, material, texture, mesh, multimesh }) {
		EXPECT_TRUE(utilities->free(rid));
		EXPECT_FALSE(utilities->free(rid));
	}
	EXPECT_EQ(utilities->get_base_type(mesh), RenderingServer::INSTANCE_NONE);
	EXPECT_FALSE(utilities->free(RID()));
	EXPECT_TRUE(errors.errors.empty());

	for (const char *feature : { "rgtc", "bptc", "s3tc", "etc2" }) {
		EXPECT_TRUE(utilities->has_os_feature(feature));
	}
	EXPECT_FALSE(utilities->has_os_feature("astc"));
	EXPECT_EQ(lights->light_get_type(RID()), RenderingServer::LIGHT_OMNI);
}

TEST_F(RasterizerDummyTest, GlobalShaderParameters) {
	for (const char *name : { "b", "a", "ab" }) {
		materials->global_shader_parameter_add(name, RenderingServer::GLOBAL_VAR_TYPE_FLOAT, 1.0);
	}
	materials->global_shader_parameter_add("a", RenderingServer::GLOBAL_VAR_TYPE_COLOR, Color());
	EXPECT_EQ(count_text(errors, "Condition \"global_shader_variables.has(p_name)\" is true."), 1);
	EXPECT_EQ(materials->global_shader_parameter_get_type("a"), RenderingServer::GLOBAL_VAR_TYPE_FLOAT);
	EXPECT_EQ(materials->global_shader_parameter_get_list(), (Vector<StringName>{ "a", "ab", "b" }));

	errors.clear();
	EXPECT_EQ(materials->global_shader_parameter_get_type("missing"), RenderingServer::GLOBAL_VAR_TYPE_MAX);
	EXPECT_EQ(errors.errors.size(), 1u);

	materials->global_shader_parameters_clear();
	EXPECT_TRUE(materials->global_shader_parameter_get_list().is_empty());
}

TEST_F(RasterizerDummyTest, GlobalShaderParametersLoadFromTheSettings) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const bool own_settings = settings == nullptr;
	if (own_settings) {
		settings = memnew(ProjectSettings);
	}
	auto entry = [](const char *p_type, bool p_value) {
		Dictionary d;
		d["type"] = p_type;
		if (p_value) {
			d["value"] = 1;
		}
		return d;
	};
	settings->set_setting("shader_globals/tint", entry("color", true));
	settings->set_setting("shader_globals/odd", entry("quaternion", true));
	settings->set_setting("shader_globals/novalue", entry("float", false));
	settings->set_setting("shader_globals/keep", entry("float", true));
	materials->global_shader_parameter_add("keep", RenderingServer::GLOBAL_VAR_TYPE_INT, Variant());
	errors.clear();

	materials->global_shader_parameters_load_settings(true);
	EXPECT_EQ(materials->global_shader_parameter_get_list(), (Vector<StringName>{ "keep", "tint" }));
	EXPECT_EQ(materials->global_shader_parameter_get_type("tint"), RenderingServer::GLOBAL_VAR_TYPE_COLOR);
	EXPECT_EQ(materials->global_shader_parameter_get_type("keep"), RenderingServer::GLOBAL_VAR_TYPE_INT);
	EXPECT_EQ(count_text(errors, "Condition \"gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX\" is true. Continuing."), 1);
	EXPECT_EQ(count_text(errors, "Condition \"!d.has(\"value\")\" is true. Continuing."), 1);

	for (const char *key : { "shader_globals/tint", "shader_globals/odd", "shader_globals/novalue", "shader_globals/keep" }) {
		settings->set_setting(key, Variant());
	}
	if (own_settings) {
		memdelete(settings);
	}
}

TEST_F(RasterizerDummyTest, ShaderParameterListsAndMaterialChains) {
	const RID shader = materials->shader_allocate();
	materials->shader_initialize(shader);
	materials->shader_set_code(shader, "shader_type compute;\nvoid main() {}");
	EXPECT_EQ(count_text(errors, "Shader type compute not supported in Dummy renderer."), 1);
	EXPECT_EQ(RendererDummy::MaterialStorage::get_shader_type("// lead\n/* x */ shader_type  spatial;"), "spatial");
	EXPECT_EQ(RendererDummy::MaterialStorage::get_shader_type("uniform float x;"), "");
	errors.clear();

	// The uniforms a compiler would list for this shader.
	auto uniform = [](int p_order, const char *p_group, const char *p_subgroup, RendererDummy::MaterialStorage::ShaderUniform::Scope p_scope) {
		RendererDummy::MaterialStorage::ShaderUniform u;
		u.order = p_order;
		u.group = p_group;
		u.subgroup = p_subgroup;
		u.scope = p_scope;
		u.info = PropertyInfo(Variant::FLOAT, "");
		u.instance_index = p_order;
		return u;
	};
	using Scope = RendererDummy::MaterialStorage::ShaderUniform::Scope;
	HashMap<StringName, RendererDummy::MaterialStorage::ShaderUniform> uniforms;
	uniforms["c"] = uniform(2, "", "", Scope::SCOPE_LOCAL);
	uniforms["a"] = uniform(0, "G", "", Scope::SCOPE_LOCAL);
	uniforms["b"] = uniform(1, "G", "S", Scope::SCOPE_LOCAL);
	uniforms["inst"] = uniform(3, "", "", Scope::SCOPE_INSTANCE);
	materials->shader_set_uniforms(shader, uniforms);

	List<PropertyInfo> list;
	materials->get_shader_parameter_list(shader, &list);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(std::string(String(pi.name).utf8().get_data()) + (pi.usage == PROPERTY_USAGE_GROUP ? "/group" : ""));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "G/group", "a", "G::S/group", "b", "/group", "c" }));

	// A material and its next pass list their instance uniforms in pass order.
	const RID first = materials->material_allocate();
	materials->material_initialize(first);
	const RID second = materials->material_allocate();
	materials->material_initialize(second);
	materials->material_set_shader(first, shader);
	materials->material_set_shader(second, shader);
	materials->material_set_next_pass(first, second);
	List<RendererMaterialStorage::InstanceShaderParameter> params;
	materials->material_get_instance_shader_parameters(first, &params);
	EXPECT_EQ(params.size(), 2);

	// A pass that would lead back to the material is refused, directly or
	// through a longer chain.
	const RID third = materials->material_allocate();
	materials->material_initialize(third);
	materials->material_set_next_pass(second, third);
	materials->material_set_next_pass(second, first);
	materials->material_set_next_pass(third, first);
	materials->material_set_next_pass(first, first);
	EXPECT_EQ(count_text(errors, "A material's next-pass chain can't loop back to the material."), 3);
	params.clear();
	materials->material_get_instance_shader_parameters(first, &params);
	EXPECT_EQ(params.size(), 2);
	materials->material_free(third);

	// Parameter values read back; nil removes one.
	materials->material_set_param(first, "albedo", Color(1, 0, 0, 1));
	EXPECT_EQ(materials->material_get_param(first, "albedo"), Variant(Color(1, 0, 0, 1)));
	materials->material_set_param(first, "albedo", Variant());
	EXPECT_EQ(materials->material_get_param(first, "albedo"), Variant());
	EXPECT_EQ(materials->shader_get_code(shader), String());

	errors.clear();
	materials->material_free(first);
	materials->material_free(first);
	materials->shader_free(shader);
	materials->material_free(second);
	EXPECT_EQ(count_text(errors, "Parameter \"material\" is null."), 1);
}

TEST_F(RasterizerDummyTest, TexturesKeepSizesFormatsAndImages) {
	const Ref<Image> image = Image::create_empty(16, 8, false, Image::FORMAT_RGBA8);
	const RID texture = textures->texture_allocate();
	textures->texture_2d_initialize(texture, image);
	EXPECT_EQ(textures->texture_get_size(texture), Vector2(16, 8));
	EXPECT_EQ(textures->texture_get_format(texture), Image::FORMAT_RGBA8);
	EXPECT_EQ(textures->texture_2d_get(texture), image);

	// A proxy shows its base; freeing the base leaves the proxy empty.
	const RID proxy = textures->texture_allocate();
	textures->texture_proxy_initialize(proxy, texture);
	EXPECT_EQ(textures->texture_get_size(proxy), Vector2(16, 8));
	textures->texture_set_size_override(texture, 4, 2);
	EXPECT_EQ(textures->texture_get_size(proxy), Vector2(4, 2));

	// Replacing takes the other texture's data and frees it.
	const RID other = textures->texture_allocate();
	textures->texture_2d_initialize(other, Image::create_empty(32, 32, false, Image::FORMAT_L8));
	textures->texture_set_path(texture, "res://kept.png");
	textures->texture_replace(texture, other);
	EXPECT_FALSE(textures->owns_texture(other));
	EXPECT_EQ(textures->texture_get_size(texture), Vector2(32, 32));
	EXPECT_EQ(textures->texture_get_format(proxy), Image::FORMAT_L8);
	EXPECT_EQ(textures->texture_get_path(texture), "res://kept.png");

	List<RenderingServer::TextureInfo> usage;
	textures->texture_debug_usage(&usage);
	EXPECT_EQ(usage.size(), 2);

	textures->texture_free(texture);
	EXPECT_EQ(textures->texture_get_size(proxy), Vector2());
	textures->texture_free(proxy);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(RasterizerDummyTest, RenderTargetsKeepTheirSettings) {
	const RID rt = textures->render_target_create();
	textures->render_target_set_size(rt, 640, 360, 1);
	EXPECT_EQ(textures->render_target_get_size(rt), Size2i(640, 360));
	const RID rt_texture = textures->render_target_get_texture(rt);
	EXPECT_EQ(textures->texture_get_size(rt_texture), Vector2(640, 360));

	textures->render_target_request_clear(rt, Color(1, 0, 0, 1));
	EXPECT_TRUE(textures->render_target_is_clear_requested(rt));
	EXPECT_EQ(textures->render_target_get_clear_request_color(rt), Color(1, 0, 0, 1));
	textures->render_target_do_clear_request(rt);
	EXPECT_FALSE(textures->render_target_is_clear_requested(rt));

	textures->render_target_set_sdf_size_and_scale(rt, RenderingServer::VIEWPORT_SDF_OVERSIZE_200_PERCENT, RenderingServer::VIEWPORT_SDF_SCALE_100_PERCENT);
	EXPECT_EQ(textures->render_target_get_sdf_rect(rt), Rect2i(-320, -180, 1280, 720));
	EXPECT_FALSE(textures->render_target_was_used(rt));

	// The render target's texture goes with it.
	textures->texture_free(rt_texture);
	EXPECT_EQ(errors.errors.size(), 1u);
	EXPECT_TRUE(textures->owns_texture(rt_texture));
	EXPECT_TRUE(utilities->free(rt));
	EXPECT_FALSE(textures->owns_texture(rt_texture));
}

} // namespace
