// Camera3D: its projection settings and what reaches the rendering server,
// how the viewport picks the current camera as cameras enter, leave and are
// made current, and the screen queries.

#include "node_3d_test.h"

#include "core/math/random_pcg.h"
#include "scene/3d/camera_3d.h"
#include "scene/main/sub_viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "support/recording_physics_server_3d.h"
#include "support/recording_rendering_server.h"

namespace camera_3d_test {

// A camera that logs the current-role notifications and can run a hook on them.
class LoggedCamera : public Camera3D {
	OVCLASS(LoggedCamera, Camera3D);

public:
	std::vector<int> received;
	std::function<void(LoggedCamera *, int)> on_role;

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_CURRENT_GAINED || p_what == NOTIFICATION_CURRENT_LOST) {
			received.push_back(p_what);
			if (on_role) {
				std::function<void(LoggedCamera *, int)> f = on_role;
				f(this, p_what);
			}
		}
	}
};

class Camera3DTest : public Node3DFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	SubViewport *vp = nullptr;
	uint64_t next_rid = 1000;

	void configure() override {
		rs = memnew(RecordingRenderingServer);
		// Every created object gets its own RID.
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["camera_create"] = fresh;
		rs->replies["viewport_create"] = fresh;
		rs->replies["scenario_create"] = fresh;
		rs->replies["canvas_create"] = fresh;
		if (!ClassDB::class_exists("Camera3D")) {
			ClassDB::register_class<Camera3D>();
		}
		if (!ClassDB::class_exists("LoggedCamera")) {
			ClassDB::register_class<LoggedCamera>();
		}
	}
	void SetUp() override {
		Node3DFixture::SetUp();
		vp = memnew(SubViewport);
		vp->set_size(Vector2i(1920, 1080));
		root()->add_child(vp);
		capture.clear();
	}
	void TearDown() override {
		Node3DFixture::TearDown();
		memdelete(rs);
	}
	std::vector<Array> attached() const { return rs->calls_of("viewport_attach_camera"); }
	RID last_attached() const { return attached().empty() ? RID() : RID(attached().back()[1]); }
};

