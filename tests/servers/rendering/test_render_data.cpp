#include "servers/rendering/storage/render_data.h"

#include "core/object/class_db.h"
#include "support/ov_override_doubles.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct RenderDataTest : ::testing::Test {
	void SetUp() override {
		ClassDB::register_abstract_class<RenderSceneBuffers>();
		ClassDB::register_class<RenderSceneBuffersExtension>();
		ClassDB::register_abstract_class<RenderSceneData>();
		ClassDB::register_class<RenderSceneDataExtension>();
		ClassDB::register_abstract_class<RenderData>();
		ClassDB::register_class<RenderDataExtension>();
	}
};

} // namespace

TEST_F(RenderDataTest, ExtensionsWithoutOverridesAnswerNeutralValues) {
	RenderSceneDataExtension *scene_data = memnew(RenderSceneDataExtension);
	RenderDataExtension *data = memnew(RenderDataExtension);
	ErrorCapture capture;

	EXPECT_EQ(scene_data->get_cam_transform(), Transform3D());
	EXPECT_EQ(scene_data->get_cam_projection(), Projection());
	EXPECT_EQ(scene_data->get_view_count(), 0u);
	EXPECT_EQ(scene_data->get_view_eye_offset(5), Vector3());
	EXPECT_EQ(scene_data->get_view_projection(1), Projection());
	EXPECT_EQ(scene_data->get_uniform_buffer(), RID());

	EXPECT_TRUE(data->get_render_scene_buffers().is_null());
	EXPECT_EQ(data->get_render_scene_data(), nullptr);
	EXPECT_EQ(data->get_environment(), RID());
	EXPECT_EQ(data->get_camera_attributes(), RID());
	EXPECT_TRUE(capture.errors.empty());

	memdelete(data);
	memdelete(scene_data);
}

TEST_F(RenderDataTest, ScriptAnswersAreTakenOnlyWhenOfTheRightClass) {
	RenderDataExtension *data = memnew(RenderDataExtension);
	RenderSceneDataExtension *scene_data = memnew(RenderSceneDataExtension);
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(data);
	Variant buffers_answer;
	Variant scene_answer;
	script->add("_get_render_scene_buffers", 0, [&](const Variant **) { return buffers_answer; });
	script->add("_get_render_scene_data", 0, [&](const Variant **) { return scene_answer; });
	script->add("_get_environment", 0, [](const Variant **) { return Variant(RID::from_uint64(42)); });

	Ref<RefCounted> plain;
	plain.instantiate();
	buffers_answer = Variant(plain.ptr());
	EXPECT_TRUE(data->get_render_scene_buffers().is_null());
	Ref<RenderSceneBuffersExtension> buffers;
	buffers.instantiate();
	buffers_answer = Variant(buffers.ptr());
	EXPECT_EQ(data->get_render_scene_buffers().ptr(), buffers.ptr());

	Object *other = memnew(Object);
	scene_answer = Variant(other);
	EXPECT_EQ(data->get_render_scene_data(), nullptr);
	scene_answer = Variant(scene_data);
	EXPECT_EQ(data->get_render_scene_data(), scene_data);

	EXPECT_EQ(data->get_environment(), RID::from_uint64(42));
	// Through the binding, as a script calls it.
	EXPECT_EQ(call_bound("RenderData", data, "get_environment"), Variant(RID::from_uint64(42)));

	// The view index reaches the script unchanged.
	MethodTableScriptInstance *scene_script = MethodTableScriptInstance::attach(scene_data);
	Variant index_seen;
	scene_script->add("_get_view_projection", 1, [&](const Variant **p_args) {
		index_seen = *p_args[0];
		Projection p;
		p.set_perspective(60.0f, 1.0f, 1.0f, 10.0f);
		return Variant(p);
	});
	Projection expected;
	expected.set_perspective(60.0f, 1.0f, 1.0f, 10.0f);
	EXPECT_EQ(call_bound("RenderSceneData", scene_data, "get_view_projection", { 1 }), Variant(expected));
	EXPECT_EQ(index_seen, Variant(1));

	memdelete(other);
	memdelete(data);
	memdelete(scene_data);
}
