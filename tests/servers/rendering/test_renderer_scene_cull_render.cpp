#include "tests/servers/rendering/scene_cull_test_rig.h"

#include "core/math/random_pcg.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A box meets a convex volume unless all its corners lie on or over one plane.
bool render_box_in_volume(const AABB &p_box, const Vector<Plane> &p_planes) {
	for (int i = 0; i < p_planes.size(); i++) {
		bool all_over = true;
		for (int c = 0; c < 8 && all_over; c++) {
			all_over = p_planes[i].distance_to(p_box.get_endpoint(c)) >= 0;
		}
		if (all_over) {
			return false;
		}
	}
	return true;
}

std::vector<RenderGeometryInstance *> render_sorted(std::vector<RenderGeometryInstance *> p_list) {
	std::sort(p_list.begin(), p_list.end());
	return p_list;
}

struct RenderRandomScene {
	std::vector<RID> instances;
	std::vector<AABB> boxes;
	std::vector<uint32_t> layers;
	std::vector<bool> visible;
};

RenderRandomScene render_random_scene(SceneCullTestRig &p_rig, RandomPCG &p_rng, int p_count) {
	RenderRandomScene scene;
	for (int i = 0; i < p_count; i++) {
		const Vector3 position(p_rng.random(-100.0f, 100.0f), p_rng.random(-100.0f, 100.0f), p_rng.random(-100.0f, 100.0f));
		const Vector3 size(p_rng.random(0.1f, 8.0f), p_rng.random(0.1f, 8.0f), p_rng.random(0.1f, 8.0f));
		const uint32_t layers = 1u << (p_rng.rand() % 4);
		const AABB box(position, size);
		const RID instance = p_rig.add_mesh(box, layers);
		const bool visible = p_rng.rand() % 8 != 0;
		if (!visible) {
			p_rig.cull->instance_set_visible(instance, false);
		}
		scene.instances.push_back(instance);
		scene.boxes.push_back(box);
		scene.layers.push_back(layers);
		scene.visible.push_back(visible);
	}
	return scene;
}

// An XR interface with a fixed number of views, for the camera entry.
class RenderTestXRInterface : public XRInterface {
public:
	uint32_t views = 2;
	Transform3D head;
	uint32_t get_view_count() override { return views; }
	Transform3D get_camera_transform() override { return head; }
	Transform3D get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) override { return Transform3D(Basis(), Vector3(p_view == 0 ? -0.05f : 0.05f, 0, 0)); }
	Projection get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) override {
		Projection projection;
		projection.set_perspective(90, p_aspect, p_z_near, p_z_far);
		return projection;
	}
	Vector2 get_render_target_size() override { return Vector2(); }
	bool pre_draw_viewport(RID p_render_target) override { return true; }
	RID get_color_texture() override { return RID(); }
	RID get_depth_texture() override { return RID(); }
	RID get_velocity_texture() override { return RID(); }
	RID get_velocity_depth_texture() override { return RID(); }
	Vector2i get_velocity_target_size() override { return Vector2i(); }
	Rect2i get_render_region() override { return Rect2i(); }
	Vector<ScreenBlit> post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) override { return Vector<ScreenBlit>(); }
};

} // namespace

// What the camera sees, on the render thread and split over the worker pool,
// equals a brute-force test of every box against the camera's planes, the
// camera's layers and the instances' visibility.
TEST(SceneCullRender, FrustumCullMatchesBruteForce) {
	struct Case {
		const char *name;
		bool threaded;
		bool orthogonal;
	};
	const Case cases[] = {
		{ "perspective, render thread", false, false },
		{ "perspective, worker pool", true, false },
		{ "orthogonal, worker pool", true, true },
	};
	for (const Case &c : cases) {
		SceneCullTestRig rig;
		RandomPCG rng(c.threaded ? 21 : 5);
		const RenderRandomScene scene = render_random_scene(rig, rng, 3000);
		rig.cull->threaded_cull_minimum_instances = c.threaded ? 1 : 1000000;

		for (int view = 0; view < 4; view++) {
			const Vector3 eye(rng.random(-60.0f, 60.0f), rng.random(-60.0f, 60.0f), rng.random(-60.0f, 60.0f));
			const Transform3D camera_transform = Transform3D().looking_at(Vector3(rng.random(-10.0f, 10.0f), 0, 0) - eye).translated(eye);
			const uint32_t mask = (rng.rand() % 15) + 1;
			if (c.orthogonal) {
				rig.cull->camera_set_orthogonal(rig.camera, 80.0f, 0.5f, 150.0f);
			} else {
				rig.cull->camera_set_perspective(rig.camera, 70.0f, 0.5f, 150.0f);
			}
			rig.cull->camera_set_transform(rig.camera, camera_transform);
			rig.cull->camera_set_cull_mask(rig.camera, mask);

			const SceneCullTestRenderer::View &result = rig.render(RID(), Vector2(160, 90));

			Projection projection;
			if (c.orthogonal) {
				projection.set_orthogonal(80.0f, 160.0f / 90.0f, 0.5f, 150.0f, false);
			} else {
				projection.set_perspective(70.0f, 160.0f / 90.0f, 0.5f, 150.0f, false);
			}
			const Vector<Plane> planes = projection.get_projection_planes(camera_transform);
			std::vector<RenderGeometryInstance *> expected;
			for (size_t i = 0; i < scene.instances.size(); i++) {
				if (scene.visible[i] && (scene.layers[i] & mask) && render_box_in_volume(scene.boxes[i], planes)) {
					expected.push_back(rig.geometry_of(scene.instances[i]));
				}
			}
			ASSERT_FALSE(expected.empty()) << c.name;
			EXPECT_EQ(render_sorted(result.geometry), render_sorted(expected)) << c.name << ", view " << view;
		}
	}
}