TEST_F(Camera3DTest, ANewCameraHasItsDefaultsAndSendsOnlyItsCullMask) {
	rs->op_calls.clear();
	Camera3D *c = memnew(Camera3D);
	EXPECT_EQ(c->get_fov(), 75.0f);
	EXPECT_EQ(c->get_size(), 1.0f);
	EXPECT_EQ(c->get_near(), 0.05f);
	EXPECT_EQ(c->get_far(), 4000.0f);
	EXPECT_EQ(c->get_frustum_offset(), Vector2());
	EXPECT_EQ(c->get_keep_aspect_mode(), Camera3D::KEEP_HEIGHT);
	EXPECT_EQ(c->get_cull_mask(), 1048575u);
	EXPECT_EQ(c->get_projection(), Camera3D::PROJECTION_PERSPECTIVE);
	EXPECT_EQ(c->get_doppler_tracking(), Camera3D::DOPPLER_TRACKING_DISABLED);
	EXPECT_FALSE(c->is_current());
	EXPECT_EQ(rs->calls_of("camera_create").size(), 1u);
	EXPECT_EQ(rs->calls_of("camera_set_perspective").size(), 0u);
	ASSERT_EQ(rs->calls_of("camera_set_cull_mask").size(), 1u);
	EXPECT_EQ(int64_t(rs->calls_of("camera_set_cull_mask")[0][1]), 1048575);
	const RID rid = c->get_camera_rid();
	memdelete(c);
	ASSERT_FALSE(rs->calls_of("free_rid").empty());
	EXPECT_EQ(RID(rs->calls_of("free_rid").back()[0]), rid);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(Camera3DTest, SettersCheckTheirRangesAndResendTheProjection) {
	Camera3D *c = memnew(Camera3D);
	struct Refusal {
		std::function<void()> call;
		const char *condition;
	};
	const std::vector<Refusal> refusals = {
		{ [c]() { c->set_fov(0.999f); }, "Condition \"p_fov < 1 || p_fov > 179\" is true." },
		{ [c]() { c->set_fov(179.5f); }, "Condition \"p_fov < 1 || p_fov > 179\" is true." },
		{ [c]() { c->set_size(0.00001f); }, "Condition \"p_size <= 0.00001\" is true." },
		{ [c]() { c->set_cull_mask_value(0, true); }, "Condition \"p_layer_number < 1\" is true." },
		{ [c]() { c->set_cull_mask_value(21, true); }, "Condition \"p_layer_number > 20\" is true." },
		{ [c]() { EXPECT_FALSE(c->get_cull_mask_value(21)); }, "Condition \"p_layer_number > 20\" is true. Returning: false" },
	};
	for (const Refusal &r : refusals) {
		capture.clear();
		rs->op_calls.clear();
		r.call();
		ASSERT_EQ(capture.errors.size(), 1u) << r.condition;
		EXPECT_EQ(capture.errors[0].error, r.condition);
		EXPECT_TRUE(rs->op_calls.empty());
	}
	EXPECT_EQ(c->get_fov(), 75.0f);
	EXPECT_EQ(c->get_size(), 1.0f);
	capture.clear();

	// Projection values outside 0 to 2 are ignored silently.
	c->set_projection(Camera3D::ProjectionType(3));
	c->set_projection(Camera3D::ProjectionType(-1));
	EXPECT_EQ(c->get_projection(), Camera3D::PROJECTION_PERSPECTIVE);

	// The grouped setters send nothing for the values in force...
	rs->op_calls.clear();
	c->set_perspective(75.0f, 0.05f, 4000.0f);
	EXPECT_TRUE(rs->op_calls.empty());
	// ...the single-value setters always resend the current mode's projection.
	c->set_near(0.05f);
	EXPECT_EQ(rs->calls_of("camera_set_perspective").size(), 1u);
	c->set_orthogonal(10.0f, 0.1f, 100.0f);
	rs->op_calls.clear();
	c->set_fov(1.0f);
	EXPECT_EQ(c->get_fov(), 1.0f);
	ASSERT_EQ(rs->calls_of("camera_set_orthogonal").size(), 1u);
	EXPECT_EQ(float(rs->calls_of("camera_set_orthogonal")[0][1]), 10.0f);
	c->set_fov(179.0f);
	c->set_size(0.0001f);
	EXPECT_EQ(c->get_size(), 0.0001f);

	c->set_cull_mask_value(20, false);
	EXPECT_EQ(c->get_cull_mask(), 524287u);
	EXPECT_FALSE(c->get_cull_mask_value(20));
	EXPECT_TRUE(c->get_cull_mask_value(1));
	EXPECT_EQ(int64_t(rs->calls_of("camera_set_cull_mask").back()[1]), 524287);

	rs->op_calls.clear();
	c->set_keep_aspect_mode(Camera3D::KEEP_WIDTH);
	ASSERT_EQ(rs->calls_of("camera_set_use_vertical_aspect").size(), 1u);
	EXPECT_TRUE(bool(rs->calls_of("camera_set_use_vertical_aspect")[0][1]));
	EXPECT_TRUE(capture.errors.empty());
	memdelete(c);
}

TEST_F(Camera3DTest, TheViewportPicksTheCurrentCameraAsCamerasEnterLeaveAndAreMadeCurrent) {
	LoggedCamera *a = make<LoggedCamera>("A");
	LoggedCamera *b = make<LoggedCamera>("B");
	vp->add_child(a);
	vp->add_child(b);
	// The first camera in becomes current even with its flag clear.
	EXPECT_TRUE(a->is_current());
	EXPECT_FALSE(b->is_current());
	EXPECT_EQ(vp->get_camera_3d(), a);
	EXPECT_EQ(last_attached(), a->get_camera_rid());
	EXPECT_EQ(a->received, std::vector<int>({ Camera3D::NOTIFICATION_CURRENT_GAINED }));
	// The current camera is in the world's camera set.
	EXPECT_TRUE(vp->find_world_3d()->get_cameras().has(a));

	b->set_current(true);
	EXPECT_EQ(vp->get_camera_3d(), b);
	EXPECT_FALSE(a->is_current());
	EXPECT_EQ(a->received.back(), Camera3D::NOTIFICATION_CURRENT_LOST);
	EXPECT_FALSE(vp->find_world_3d()->get_cameras().has(a));
	EXPECT_EQ(last_attached(), b->get_camera_rid());

	// Making the current camera current again sends nothing.
	const size_t attaches = attached().size();
	b->make_current();
	EXPECT_EQ(attached().size(), attaches);

	// The current camera leaves: the other takes over; the leaving one keeps
	// its wish and takes the role back when it returns.
	vp->remove_child(b);
	EXPECT_EQ(vp->get_camera_3d(), a);
	EXPECT_TRUE(b->is_current());
	vp->add_child(b);
	EXPECT_EQ(vp->get_camera_3d(), b);

	// A camera that is not current when it leaves forgets its wish.
	vp->remove_child(a);
	EXPECT_FALSE(a->is_current());
	vp->add_child(a);
	EXPECT_EQ(vp->get_camera_3d(), b);

	// Clearing without hand-over leaves no camera; with hand-over the other
	// registered camera takes the role.
	b->clear_current(false);
	EXPECT_EQ(vp->get_camera_3d(), nullptr);
	EXPECT_EQ(last_attached(), RID());
	a->make_current();
	a->clear_current(true);
	EXPECT_EQ(vp->get_camera_3d(), b);

	// Outside the tree only the stored flag exists.
	Camera3D *loose = memnew(Camera3D);
	loose->make_current();
	EXPECT_TRUE(loose->is_current());
	loose->clear_current();
	EXPECT_FALSE(loose->is_current());
	memdelete(loose);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(Camera3DTest, CamerasFreedWhileTheNextCurrentOneIsChosenAreSkipped) {
	// A is current. When B gains the role its handler frees C and gives the
	// role up again, so the walk goes on past a camera that no longer exists.
	LoggedCamera *a = make<LoggedCamera>("A", vp);
	LoggedCamera *b = make<LoggedCamera>("B", vp);
	LoggedCamera *c = make<LoggedCamera>("C", vp);
	LoggedCamera *d = make<LoggedCamera>("D", vp);
	ASSERT_EQ(vp->get_camera_3d(), a);
	bool fired = false;
	const auto free_c_and_step_back = [&](LoggedCamera *p_self, int p_what) {
		if (p_what != Camera3D::NOTIFICATION_CURRENT_GAINED || fired) {
			return;
		}
		fired = true;
		if (c) {
			c->get_parent()->remove_child(c);
			memdelete(c);
			c = nullptr;
		}
		p_self->clear_current(false);
	};
	// Whichever of B and D the set reaches first runs the hook.
	b->on_role = free_c_and_step_back;
	d->on_role = free_c_and_step_back;
	a->clear_current(true);
	EXPECT_TRUE(fired);
	EXPECT_EQ(c, nullptr);
	Camera3D *now = vp->get_camera_3d();
	EXPECT_TRUE(now == b || now == d || now == nullptr);
	EXPECT_NE(now, a);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(Camera3DTest, AtReadyTheFirstCameraInTreeOrderBecomesCurrent) {
	// The first camera in gives the role up at once (as a script might), so
	// the viewport reaches ready with two registered cameras and none current:
	// the one first in tree order is made current then.
	SubViewport *fresh = memnew(SubViewport);
	Node3D *holder = make<Node3D>("Holder");
	LoggedCamera *early = make<LoggedCamera>("Early", fresh);
	fresh->add_child(holder);
	LoggedCamera *late = make<LoggedCamera>("Late", holder);
	bool stepped_back = false;
	early->on_role = [&stepped_back](LoggedCamera *p_self, int p_what) {
		if (p_what == Camera3D::NOTIFICATION_CURRENT_GAINED && !stepped_back) {
			stepped_back = true;
			p_self->clear_current(false);
		}
	};
	root()->add_child(fresh);
	EXPECT_TRUE(stepped_back);
	EXPECT_EQ(fresh->get_camera_3d(), early);
	EXPECT_FALSE(late->is_current());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(Camera3DTest, RaysThroughScreenPointsFollowTheProjection) {
	Camera3D *c = make<Camera3D>("Cam", vp);
	// Perspective at the identity: the centre ray looks down -z from the camera.
	EXPECT_TRUE(vectors_near(c->project_ray_normal(Vector2(960, 540)), Vector3(0, 0, -1)));
	EXPECT_TRUE(vectors_near(c->project_ray_origin(Vector2(13, 700)), Vector3()));

	// Orthogonal, size 10, 1920 x 1080.
	c->set_orthogonal(10.0f, 0.05f, 100.0f);
	EXPECT_TRUE(vectors_near(c->project_ray_origin(Vector2(0, 0)), Vector3(-10.0f * 1920 / 1080 / 2, 5, -0.05f)));
	EXPECT_TRUE(vectors_near(c->project_local_ray_normal(Vector2(100, 900)), Vector3(0, 0, -1)));
	c->set_keep_aspect_mode(Camera3D::KEEP_WIDTH);
	EXPECT_TRUE(vectors_near(c->project_ray_origin(Vector2(0, 0)), Vector3(-5, 2.8125f, -0.05f)));

	// The offsets move the camera along its own axes by their value, whatever the scale.
	c->set_keep_aspect_mode(Camera3D::KEEP_HEIGHT);
	c->set_perspective(75.0f, 0.05f, 4000.0f);
	c->set_h_offset(1.0f);
	c->set_transform(Transform3D(Basis().scaled(Vector3(3, 3, 3)), Vector3(2, 0, 0)));
	const Transform3D t = c->get_camera_transform();
	EXPECT_TRUE(vectors_near(t.origin, Vector3(3, 0, 0)));
	EXPECT_NEAR(t.basis.get_column(0).length(), 1.0f, 1e-5f);
	EXPECT_EQ(RID(rs->calls_of("camera_set_transform").back()[0]), c->get_camera_rid());
	// is_position_behind measures from the node's own origin, not the offset one.
	EXPECT_FALSE(c->is_position_behind(Vector3(2, 0, -0.05f)));
	EXPECT_TRUE(c->is_position_behind(Vector3(2, 0, -0.04f)));
	EXPECT_TRUE(vectors_near(c->project_position(Vector2(400, 300), 0), Vector3(2, 0, 0)));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(Camera3DTest, ProjectingAndUnprojectingAreInverse) {
	Camera3D *c = make<Camera3D>("Cam", vp);
	c->set_transform(Transform3D(Basis::from_euler(Vector3(0.3f, -0.7f, 0.1f)), Vector3(1, 2, 3)));
	RandomPCG rng(7);
	const Camera3D::ProjectionType modes[] = { Camera3D::PROJECTION_PERSPECTIVE, Camera3D::PROJECTION_ORTHOGONAL };
	for (Camera3D::ProjectionType mode : modes) {
		c->set_projection(mode);
		c->set_size(8.0f);
		for (int i = 0; i < 50; i++) {
			const Vector2 screen(rng.randf() * 1920, rng.randf() * 1080);
			const real_t depth = 0.5f + rng.randf() * 50;
			const Vector3 world = c->project_position(screen, depth);
			const Vector2 back = c->unproject_position(world);
			EXPECT_NEAR(back.x, screen.x, 0.05f) << mode;
			EXPECT_NEAR(back.y, screen.y, 0.05f) << mode;
			// The point lies on the ray through that screen point.
			const Vector3 along = world - c->project_ray_origin(screen);
			EXPECT_NEAR(along.normalized().dot(c->project_ray_normal(screen)), 1.0f, 1e-4f) << mode;
			EXPECT_TRUE(c->is_position_in_frustum(world)) << mode;
		}
	}
	// A point straight ahead lands in the middle.
	c->set_projection(Camera3D::PROJECTION_PERSPECTIVE);
	c->set_transform(Transform3D());
	const Vector2 centre = c->unproject_position(Vector3(0, 0, -10));
	EXPECT_NEAR(centre.x, 960, 1e-3f);
	EXPECT_NEAR(centre.y, 540, 1e-3f);
	EXPECT_TRUE(capture.errors.empty());
	// A point on the camera's own plane has no screen position.
	EXPECT_EQ(c->unproject_position(Vector3(1, 0, 0)), Vector2());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p.d == 0\" is true. Returning: Point2()");
}

TEST_F(Camera3DTest, QueriesOutsideTheTreeReportAndReturnEmptyValues) {
	Camera3D *c = memnew(Camera3D);
	EXPECT_EQ(c->project_ray_normal(Vector2(1, 1)), Vector3());
	EXPECT_EQ(c->project_ray_origin(Vector2(1, 1)), Vector3());
	EXPECT_EQ(c->project_position(Vector2(1, 1), 2), Vector3());
	EXPECT_EQ(c->unproject_position(Vector3(1, 1, 1)), Vector2());
	EXPECT_EQ(c->get_camera_projection(), Projection());
	EXPECT_TRUE(c->get_near_plane_points().is_empty());
	EXPECT_TRUE(c->get_frustum().is_empty());
	EXPECT_TRUE(c->is_position_in_frustum(Vector3(5, 5, 5)));
	EXPECT_EQ(c->get_pyramid_shape_rid(), RID());
	const std::vector<std::string> expected = {
		"Condition \"!is_inside_tree()\" is true. Returning: Vector3()",
		"Condition \"!is_inside_tree()\" is true. Returning: Vector3()",
		"Condition \"!is_inside_tree()\" is true. Returning: Vector3()",
		"Condition \"!is_inside_tree()\" is true. Returning: Vector2()",
		"Condition \"!is_inside_tree()\" is true. Returning: Projection()",
		"Condition \"!is_inside_tree()\" is true. Returning: Vector<Vector3>()",
		"Condition \"!is_inside_world()\" is true. Returning: Vector<Plane>()",
		"Condition \"!is_inside_world()\" is true. Returning: Vector<Plane>()",
		"Condition \"!is_inside_tree()\" is true. Returning: RID()",
	};
	EXPECT_EQ(capture.texts(), expected);
	memdelete(c);
}

TEST_F(Camera3DTest, NearPlanePointsAndThePyramidShape) {
	RecordingPhysicsServer3D *ps = memnew(RecordingPhysicsServer3D);
	ps->replies["convex_polygon_shape_create"] = RID::from_uint64(555);
	Camera3D *c = make<Camera3D>("Cam", vp);
	const Vector<Vector3> points = c->get_near_plane_points();
	ASSERT_EQ(points.size(), 5);
	EXPECT_EQ(points[0], Vector3());
	for (int i = 1; i < 5; i++) {
		EXPECT_NEAR(points[i].z, -0.05f, 1e-6f);
		EXPECT_NEAR(Math::abs(points[i].y), 0.05f * Math::tan(Math::deg_to_rad(37.5f)), 1e-6f);
	}
	const auto data_calls = [ps]() {
		int n = 0;
		for (const auto &call : ps->calls) {
			n += call.name == "shape_set_data";
		}
		return n;
	};
	EXPECT_EQ(c->get_pyramid_shape_rid(), RID::from_uint64(555));
	EXPECT_EQ(c->get_pyramid_shape_rid(), RID::from_uint64(555));
	EXPECT_EQ(data_calls(), 1);
	vp->set_size(Vector2i(800, 800));
	c->get_pyramid_shape_rid();
	EXPECT_EQ(data_calls(), 2);
	vp->remove_child(c);
	memdelete(c);
	bool freed = false;
	for (const auto &call : ps->calls) {
		freed |= call.name == "free_rid";
	}
	EXPECT_TRUE(freed);
	memdelete(ps);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace camera_3d_test

namespace camera_3d_test {

TEST_F(Camera3DTest, InterpolationMovesEveryFlaggedProjectionValue) {
	Camera3D *c = make<Camera3D>("Cam", vp);
	c->fti_pump_property();
	// Nothing flagged: nothing sent.
	rs->op_calls.clear();
	c->fti_update_servers_property();
	EXPECT_TRUE(rs->calls_of("camera_set_perspective").empty());
	// Near and fov changed in the same tick both move halfway.
	c->set_fov(95.0f);
	c->set_near(1.05f);
	Engine::get_singleton()->physics_interpolation_fraction.set(0.5);
	rs->op_calls.clear();
	c->fti_update_servers_property();
	const std::vector<Array> sent = rs->calls_of("camera_set_perspective");
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_FLOAT_EQ(float(sent[0][1]), 85.0f);
	EXPECT_FLOAT_EQ(float(sent[0][2]), 0.55f);
	EXPECT_FLOAT_EQ(float(sent[0][3]), 4000.0f);
	// Getters and queries keep using the current values.
	EXPECT_EQ(c->get_fov(), 95.0f);
	// After the pump the flags are clear again.
	c->fti_pump_property();
	rs->op_calls.clear();
	c->fti_update_servers_property();
	EXPECT_TRUE(rs->calls_of("camera_set_perspective").empty());
}

TEST_F(Camera3DTest, DopplerTrackingFollowsTheNodeOrigin) {
	Engine *engine = Engine::get_singleton();
	const uint64_t saved_frames = engine->physics_frames.get();
	Camera3D *c = make<Camera3D>("Cam", vp);
	engine->physics_frames.set(100);
	c->set_doppler_tracking(Camera3D::DOPPLER_TRACKING_PHYSICS_STEP);
	const int tps = engine->get_physics_ticks_in_effect();
	for (int i = 1; i <= 3; i++) {
		engine->physics_frames.set(100 + i);
		c->set_position(Vector3(0.5f * i, 0, 0));
		tree->flush_transform_changes();
	}
	EXPECT_TRUE(vectors_near(c->get_doppler_tracked_velocity(), Vector3(0.5f * tps, 0, 0), 1e-3f));
	// Older than 0.2 s: no velocity.
	engine->physics_frames.set(103 + uint64_t(tps) / 5 + 1);
	EXPECT_EQ(c->get_doppler_tracked_velocity(), Vector3());
	// Disabled: nothing, whatever the history.
	engine->physics_frames.set(103);
	c->set_doppler_tracking(Camera3D::DOPPLER_TRACKING_DISABLED);
	EXPECT_EQ(c->get_doppler_tracked_velocity(), Vector3());
	engine->physics_frames.set(saved_frames);
}

} // namespace camera_3d_test
