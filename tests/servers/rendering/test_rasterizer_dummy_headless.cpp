// A headless run on the dummy renderer, seen through the rendering server:
// resources read back what they were given and scenes can be queried.

#include "servers/rendering/rendering_server_default.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class DummyHeadlessTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;
	MessageQueue *messages = nullptr;
	WorkerThreadPool *pool = nullptr;
	RenderingServerDefault *rs = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		messages = memnew(MessageQueue);
		pool = memnew(WorkerThreadPool);
		pool->init(2, 0.3f);
		ClassDB::register_abstract_class<RenderingServer>();
		RasterizerDummy::make_current();
		rs = memnew(RenderingServerDefault(false));
		rs->init();
	}

	void TearDown() override {
		rs->finish();
		memdelete(rs);
		messages->flush();
		memdelete(pool);
		memdelete(messages);
		memdelete(settings);
	}
};

TEST_F(DummyHeadlessTest, ResourcesReadBackAndScenesCanBeQueried) {
	// A texture keeps its image, size and format.
	const Ref<Image> image = Image::create_empty(8, 4, false, Image::FORMAT_RGBA8);
	const RID texture = rs->texture_2d_create(image);
	EXPECT_EQ(rs->texture_get_format(texture), Image::FORMAT_RGBA8);
	EXPECT_EQ(rs->texture_2d_get(texture), image);

	// A material keeps its parameters.
	const RID material = rs->material_create();
	rs->material_set_param(material, "albedo", Color(0, 1, 0, 1));
	EXPECT_EQ(rs->material_get_param(material, "albedo"), Variant(Color(0, 1, 0, 1)));

	// A mesh keeps its surfaces, and an instance of it is found where its
	// surfaces lie.
	const RID mesh = rs->mesh_create();
	RenderingServer::SurfaceData surface;
	surface.primitive = RenderingServer::PRIMITIVE_TRIANGLES;
	surface.aabb = AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2));
	rs->mesh_add_surface(mesh, surface);
	EXPECT_EQ(rs->mesh_get_surface_count(mesh), 1);

	const RID scenario = rs->scenario_create();
	const RID instance = rs->instance_create();
	rs->instance_set_base(instance, mesh);
	rs->instance_set_scenario(instance, scenario);
	rs->instance_set_transform(instance, Transform3D(Basis(), Vector3(10, 0, 0)));
	rs->instance_attach_object_instance_id(instance, ObjectID(uint64_t(1234)));

	EXPECT_EQ(rs->instances_cull_aabb(AABB(Vector3(9, -1, -1), Vector3(2, 2, 2)), scenario), Vector<ObjectID>{ ObjectID(uint64_t(1234)) });
	EXPECT_TRUE(rs->instances_cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)), scenario).is_empty());

	// New surfaces elsewhere move the instance's bounds with them.
	rs->mesh_clear(mesh);
	surface.aabb = AABB(Vector3(49, -1, -1), Vector3(2, 2, 2));
	rs->mesh_add_surface(mesh, surface);
	EXPECT_TRUE(rs->instances_cull_aabb(AABB(Vector3(9, -1, -1), Vector3(2, 2, 2)), scenario).is_empty());
	EXPECT_EQ(rs->instances_cull_aabb(AABB(Vector3(59, -1, -1), Vector3(2, 2, 2)), scenario), Vector<ObjectID>{ ObjectID(uint64_t(1234)) });

	for (const RID &rid : { instance, scenario, mesh, material, texture }) {
		rs->free_rid(rid);
	}
	EXPECT_TRUE(errors.errors.empty()) << errors.shown()[0];
}

} // namespace