// Visibility ranges are decided before the cull, parents before their
// dependants: an instance whose visibility parent is hidden for being too
// close is shown, and the end of a range has its margin as hysteresis.
TEST(SceneCullRender, VisibilityRangesAndParents) {
	SceneCullTestRig rig;
	const RID far_proxy = rig.add_mesh(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	const RID detail = rig.add_mesh(AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)));
	const RID ranged = rig.add_mesh(AABB(Vector3(4, -0.5f, -0.5f), Vector3(1, 1, 1)));
	rig.cull->instance_geometry_set_visibility_range(far_proxy, 10.0f, 0.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
	rig.cull->instance_set_visibility_parent(detail, far_proxy);
	rig.cull->instance_geometry_set_visibility_range(ranged, 0.0f, 20.0f, 0.0f, 2.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
	rig.cull->camera_set_perspective(rig.camera, 60.0f, 0.1f, 500.0f);

	struct Step {
		float distance;
		bool far_proxy, detail, ranged;
	};
	// The ranged box lies 4.5 units to the side of the others' centre.
	const Step steps[] = {
		{ 5.0f, false, true, true },
		{ 15.0f, true, false, true },
		{ 21.0f, true, false, true }, // Inside the end's margin: still shown.
		{ 23.0f, true, false, false },
		{ 21.0f, true, false, false }, // Coming back: hidden until within end - margin.
		{ 17.0f, true, false, true },
	};
	for (const Step &step : steps) {
		// The camera looks down -Z at the boxes from the given distance.
		rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, step.distance)));
		const SceneCullTestRenderer::View &view = rig.render();
		auto shown = [&](RID p_instance) { return std::count(view.geometry.begin(), view.geometry.end(), rig.geometry_of(p_instance)) == 1; };
		EXPECT_EQ(shown(far_proxy), step.far_proxy) << step.distance;
		EXPECT_EQ(shown(detail), step.detail) << step.distance;
		EXPECT_EQ(shown(ranged), step.ranged) << step.distance;
	}
}

// The split distances of a directional shadow and the casters of each
// split: the casters equal a brute-force test against the split's planes.
TEST(SceneCullRender, DirectionalShadowSplitsAndCasters) {
	struct Case {
		const char *name;
		float max_distance;
		bool orthogonal;
		bool blend;
		float last_split;
	};
	const Case cases[] = {
		{ "max distance 100", 100.0f, false, false, 100.0f },
		{ "max distance 100, blended", 100.0f, false, true, 100.0f },
		{ "no max distance", 0.0f, false, false, 150.0f },
		{ "orthogonal camera", 100.0f, true, false, 150.0f },
		{ "max distance below the near plane", 0.25f, false, false, 0.501f },
	};
	const RID atlas = RID::from_uint64(0x7777);
	for (const Case &c : cases) {
		SceneCullTestRig rig;
		rig.cull->light_culler->set_caster_culling_active(false);
		RandomPCG rng(9);
		const RenderRandomScene scene = render_random_scene(rig, rng, 800);
		const RID light = rig.lights.make_light(RenderingServer::LIGHT_DIRECTIONAL);
		rig.lights.light(light)->shadow = true;
		rig.lights.light(light)->directional_mode = RenderingServer::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS;
		rig.lights.light(light)->blend_splits = c.blend;
		rig.lights.light(light)->caster_mask = 0x7;
		rig.lights.light(light)->params[RenderingServer::LIGHT_PARAM_SHADOW_MAX_DISTANCE] = c.max_distance;
		const RID light_instance_rid = rig.add_light(light, Transform3D(Basis::looking_at(Vector3(0.3f, -1, 0.2f)), Vector3()));
		if (c.orthogonal) {
			rig.cull->camera_set_orthogonal(rig.camera, 60.0f, 0.5f, 150.0f);
		} else {
			rig.cull->camera_set_perspective(rig.camera, 70.0f, 0.5f, 150.0f);
		}
		rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 80)));

		const SceneCullTestRenderer::View &view = rig.render(atlas);
		const RID light_instance = rig.light_instance_of(light_instance_rid);
		ASSERT_EQ(rig.lights.directional_shadow_count, 1) << c.name;
		ASSERT_EQ(view.shadows.size(), 4u) << c.name;
		ASSERT_EQ(rig.lights.shadow_transforms.size(), 4u) << c.name;
		EXPECT_NEAR(rig.lights.shadow_transforms[3].split, c.last_split, c.last_split * 1e-5f) << c.name;
		if (c.max_distance == 100.0f && !c.orthogonal) {
			const float offsets[3] = { 0.1f, 0.2f, 0.5f };
			for (int i = 0; i < 3; i++) {
				EXPECT_NEAR(rig.lights.shadow_transforms[i].split, 0.5f + 99.5f * offsets[i], 1e-3f) << c.name;
			}
		}
		EXPECT_EQ(view.lights.back(), light_instance) << c.name;

		const DirectionalShadowCull &shadow = rig.cull->view_cull_state.directional_shadows[0];
		ASSERT_EQ(shadow.cascade_view_count, 4u);
		for (uint32_t split = 0; split < 4; split++) {
			EXPECT_EQ(view.shadows[split].light_instance, light_instance);
			EXPECT_EQ(view.shadows[split].pass, (int)split);
			EXPECT_EQ(rig.lights.shadow_transforms[split].pass, (int)split);
			Vector<Plane> planes;
			for (const Plane &plane : shadow.cascade_views[split].frustum.planes) {
				planes.push_back(plane);
			}
			std::vector<RenderGeometryInstance *> expected;
			for (size_t i = 0; i < scene.instances.size(); i++) {
				if (scene.visible[i] && (scene.layers[i] & 0x7) && render_box_in_volume(scene.boxes[i], planes)) {
					expected.push_back(rig.geometry_of(scene.instances[i]));
				}
			}
			EXPECT_EQ(render_sorted(view.shadows[split].instances), render_sorted(expected)) << c.name << ", split " << split;
		}
	}
}

