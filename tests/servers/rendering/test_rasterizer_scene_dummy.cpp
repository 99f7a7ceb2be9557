#include "servers/rendering/dummy/rasterizer_scene_dummy.h"

#include "core/config/project_settings.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct SceneDummyTest : ::testing::Test {
	ProjectSettings *settings = nullptr;
	RasterizerDummy *rasterizer = nullptr;
	RendererSceneRender *scene = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		GLOBAL_DEF("xr/shaders/enabled", false);
		rasterizer = memnew(RasterizerDummy);
		scene = rasterizer->get_scene();
		RSG::utilities = rasterizer->get_utilities();
		RSG::camera_attributes = memnew(RendererCameraAttributes);
	}
	void TearDown() override {
		memdelete(RSG::camera_attributes);
		RSG::camera_attributes = nullptr;
		RSG::utilities = nullptr;
		memdelete(rasterizer);
		memdelete(settings);
	}
};

} // namespace

TEST_F(SceneDummyTest, FreesItsOwnStoragesRecordsAndNothingElse) {
	const RID env = scene->environment_allocate();
	scene->environment_initialize(env);
	const RID compositor = scene->compositor_allocate();
	scene->compositor_initialize(compositor);
	const RID effect = scene->compositor_effect_allocate();
	scene->compositor_effect_initialize(effect);
	const RID attributes = RSG::camera_attributes->camera_attributes_allocate();
	RSG::camera_attributes->camera_attributes_initialize(attributes);

	ErrorCapture capture;
	for (const RID &rid : { env, compositor, effect, attributes }) {
		EXPECT_TRUE(scene->free(rid));
		EXPECT_FALSE(scene->free(rid));
	}
	EXPECT_FALSE(scene->is_environment(env));
	EXPECT_FALSE(scene->is_compositor(compositor));
	EXPECT_FALSE(scene->is_compositor_effect(effect));
	EXPECT_FALSE(RSG::camera_attributes->owns_camera_attributes(attributes));
	EXPECT_FALSE(scene->free(RID()));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneDummyTest, GeometryInstancesOnlyForGeometryBases) {
	RendererMeshStorage *meshes = rasterizer->get_mesh_storage();
	const RID mesh = meshes->mesh_allocate();
	meshes->mesh_initialize(mesh);

	RenderGeometryInstance *instance = scene->geometry_instance_create(mesh);
	ASSERT_NE(instance, nullptr);
	// The record keeps its common settings.
	instance->set_layer_mask(0x6);
	EXPECT_EQ(static_cast<RenderGeometryInstanceBase *>(instance)->layer_mask, 0x6u);
	instance->set_transform(Transform3D(Basis(), Vector3(1, 2, 3)), AABB(), AABB());
	EXPECT_EQ(instance->get_transform().origin, Vector3(1, 2, 3));
	scene->geometry_instance_free(instance);

	ErrorCapture capture;
	EXPECT_EQ(scene->geometry_instance_create(RID()), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);

	// Render buffers keep what they were configured with.
	Ref<RenderSceneBuffers> buffers = scene->render_buffers_create();
	ASSERT_TRUE(buffers.is_valid());
	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	config->set_internal_size(Vector2i(3, 4));
	buffers->configure(config.ptr());
	EXPECT_EQ(Object::cast_to<RasterizerSceneDummy::RenderSceneBuffersDummy>(buffers.ptr())->internal_size, Vector2i(3, 4));

	meshes->mesh_free(mesh);
}
