// Camera3D with camera attributes and a compositor: what reaches the server,
// how physical attributes drive the projection through their "changed"
// signal, and which properties they make read-only.

#include "node_3d_test.h"

#include "scene/3d/camera_3d.h"
#include "scene/main/sub_viewport.h"
#include "scene/resources/camera_attributes.h"
#include "scene/resources/compositor.h"
#include "support/recording_rendering_server.h"

namespace camera_3d_resources_test {

static std::string sent_args(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &v : p_values) {
		out.push_back(v);
	}
	return to_std(Variant(out).stringify());
}

static std::string shown(const Array &p_args) {
	return to_std(Variant(p_args).stringify());
}

class CameraResourcesTest : public Node3DFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	Camera3D *camera = nullptr;
	uint64_t next_rid = 4000;

	void configure() override {
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		for (const char *op : { "camera_create", "viewport_create", "scenario_create", "canvas_create", "camera_attributes_create", "compositor_create" }) {
			rs->replies[op] = fresh;
		}
		if (!ClassDB::class_exists("Camera3D")) {
			ClassDB::register_class<Camera3D>();
		}
		if (!ClassDB::class_exists("CameraAttributesPhysical")) {
			ClassDB::register_class<Resource>();
			ClassDB::register_class<CameraAttributes>();
			ClassDB::register_class<CameraAttributesPractical>();
			ClassDB::register_class<CameraAttributesPhysical>();
			ClassDB::register_class<CompositorEffect>();
			ClassDB::register_class<Compositor>();
		}
	}
	void SetUp() override {
		Node3DFixture::SetUp();
		camera = memnew(Camera3D);
		root()->add_child(camera);
		capture.clear();
	}
	void TearDown() override {
		Node3DFixture::TearDown();
		memdelete(rs);
	}
	Node *root() { return tree->get_root(); }
	Array last(const char *p_op) const { return rs->last_call_of(p_op); }
	uint32_t usage_of(const char *p_property) const {
		List<PropertyInfo> list;
		camera->get_property_list(&list);
		for (const PropertyInfo &info : list) {
			if (info.name == p_property) {
				return info.usage;
			}
		}
		return ~0u;
	}
};

TEST_F(CameraResourcesTest, PhysicalAttributesDriveTheProjectionWhileTheyAreSet) {
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	physical->set_focal_length(50.0f);
	physical->set_near(0.5f);
	physical->set_far(300.0f);
	camera->set_keep_aspect_mode(Camera3D::KEEP_WIDTH);
	rs->op_calls.clear();

	camera->set_attributes(physical);
	EXPECT_EQ(camera->get_attributes(), physical);
	EXPECT_EQ(camera->get_fov(), physical->get_fov());
	EXPECT_EQ(camera->get_near(), 0.5f);
	EXPECT_EQ(camera->get_far(), 300.0f);
	EXPECT_EQ(camera->get_keep_aspect_mode(), Camera3D::KEEP_HEIGHT);
	const RID rid = camera->get_camera_rid();
	EXPECT_EQ(shown(last("camera_set_use_vertical_aspect")), sent_args({ rid, false }));
	EXPECT_EQ(shown(last("camera_set_perspective")), sent_args({ rid, physical->get_fov(), 0.5f, 300.0f }));
	EXPECT_EQ(shown(last("camera_set_camera_attributes")), sent_args({ rid, physical->get_rid() }));

	// The values come from the attributes: shown read-only, not stored.
	const uint32_t read_only = PROPERTY_USAGE_READ_ONLY | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_INTERNAL;
	for (const char *name : { "near", "far", "fov", "keep_aspect" }) {
		EXPECT_EQ(usage_of(name), read_only) << name;
	}
	EXPECT_EQ(usage_of("size"), uint32_t(PROPERTY_USAGE_DEFAULT));

	// Each "changed" of the attributes copies the values again; a lens
	// setter that does not emit it leaves the camera alone.
	physical->set_focal_length(100.0f);
	EXPECT_EQ(camera->get_fov(), physical->get_fov());
	physical->set_far(50.0f);
	EXPECT_EQ(camera->get_far(), 50.0f);
	rs->op_calls.clear();
	physical->set_focus_distance(3.0f);
	EXPECT_TRUE(rs->calls_of("camera_set_perspective").empty());

	// Practical attributes disconnect the signal and keep the last values.
	const float fov = camera->get_fov();
	Ref<CameraAttributesPractical> practical;
	practical.instantiate();
	camera->set_attributes(practical);
	EXPECT_EQ(shown(last("camera_set_camera_attributes")), sent_args({ rid, practical->get_rid() }));
	physical->set_focal_length(20.0f);
	EXPECT_EQ(camera->get_fov(), fov);
	EXPECT_EQ(camera->get_far(), 50.0f);
	for (const char *name : { "near", "far", "fov", "keep_aspect" }) {
		EXPECT_EQ(usage_of(name), uint32_t(PROPERTY_USAGE_DEFAULT)) << name;
	}

	// No attributes: the null RID.
	camera->set_attributes(Ref<CameraAttributes>());
	EXPECT_EQ(shown(last("camera_set_camera_attributes")), sent_args({ rid, RID() }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraResourcesTest, AttributesThatOutliveTheirCameraSignalNobody) {
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	camera->set_attributes(physical);
	memdelete(camera);
	camera = nullptr;
	physical->set_focal_length(70.0f);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraResourcesTest, TheCompositorIsSentEveryTime) {
	Ref<Compositor> compositor;
	compositor.instantiate();
	const RID rid = camera->get_camera_rid();
	rs->op_calls.clear();
	camera->set_compositor(compositor);
	camera->set_compositor(compositor);
	camera->set_compositor(Ref<Compositor>());
	const std::vector<Array> sent = rs->calls_of("camera_set_compositor");
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_EQ(shown(sent[0]), sent_args({ rid, compositor->get_rid() }));
	EXPECT_EQ(shown(sent[1]), sent_args({ rid, compositor->get_rid() }));
	EXPECT_EQ(shown(sent[2]), sent_args({ rid, RID() }));
	// Each also resends the projection.
	EXPECT_EQ(rs->calls_of("camera_set_perspective").size(), 3u);
	EXPECT_TRUE(camera->get_compositor().is_null());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraResourcesTest, TheResourcePropertiesFollowTheEnvironment) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("Camera3D", &list, true);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		names.push_back(to_std(info.name));
		if (info.name == "attributes") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(info.hint_string, "CameraAttributesPractical,CameraAttributesPhysical");
		} else if (info.name == "compositor") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(info.hint_string, "Compositor");
		}
	}
	ASSERT_GE(names.size(), 5u);
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), (std::vector<std::string>{ "keep_aspect", "cull_mask", "environment", "attributes", "compositor" }));
	for (const char *method : { "set_attributes", "get_attributes", "set_compositor", "get_compositor" }) {
		EXPECT_TRUE(ClassDB::has_method("Camera3D", method)) << method;
	}
}

} // namespace camera_3d_resources_test