// Which directional lights a view lists and which of them get shadows.
TEST(SceneCullRender, DirectionalLightSelection) {
	const RID atlas = RID::from_uint64(0x7777);
	struct Case {
		const char *name;
		int lights;
		bool sky_only_first;
		bool with_atlas;
		int listed;
		int shadowed;
	};
	const Case cases[] = {
		{ "nine lights: the first eight", 9, false, true, 8, 8 },
		{ "sky-only light listed without a shadow", 2, true, true, 2, 1 },
		{ "no shadow atlas: no shadows", 3, false, false, 3, 0 },
	};
	for (const Case &c : cases) {
		SceneCullTestRig rig;
		std::vector<RID> light_instances;
		for (int i = 0; i < c.lights; i++) {
			const RID light = rig.lights.make_light(RenderingServer::LIGHT_DIRECTIONAL);
			rig.lights.light(light)->shadow = true;
			if (i == 0 && c.sky_only_first) {
				rig.lights.light(light)->sky_mode = RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY;
			}
			light_instances.push_back(rig.add_light(light, Transform3D(Basis::looking_at(Vector3(0, -1, 0.1f * i)), Vector3())));
		}
		rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 10)));
		const SceneCullTestRenderer::View &view = rig.render(c.with_atlas ? atlas : RID());
		EXPECT_EQ((int)view.lights.size(), c.listed) << c.name;
		for (int i = 0; i < MIN(c.listed, (int)view.lights.size()); i++) {
			EXPECT_EQ(view.lights[i], rig.light_instance_of(light_instances[i])) << c.name;
		}
		EXPECT_EQ(rig.lights.directional_shadow_count, c.shadowed) << c.name;
		EXPECT_EQ((int)view.shadows.size(), c.shadowed) << c.name;
	}
}

// A shadow texture of two texels or less cannot be split: the light keeps
// its place in the list without splits, and the view goes on.
TEST(SceneCullRender, TinyDirectionalShadowIsRefused) {
	ErrorCapture capture;
	SceneCullTestRig rig;
	rig.lights.directional_shadow_size = 2;
	const RID light = rig.lights.make_light(RenderingServer::LIGHT_DIRECTIONAL);
	rig.lights.light(light)->shadow = true;
	rig.add_light(light, Transform3D(Basis::looking_at(Vector3(0, -1, 0.1f)), Vector3()));
	rig.add_mesh(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 10)));
	const SceneCullTestRenderer::View &view = rig.render(RID::from_uint64(0x7777));
	EXPECT_EQ(view.geometry.size(), 1u);
	EXPECT_EQ(view.shadows.size(), 0u);
	EXPECT_EQ(rig.cull->view_cull_state.directional_shadows[0].cascade_view_count, 0u);
	EXPECT_EQ(count_text(capture, "The directional shadow of a light is too small to be split: 2 texels."), 1);
}

// An omni light draws six cube faces (or two paraboloid halves) whose
// casters together are the shadow-casting boxes within its range; a spot
// light draws one pass.
TEST(SceneCullRender, PositionalShadowPasses) {
	struct Case {
		const char *name;
		RenderingServer::LightType type;
		RenderingServer::LightOmniShadowMode omni_mode;
		int passes;
	};
	const Case cases[] = {
		{ "cube", RenderingServer::LIGHT_OMNI, RenderingServer::LIGHT_OMNI_SHADOW_CUBE, 6 },
		{ "paraboloid", RenderingServer::LIGHT_OMNI, RenderingServer::LIGHT_OMNI_SHADOW_DUAL_PARABOLOID, 2 },
		{ "spot", RenderingServer::LIGHT_SPOT, RenderingServer::LIGHT_OMNI_SHADOW_CUBE, 1 },
	};
	for (const Case &c : cases) {
		SceneCullTestRig rig;
		rig.cull->light_culler->set_caster_culling_active(false);
		RandomPCG rng(13);
		std::vector<RID> casters;
		std::vector<AABB> boxes;
		for (int i = 0; i < 300; i++) {
			const AABB box(Vector3(rng.random(-20.0f, 20.0f), rng.random(-20.0f, 20.0f), rng.random(-20.0f, 20.0f)), Vector3(0.5f, 0.5f, 0.5f));
			casters.push_back(rig.add_mesh(box, i % 5 == 0 ? 2 : 1));
			boxes.push_back(box);
		}
		const RID light = rig.lights.make_light(c.type);
		rig.lights.light(light)->shadow = true;
		rig.lights.light(light)->omni_mode = c.omni_mode;
		rig.lights.light(light)->params[RenderingServer::LIGHT_PARAM_RANGE] = 10.0f;
		rig.lights.light(light)->caster_mask = 0xFFFFFFFF;
		const RID light_instance_rid = rig.add_light(light, Transform3D());
		rig.cull->camera_set_cull_mask(rig.camera, 1); // Layer 2 casts nothing.
		rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 30)));

		const SceneCullTestRenderer::View &view = rig.render(RID::from_uint64(0x7777));
		const RID light_instance = rig.light_instance_of(light_instance_rid);
		ASSERT_EQ((int)view.shadows.size(), c.passes) << c.name;
		std::set<RenderGeometryInstance *> drawn;
		for (int p = 0; p < c.passes; p++) {
			EXPECT_EQ(view.shadows[p].light_instance, light_instance) << c.name;
			EXPECT_EQ(view.shadows[p].pass, p) << c.name;
			drawn.insert(view.shadows[p].instances.begin(), view.shadows[p].instances.end());
		}
		if (c.passes == 6) {
			// The cube of faces covers every direction up to the range.
			std::set<RenderGeometryInstance *> expected;
			const AABB cube(Vector3(-10, -10, -10), Vector3(20, 20, 20));
			for (size_t i = 0; i < casters.size(); i++) {
				if (i % 5 != 0 && cube.intersects(boxes[i])) {
					expected.insert(rig.geometry_of(casters[i]));
				}
			}
			EXPECT_EQ(drawn, expected) << c.name;
		}
		for (size_t i = 0; i < casters.size(); i += 5) {
			EXPECT_EQ(drawn.count(rig.geometry_of(casters[i])), 0u) << c.name;
		}
		EXPECT_FALSE(drawn.empty()) << c.name;
	}
}

// A light seen by two views of one frame is marked as seen in several views.
TEST(SceneCullRender, LightSeenTwiceInAFrame) {
	SceneCullTestRig rig;
	const RID light = rig.lights.make_light(RenderingServer::LIGHT_OMNI);
	rig.lights.light(light)->shadow = true;
	const RID instance = rig.add_light(light, Transform3D());
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 10)));
	rig.render(RID::from_uint64(0x7777));
	RendererSceneCull::InstanceLightData *data = static_cast<RendererSceneCull::InstanceLightData *>(rig.cull->instance_rids.get_or_null(instance)->base_data);
	EXPECT_FALSE(data->seen_in_several_views);
	rig.render(RID::from_uint64(0x7777));
	EXPECT_TRUE(data->seen_in_several_views);
	EXPECT_EQ(data->several_views_until, data->last_seen_frame + 60);
}

TEST(SceneCullRender, CameraEntry) {
	SceneCullTestRig rig;
	struct Case {
		const char *name;
		void (*setup)(RendererSceneCull *, RID);
		bool orthogonal, frustum;
	};
	const Case cases[] = {
		{ "perspective", [](RendererSceneCull *p_cull, RID p_camera) { p_cull->camera_set_perspective(p_camera, 60, 0.1f, 100); }, false, false },
		{ "orthogonal", [](RendererSceneCull *p_cull, RID p_camera) { p_cull->camera_set_orthogonal(p_camera, 10, 0.1f, 100); }, true, false },
		{ "frustum", [](RendererSceneCull *p_cull, RID p_camera) { p_cull->camera_set_frustum(p_camera, 10, Vector2(1, 0), 0.1f, 100); }, false, true },
	};
	for (const Case &c : cases) {
		c.setup(rig.cull, rig.camera);
		const SceneCullTestRenderer::View &view = rig.render();
		EXPECT_EQ(view.camera.is_orthogonal, c.orthogonal) << c.name;
		EXPECT_EQ(view.camera.is_frustum, c.frustum) << c.name;
	}

	// The jitter table holds the Halton (2, 3) points mapped to [-1, 1).
	Ref<XRInterface> no_xr;
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 8, 0.0f, RID(), no_xr, nullptr);
	ASSERT_EQ(rig.cull->taa_jitter_table.size(), 8u);
	EXPECT_EQ(rig.cull->taa_jitter_table[0], Vector2(-1, -1));
	EXPECT_EQ(rig.cull->taa_jitter_table[1], Vector2(0.0f, 2.0f * (1.0f / 3.0f) - 1.0f));
	EXPECT_EQ(rig.cull->taa_jitter_table[2], Vector2(-0.5f, 2.0f * (2.0f / 3.0f) - 1.0f));
	EXPECT_FLOAT_EQ(rig.cull->taa_jitter_table[3].x, 0.5f);
	EXPECT_FLOAT_EQ(rig.cull->taa_jitter_table[3].y, -7.0f / 9.0f);
	const LocalVector<Vector2> first_eight = rig.cull->taa_jitter_table;
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 16, 0.0f, RID(), no_xr, nullptr);
	ASSERT_EQ(rig.cull->taa_jitter_table.size(), 16u);
	for (uint32_t k = 0; k < 8; k++) {
		EXPECT_EQ(rig.cull->taa_jitter_table[k], first_eight[k]);
	}
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 8, 0.0f, RID(), no_xr, nullptr);
	EXPECT_EQ(rig.cull->taa_jitter_table.size(), 8u);

	// Two XR views make one combined camera; three are refused.
	XRServer xr_server;
	Ref<RenderTestXRInterface> xr;
	xr.instantiate();
	Ref<XRInterface> xr_base = xr;
	rig.renderer.views.clear();
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 0, 0.0f, RID(), xr_base, nullptr);
	ASSERT_EQ(rig.renderer.views.size(), 1u);
	EXPECT_EQ(rig.renderer.views[0].camera.view_count, 2u);

	// One view, locked to the origin: the head's own motion is taken out.
	xr->views = 1;
	xr->head = Transform3D(Basis(), Vector3(0, 1.7f, 0));
	xr_server.set_camera_locked_to_origin(true);
	rig.renderer.views.clear();
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 4, 0.0f, RID(), xr_base, nullptr);
	ASSERT_EQ(rig.renderer.views.size(), 1u);
	EXPECT_EQ(rig.renderer.views[0].camera.view_count, 1u);
	EXPECT_TRUE(rig.renderer.views[0].camera.main_transform.origin.is_equal_approx(Vector3(-0.05f, -1.7f, 0)));
	EXPECT_EQ(rig.renderer.views[0].camera.taa_frame_count, 4.0f);

	ErrorCapture capture;
	xr->views = 3;
	rig.renderer.views.clear();
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID(), Vector2(100, 50), 0, 0.0f, RID(), xr_base, nullptr);
	EXPECT_TRUE(rig.renderer.views.empty());
	EXPECT_EQ(count_text(capture, "Requested view count is not supported"), 1);
}

// A view of a scenario that no longer exists is skipped with a report, and a
// freed camera renders nothing.
TEST(SceneCullRender, UnresolvedScenarioOrCameraIsSkipped) {
	SceneCullTestRig rig;
	ErrorCapture capture;
	const RID gone = rig.cull->scenario_allocate();
	rig.cull->scenario_initialize(gone);
	rig.cull->free(gone);
	Ref<XRInterface> no_xr;
	rig.cull->render_camera(rig.buffers, rig.camera, gone, RID(), Vector2(100, 50), 0, 0.0f, RID(), no_xr, nullptr);
	EXPECT_TRUE(rig.renderer.views.empty());
	EXPECT_EQ(count_text(capture, "Parameter \"scenario\" is null."), 1);

	rig.cull->render_camera(rig.buffers, RID(), rig.scenario, RID(), Vector2(100, 50), 0, 0.0f, RID(), no_xr, nullptr);
	EXPECT_TRUE(rig.renderer.views.empty());
	EXPECT_EQ(count_text(capture, "Parameter \"camera\" is null."), 1);

	rig.cull->render_empty_scene(rig.buffers, gone, RID());
	EXPECT_TRUE(rig.renderer.views.empty());
}

// The pending SDFGI regions a renderer reports are bounded by what a view
// holds; baked geometry touching a region only along a face is not in it.
TEST(SceneCullRender, SdfgiRegionsAreBounded) {
	SceneCullTestRig rig;
	ErrorCapture capture;
	for (int i = 0; i < 30; i++) {
		rig.renderer.sdfgi_regions.push_back({ AABB(Vector3(i * 10.0f, 0, 0), Vector3(10, 10, 10)), (uint32_t)(i / 4) });
	}
	const RID inside = rig.add_mesh(AABB(Vector3(1, 1, 1), Vector3(2, 2, 2)));
	const RID touching = rig.add_mesh(AABB(Vector3(-2, 1, 1), Vector3(2, 2, 2)));
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 50)));
	const SceneCullTestRenderer::View &view = rig.render();
	EXPECT_EQ(view.sdfgi_region_count, 24);
	EXPECT_EQ(rig.cull->view_cull_state.sdfgi_regions.light_cascade_count, 6u);
	EXPECT_LE(count_text(capture, "The scene renderer reported more pending SDFGI regions than one view holds; the others wait."), 1);
	ASSERT_EQ(view.sdfgi_geometry.size(), 24u);
	EXPECT_EQ(view.sdfgi_geometry[0], std::vector<RenderGeometryInstance *>{ rig.geometry_of(inside) });
	(void)touching;
}

// Reflection probes seen by a camera are rendered a step per frame for a
// once-probe (the next once-probe waits for the first to finish) and all at
// once for an always-probe; a probe's own faces do not list it, and each
// face's far plane is the largest distance reached so far.
TEST(SceneCullRender, ReflectionProbeSteps) {
	SceneCullTestRig rig;
	const RID once_a = rig.add_instance(rig.lights.make_probe(RenderingServer::REFLECTION_PROBE_UPDATE_ONCE), Transform3D());
	const RID once_b = rig.add_instance(rig.lights.make_probe(RenderingServer::REFLECTION_PROBE_UPDATE_ONCE), Transform3D(Basis(), Vector3(3, 0, 0)));
	const RID always = rig.add_instance(rig.lights.make_probe(RenderingServer::REFLECTION_PROBE_UPDATE_ALWAYS), Transform3D(Basis(), Vector3(-3, 0, 0)));
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 20)));
	const SceneCullTestRenderer::View &camera_view = rig.render();
	EXPECT_EQ(camera_view.probes.size(), 3u);

	auto faces_of = [&](RID p_probe_instance) {
		std::vector<int> passes;
		for (const SceneCullTestRenderer::View &view : rig.renderer.views) {
			if (view.reflection_probe == p_probe_instance) {
				passes.push_back(view.reflection_probe_pass);
			}
		}
		return passes;
	};
	const std::vector<int> six_faces = { 0, 1, 2, 3, 4, 5 };

	rig.renderer.views.clear();
	rig.cull->render_probes();
	EXPECT_EQ(faces_of(rig.probe_instance_of(always)), six_faces);
	const bool a_first = faces_of(rig.probe_instance_of(once_a)) == six_faces;
	const RID first = a_first ? once_a : once_b;
	const RID second = a_first ? once_b : once_a;
	EXPECT_EQ(faces_of(rig.probe_instance_of(first)), six_faces);
	EXPECT_TRUE(faces_of(rig.probe_instance_of(second)).empty());
	EXPECT_EQ(rig.renderer.views.size(), 12u);
	for (const SceneCullTestRenderer::View &view : rig.renderer.views) {
		EXPECT_EQ(std::count(view.probes.begin(), view.probes.end(), view.reflection_probe), 0);
		EXPECT_FALSE(view.reflection_atlas.is_valid());
		// A 10 x 2 x 10 probe: faces along X reach 5, the others keep 5.
		EXPECT_NEAR(view.camera.main_projection.get_z_far(), 5.0f, 1e-3f);
	}

	// Frame 2: the first once-probe post-processes and leaves; the second waits.
	rig.renderer.views.clear();
	rig.cull->render_probes();
	EXPECT_TRUE(rig.renderer.views.empty());

	// Frame 3: the second once-probe renders its faces.
	rig.cull->render_probes();
	EXPECT_EQ(faces_of(rig.probe_instance_of(second)), six_faces);
	EXPECT_TRUE(faces_of(rig.probe_instance_of(first)).empty());
}

// A renderer that keeps per-instance light lists gets, for each geometry,
// the nearest lights up to its limit, each evicted light's slot going to the
// light that replaces it.
TEST(SceneCullRender, LightSelectionKeepsTheNearestLights) {
	SceneCullTestRig rig;
	rig.renderer.pair_mask = 1u << RenderingServer::INSTANCE_LIGHT;
	rig.renderer.max_lights_per_instance = 8;
	rig.renderer.max_lights_total = 256;
	rig.cull->set_scene_render(&rig.renderer);
	const RID mesh_instance = rig.add_mesh(AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)));

	// Twelve omni lights at distances 1 to 12, met in a shuffled order.
	const int order[12] = { 7, 2, 11, 0, 5, 9, 1, 10, 3, 8, 6, 4 };
	std::map<RID, int> distance_of;
	for (int k : order) {
		const RID light = rig.lights.make_light(RenderingServer::LIGHT_OMNI);
		rig.lights.light(light)->params[RenderingServer::LIGHT_PARAM_RANGE] = 20.0f;
		const RID instance = rig.add_light(light, Transform3D(Basis(), Vector3(k + 1.0f, 0, 0)));
		distance_of[rig.cull->instance_rids.get_or_null(instance) ? rig.light_instance_of(instance) : RID()] = k + 1;
	}
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 30)));
	rig.render();

	SceneCullTestGeometry *geometry = static_cast<SceneCullTestGeometry *>(rig.geometry_of(mesh_instance));
	EXPECT_EQ(geometry->light_resets, 1);
	ASSERT_EQ(geometry->paired_lights.size(), 8u);
	std::set<int> distances;
	for (const auto &entry : geometry->paired_lights) {
		EXPECT_EQ(entry.first.first, (uint32_t)RenderingServer::LIGHT_OMNI);
		EXPECT_LT(entry.first.second, 8u);
		distances.insert(distance_of[entry.second]);
	}
	EXPECT_EQ(distances, (std::set<int>{ 1, 2, 3, 4, 5, 6, 7, 8 }));

	// The lighting is passed on once: a second view changes nothing.
	rig.render();
	EXPECT_EQ(geometry->light_resets, 1);
}

// An occlusion buffer hides boxes behind its depths unless they ignore
// occlusion; ignoring all culling lists a box whatever the layers, frustum
// or occlusion say.
TEST(SceneCullRender, OcclusionAndIgnoredCulling) {
	SceneCullTestRig rig;
	// Installs itself for the test and gives the place back to the server's
	// own culler afterwards.
	struct TestOcclusion : RendererSceneOcclusionCull {
		HZBuffer buffer;
		RendererSceneOcclusionCull *restore = nullptr;
		HZBuffer *buffer_get_hz_buffer(RID p_buffer) override { return p_buffer.is_valid() ? &buffer : nullptr; }
		~TestOcclusion() override { singleton = restore; }
	};
	TestOcclusion occlusion;
	occlusion.restore = rig.cull->default_occlusion_culler;
	RendererSceneOcclusionCull::jitter_projection_enabled = false;
	occlusion.buffer.resize(Size2i(64, 64));
	for (int i = 0; i < 64 * 64; i++) {
		occlusion.buffer.get_level(0)[i] = 10.0f;
	}
	occlusion.buffer.build_pyramid();

	struct Case {
		const char *name;
		AABB box;
		uint32_t layers;
		bool ignore_occlusion, ignore_all;
		bool listed;
	};
	const Case cases[] = {
		{ "behind the depths", AABB(Vector3(-1, -1, -31), Vector3(2, 2, 2)), 1, false, false, false },
		{ "in front of the depths", AABB(Vector3(-1, -1, -6), Vector3(2, 2, 2)), 1, false, false, true },
		{ "behind, ignoring occlusion", AABB(Vector3(-1, -1, -31), Vector3(2, 2, 2)), 1, true, false, true },
		{ "behind, ignoring all culling", AABB(Vector3(-1, -1, -31), Vector3(2, 2, 2)), 1, false, true, true },
		{ "outside the frustum, ignoring all culling", AABB(Vector3(-1, -1, 50), Vector3(2, 2, 2)), 1, false, true, true },
		{ "other layer, ignoring all culling", AABB(Vector3(-1, -1, -6), Vector3(2, 2, 2)), 2, false, true, true },
		{ "other layer", AABB(Vector3(-1, -1, -6), Vector3(2, 2, 2)), 2, false, false, false },
	};
	std::vector<RID> instances;
	for (const Case &c : cases) {
		const RID instance = rig.add_mesh(c.box, c.layers);
		rig.cull->instance_geometry_set_flag(instance, RenderingServer::INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING, c.ignore_occlusion);
		rig.cull->instance_set_ignore_culling(instance, c.ignore_all);
		instances.push_back(instance);
	}
	rig.cull->camera_set_cull_mask(rig.camera, 1);
	rig.cull->update();
	Ref<XRInterface> no_xr;
	rig.cull->render_camera(rig.buffers, rig.camera, rig.scenario, RID::from_uint64(0x55), Vector2(64, 64), 0, 0.0f, RID(), no_xr, nullptr);
	ASSERT_EQ(rig.renderer.views.size(), 1u);
	const std::vector<RenderGeometryInstance *> &geometry = rig.renderer.views[0].geometry;
	for (size_t i = 0; i < instances.size(); i++) {
		EXPECT_EQ(std::count(geometry.begin(), geometry.end(), rig.geometry_of(instances[i])), cases[i].listed ? 1 : 0) << cases[i].name;
	}
}

// The empty scene: an identity orthogonal camera, no instances, the
// scenario's fallback environment when it has no environment of its own.
TEST(SceneCullRender, EmptyScene) {
	SceneCullTestRig rig;
	rig.add_mesh(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	rig.cull->update();
	const RID environment = rig.cull->environment_allocate();
	rig.cull->environment_initialize(environment);
	rig.cull->scenario_set_fallback_environment(rig.scenario, environment);
	rig.cull->render_empty_scene(rig.buffers, rig.scenario, RID());
	ASSERT_EQ(rig.renderer.views.size(), 1u);
	const SceneCullTestRenderer::View &view = rig.renderer.views[0];
	EXPECT_TRUE(view.geometry.empty());
	EXPECT_TRUE(view.camera.is_orthogonal);
	EXPECT_FALSE(view.camera.is_frustum);
	EXPECT_EQ(view.camera.main_transform, Transform3D());
	EXPECT_EQ(view.environment, environment);
	rig.cull->free(environment);
}

// Statically baked lights are listed per cascade of the regions they touch,
// once per cascade, and the renderer is asked to redraw them whichever
// cascades have pending regions.
TEST(SceneCullRender, StaticLightsOfPendingSdfgiCascades) {
	SceneCullTestRig rig;
	// Two neighbouring regions of cascade 3, one of cascade 4.
	rig.renderer.sdfgi_regions.push_back({ AABB(Vector3(-10, -10, -10), Vector3(10, 20, 20)), 3 });
	rig.renderer.sdfgi_regions.push_back({ AABB(Vector3(0, -10, -10), Vector3(10, 20, 20)), 3 });
	rig.renderer.sdfgi_regions.push_back({ AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)), 4 });
	const RID light = rig.lights.make_light(RenderingServer::LIGHT_OMNI);
	rig.lights.light(light)->bake_mode = RenderingServer::LIGHT_BAKE_STATIC;
	rig.lights.light(light)->params[RenderingServer::LIGHT_PARAM_RANGE] = 2.0f;
	const RID instance = rig.add_light(light, Transform3D());
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 50)));
	rig.render();

	const SdfgiStaticLightUpdate &update = rig.cull->sdfgi_update_data;
	ASSERT_TRUE(update.update_static);
	EXPECT_EQ(update.static_cascade_count, 2u);
	EXPECT_EQ(update.static_cascade_indices[0], 3u);
	EXPECT_EQ(update.static_cascade_indices[1], 4u);
	// The lists were handed over and emptied with the view; what the cull
	// found is still in the view's result.
	const PagedArray<RID> &cascade_3 = rig.cull->main_cull_result.sdfgi_cascade_lights[3];
	const PagedArray<RID> &cascade_4 = rig.cull->main_cull_result.sdfgi_cascade_lights[4];
	ASSERT_EQ(cascade_3.size(), 1u);
	ASSERT_EQ(cascade_4.size(), 1u);
	EXPECT_EQ(cascade_3[0], rig.light_instance_of(instance));
	EXPECT_EQ(cascade_4[0], rig.light_instance_of(instance));
	EXPECT_TRUE(rig.cull->main_cull_result.sdfgi_cascade_lights[0].is_empty());
}

// Parents hidden for being too close show their dependants instead, on the
// render thread and with the visibility pass split over the worker pool.
TEST(SceneCullRender, VisibilityParentsMatchBruteForce) {
	for (bool threaded : { false, true }) {
		SceneCullTestRig rig;
		RandomPCG rng(17);
		struct Pair {
			RID parent, child;
			AABB parent_box, child_box;
			float begin;
		};
		std::vector<Pair> pairs;
		for (int i = 0; i < 400; i++) {
			Pair pair;
			const Vector3 position(rng.random(-40.0f, 40.0f), rng.random(-40.0f, 40.0f), rng.random(-80.0f, 0.0f));
			pair.parent_box = AABB(position, Vector3(2, 2, 2));
			pair.child_box = AABB(position + Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1));
			pair.begin = rng.random(5.0f, 80.0f);
			pair.parent = rig.add_mesh(pair.parent_box);
			pair.child = rig.add_mesh(pair.child_box);
			rig.cull->instance_geometry_set_visibility_range(pair.parent, pair.begin, 0.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
			rig.cull->instance_set_visibility_parent(pair.child, pair.parent);
			pairs.push_back(pair);
		}
		rig.cull->threaded_cull_minimum_instances = threaded ? 1 : 1000000;
		rig.cull->camera_set_perspective(rig.camera, 90.0f, 0.1f, 500.0f);
		const Transform3D camera_transform(Basis(), Vector3(0, 0, 30));
		rig.cull->camera_set_transform(rig.camera, camera_transform);
		const SceneCullTestRenderer::View &view = rig.render(RID(), Vector2(100, 100));

		Projection projection;
		projection.set_perspective(90.0f, 1.0f, 0.1f, 500.0f);
		const Vector<Plane> planes = projection.get_projection_planes(camera_transform);
		std::vector<RenderGeometryInstance *> expected;
		for (const Pair &pair : pairs) {
			const bool too_close = pair.parent_box.get_center().distance_to(camera_transform.origin) < pair.begin;
			if (!too_close && render_box_in_volume(pair.parent_box, planes)) {
				expected.push_back(rig.geometry_of(pair.parent));
			}
			if (too_close && render_box_in_volume(pair.child_box, planes)) {
				expected.push_back(rig.geometry_of(pair.child));
			}
		}
		EXPECT_EQ(render_sorted(view.geometry), render_sorted(expected)) << (threaded ? "worker pool" : "render thread");
	}
}

// A height-field collider is drawn from the meshes whose boxes meet its box
// (touching counts) on a layer of its mask; a mask matching no layer draws
// an empty list.
TEST(SceneCullRender, ParticleColliderHeightFields) {
	struct Case {
		const char *name;
		uint32_t mask;
	};
	const Case cases[] = { { "layers 1 and 2", 0x3 }, { "layer 3 only", 0x4 }, { "no layer", 0x8 } };
	for (const Case &c : cases) {
		SceneCullTestRig rig;
		RandomPCG rng(23);
		std::vector<RID> meshes;
		std::vector<AABB> boxes;
		std::vector<uint32_t> layers;
		for (int i = 0; i < 300; i++) {
			const AABB box(Vector3(rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f), rng.random(-30.0f, 30.0f)), Vector3(2, 2, 2));
			const uint32_t layer = 1u << (i % 3);
			meshes.push_back(rig.add_mesh(box, layer));
			boxes.push_back(box);
			layers.push_back(layer);
		}
		// One mesh touching the collider's box along a face.
		const AABB collider_box(Vector3(-10, -10, -10), Vector3(20, 20, 20));
		const AABB touching(Vector3(10, 0, 0), Vector3(2, 2, 2));
		meshes.push_back(rig.add_mesh(touching, 1));
		boxes.push_back(touching);
		layers.push_back(1);
		const RID collider = rig.particles.make_collider(collider_box, c.mask);
		rig.add_instance(collider, Transform3D());
		rig.cull->update(); // Draws the height fields too.
		rig.renderer.heightfields.clear();

		rig.cull->render_particle_colliders();
		ASSERT_EQ(rig.renderer.heightfields.size(), 1u) << c.name;
		EXPECT_EQ(rig.renderer.heightfields[0].first, collider);
		std::vector<RenderGeometryInstance *> expected;
		for (size_t i = 0; i < meshes.size(); i++) {
			const Vector3 a_end = collider_box.get_end();
			const Vector3 b_end = boxes[i].get_end();
			const bool meets = collider_box.position.x <= b_end.x && boxes[i].position.x <= a_end.x && collider_box.position.y <= b_end.y && boxes[i].position.y <= a_end.y && collider_box.position.z <= b_end.z && boxes[i].position.z <= a_end.z;
			if ((layers[i] & c.mask) && meets) {
				expected.push_back(rig.geometry_of(meshes[i]));
			}
		}
		EXPECT_EQ(render_sorted(rig.renderer.heightfields[0].second), render_sorted(expected)) << c.name;
		if (c.mask == 0x8) {
			EXPECT_TRUE(expected.empty());
		}
	}
}

// A visible VoxelGI is updated once per frame with its lights and dynamic
// geometry; the light list is sent again only when it changed.
TEST(SceneCullRender, VoxelGIUpdates) {
	SceneCullTestRig rig;
	rig.renderer.pair_mask = 1u << RenderingServer::INSTANCE_VOXEL_GI; // As a clustered renderer.
	rig.cull->set_scene_render(&rig.renderer);
	const RID voxel_gi = rig.add_instance(rig.gi.make_voxel_gi(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20))), Transform3D());
	const RID light = rig.lights.make_light(RenderingServer::LIGHT_OMNI);
	const RID light_instance = rig.add_light(light, Transform3D(Basis(), Vector3(2, 0, 0)));
	const RID dynamic = rig.add_mesh(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
	rig.cull->instance_geometry_set_flag(dynamic, RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI, true);
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(0, 0, 40)));

	struct Frame {
		const char *name;
		bool light_visible;
		bool update_lights;
		size_t lights;
	};
	const Frame frames[] = {
		{ "first update", true, true, 1 },
		{ "nothing changed", true, false, 1 },
		{ "light hidden", false, true, 0 },
	};
	for (const Frame &frame : frames) {
		rig.cull->instance_set_visible(light_instance, frame.light_visible);
		rig.render();
		rig.renderer.voxel_gi_updates.clear();
		rig.cull->render_probes();
		ASSERT_EQ(rig.renderer.voxel_gi_updates.size(), 1u) << frame.name;
		const SceneCullTestRenderer::VoxelGIUpdate &update = rig.renderer.voxel_gi_updates[0];
		EXPECT_EQ(update.update_lights, frame.update_lights) << frame.name;
		ASSERT_EQ(update.lights.size(), frame.lights) << frame.name;
		if (frame.lights) {
			EXPECT_EQ(update.lights[0], rig.light_instance_of(light_instance)) << frame.name;
		}
		EXPECT_EQ(update.dynamic_geometry, std::vector<RenderGeometryInstance *>{ rig.geometry_of(dynamic) }) << frame.name;
		EXPECT_FALSE(rig.cull->voxel_gi_update_list.first()) << frame.name;
	}
	(void)voxel_gi;
}

// The shadow pass list holds 512 passes: a cube light is queued with all six
// faces or not at all, and a light left out is marked for the next frames.
TEST(SceneCullRender, FullShadowPassList) {
	SceneCullTestRig rig;
	std::vector<RID> instances;
	for (int i = 0; i < 86; i++) {
		const RID light = rig.lights.make_light(RenderingServer::LIGHT_OMNI);
		rig.lights.light(light)->shadow = true;
		instances.push_back(rig.add_light(light, Transform3D(Basis(), Vector3((i % 10) * 3.0f, (i / 10) * 3.0f, 0))));
	}
	rig.cull->camera_set_transform(rig.camera, Transform3D(Basis(), Vector3(10, 10, 60)));
	const SceneCullTestRenderer::View &view = rig.render(RID::from_uint64(0x7777));
	EXPECT_EQ(view.shadows.size(), 510u);
	std::map<RID, int> passes;
	for (const SceneCullTestRenderer::ShadowPass &pass : view.shadows) {
		passes[pass.light_instance]++;
	}
	int left_out = 0;
	for (RID instance : instances) {
		const int count = passes[rig.light_instance_of(instance)];
		RendererSceneCull::InstanceLightData *data = static_cast<RendererSceneCull::InstanceLightData *>(rig.cull->instance_rids.get_or_null(instance)->base_data);
		if (count == 0) {
			left_out++;
			EXPECT_EQ(data->shadow_dirty_passes, 2u);
		} else {
			EXPECT_EQ(count, 6);
			// Not marked: 0, or 1 when the light culler found its range
			// cannot reach the view.
			EXPECT_LT(data->shadow_dirty_passes, 2u);
		}
	}
	EXPECT_EQ(left_out, 1);
}
