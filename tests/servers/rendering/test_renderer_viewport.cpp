#include "servers/rendering/renderer_viewport.h"

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "servers/rendering/dummy/rasterizer_canvas_dummy.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/xr/xr_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace viewport_frame_tests {

// What the renderers were asked to do, in order.
std::vector<std::string> events;

void log_event(const std::string &p_event) {
	events.push_back(p_event);
}

std::vector<std::string> events_with_prefix(const std::string &p_prefix) {
	std::vector<std::string> out;
	for (const std::string &e : events) {
		if (e.rfind(p_prefix, 0) == 0) {
			out.push_back(e);
		}
	}
	return out;
}

class RecordingScene : public RasterizerSceneDummy {
public:
	Ref<RenderSceneBuffersDummy> last_buffers;

	void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const CameraData *p_camera_data, const CameraData *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const RenderShadowPass *p_render_shadows, int p_render_shadow_count, const RenderSdfgiRegion *p_render_sdfgi_regions, int p_render_sdfgi_region_count, const SdfgiStaticLightUpdate *p_sdfgi_update_data, RenderInfo *r_render_info) override {
		log_event("3d");
	}

	Ref<RenderSceneBuffers> render_buffers_create() override {
		last_buffers.instantiate();
		return last_buffers;
	}
};

int count_occluders(RendererCanvasRender::LightOccluderInstance *p_list) {
	int count = 0;
	for (RendererCanvasRender::LightOccluderInstance *o = p_list; o != nullptr; o = o->next) {
		count++;
	}
	return count;
}

class RecordingCanvas : public RasterizerCanvasDummy {
public:
	// Whether the canvases report that they used the distance field.
	bool report_sdf_used = false;

	void render_light_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_near, float p_far, LightOccluderInstance *p_occluders, const Rect2 &p_light_rect) override {
		log_event("shadow " + std::to_string(p_shadow_index) + " near " + std::to_string(p_near) + " far " + std::to_string(p_far) + " occluders " + std::to_string(count_occluders(p_occluders)));
	}
	void render_directional_light_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_cull_distance, const Rect2 &p_clip_rect, LightOccluderInstance *p_occluders) override {
		log_event("directional shadow " + std::to_string(p_shadow_index) + " occluders " + std::to_string(count_occluders(p_occluders)));
	}
	void render_sdf(RID p_render_target, LightOccluderInstance *p_occluders) override {
		log_event("sdf occluders " + std::to_string(count_occluders(p_occluders)));
	}
	void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, RenderInfoCounters *r_render_info) override {
		int lights = 0;
		for (Light *l = p_light_list; l != nullptr; l = l->next) {
			lights++;
		}
		int directional = 0;
		for (Light *l = p_directional_list; l != nullptr; l = l->next) {
			directional++;
		}
		log_event("canvas " + std::to_string((int)p_canvas_transform.columns[2].x) + " lights " + std::to_string(lights) + " directional " + std::to_string(directional));
		r_sdf_used = report_sdf_used;
		if (r_render_info != nullptr) {
			(*r_render_info)[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_CANVAS][RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME] += 1;
			(*r_render_info)[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_CANVAS][RenderingServer::VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME] += 2;
		}
	}
};

class RecordingTextureStorage : public RendererDummy::TextureStorage {
public:
	void render_target_do_clear_request(RID p_render_target) override {
		if (render_target_is_clear_requested(p_render_target)) {
			log_event("clear");
		}
		RendererDummy::TextureStorage::render_target_do_clear_request(p_render_target);
	}
	void render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) override {
		log_event("target size " + std::to_string(p_width) + "x" + std::to_string(p_height));
		RendererDummy::TextureStorage::render_target_set_size(p_render_target, p_width, p_height, p_view_count);
	}
};

class RecordingUtilities : public RendererDummy::Utilities {
public:
	void capture_timestamp(const String &p_name) override {
		log_event("timestamp " + to_std(p_name));
	}
};

class RecordingRasterizer : public RasterizerDummy {
public:
	RecordingScene recording_scene;
	RecordingCanvas *recording_canvas = nullptr;
	RecordingTextureStorage recording_textures;
	RecordingUtilities recording_utilities;
	std::vector<std::pair<int, int>> blits; // Window, count.

	RendererSceneRender *get_scene() override { return &recording_scene; }
	RendererCanvasRender *get_canvas() override { return recording_canvas; }
	RendererTextureStorage *get_texture_storage() override { return &recording_textures; }
	RendererUtilities *get_utilities() override { return &recording_utilities; }
	void blit_render_targets_to_screen(DisplayServer::WindowID p_screen, const ScreenBlit *p_render_targets, int p_amount) override {
		blits.push_back({ p_screen, p_amount });
	}
	void next_frame() { begin_frame(0.016); }

	// The dummy's own canvas renderer holds the one-instance place; the
	// recording one stands beside it without taking it.
	RecordingRasterizer() {
		RendererCanvasRender *dummy_canvas = RendererCanvasRender::singleton;
		RendererCanvasRender::singleton = nullptr;
		recording_canvas = memnew(RecordingCanvas);
		RendererCanvasRender::singleton = dummy_canvas;
	}
	~RecordingRasterizer() override { memdelete(recording_canvas); }
};

// The renderer's parts wired as the rendering server wires them, with a
// recording dummy as the compositor.
struct ViewportFrameTest : ::testing::Test {
	RendererSceneCull *scene_cull = nullptr;
	RecordingRasterizer *rasterizer = nullptr;
	RendererViewport *viewports = nullptr;
	ProjectSettings *settings = nullptr;
	// A culler a test puts in the default one's place, destroyed last.
	RendererSceneOcclusionCull *occlusion_override = nullptr;

	~ViewportFrameTest() override {
		if (occlusion_override != nullptr) {
			memdelete(occlusion_override);
		}
	}

	void SetUp() override {
		events.clear();
		settings = memnew(ProjectSettings);
		GLOBAL_DEF("xr/shaders/enabled", false);
		RSG::canvas = memnew(RendererCanvasCull);
		viewports = memnew(RendererViewport);
		RSG::viewport = viewports;
		scene_cull = memnew(RendererSceneCull);
		RSG::camera_attributes = memnew(RendererCameraAttributes);
		RSG::scene = scene_cull;
		rasterizer = memnew(RecordingRasterizer);
		RSG::rasterizer = rasterizer;
		RSG::utilities = rasterizer->get_utilities();
		RSG::light_storage = rasterizer->get_light_storage();
		RSG::material_storage = rasterizer->get_material_storage();
		RSG::mesh_storage = rasterizer->get_mesh_storage();
		RSG::particles_storage = rasterizer->get_particles_storage();
		RSG::texture_storage = rasterizer->get_texture_storage();
		RSG::gi = rasterizer->get_gi();
		RSG::fog = rasterizer->get_fog();
		RSG::canvas_render = rasterizer->get_canvas();
		scene_cull->set_scene_render(rasterizer->get_scene());
	}

	void TearDown() override {
		for (const RID &rid : owned_viewports) {
			viewports->free(rid);
		}
		for (const RID &rid : owned_canvas) {
			RSG::canvas->free(rid);
		}
		for (const RID &rid : owned_scene) {
			scene_cull->free(rid);
		}
		for (const RID &rid : owned_textures) {
			RSG::texture_storage->texture_free(rid);
		}
		RSG::canvas->finalize();
		memdelete(RSG::canvas);
		RSG::canvas = nullptr;
		memdelete(viewports);
		RSG::viewport = nullptr;
		memdelete(rasterizer);
		RSG::rasterizer = nullptr;
		memdelete(scene_cull);
		RSG::scene = nullptr;
		memdelete(RSG::camera_attributes);
		RSG::camera_attributes = nullptr;
		RSG::utilities = nullptr;
		RSG::light_storage = nullptr;
		RSG::material_storage = nullptr;
		RSG::mesh_storage = nullptr;
		RSG::particles_storage = nullptr;
		RSG::texture_storage = nullptr;
		RSG::gi = nullptr;
		RSG::fog = nullptr;
		RSG::canvas_render = nullptr;
		memdelete(settings);
	}

	// Freed at teardown: viewports, then canvas objects (items before their
	// canvas), then scene objects and textures.
	std::vector<RID> owned_viewports;
	std::vector<RID> owned_canvas;
	std::vector<RID> owned_scene;
	std::vector<RID> owned_textures;

	void release_viewport(RID p_rid) {
		viewports->free(p_rid);
		owned_viewports.erase(std::find(owned_viewports.begin(), owned_viewports.end(), p_rid));
	}

	RID make_viewport(int p_width = 64, int p_height = 64) {
		RID rid = viewports->viewport_allocate();
		viewports->viewport_initialize(rid);
		viewports->viewport_set_size(rid, p_width, p_height);
		owned_viewports.push_back(rid);
		return rid;
	}
	RID make_scenario() {
		RID rid = scene_cull->scenario_allocate();
		scene_cull->scenario_initialize(rid);
		owned_scene.push_back(rid);
		return rid;
	}
	RID make_camera() {
		RID rid = scene_cull->camera_allocate();
		scene_cull->camera_initialize(rid);
		scene_cull->camera_set_perspective(rid, 70.0f, 0.05f, 100.0f);
		owned_scene.push_back(rid);
		return rid;
	}
	RID make_environment(RenderingServer::EnvironmentBG p_background, int p_max_layer) {
		RID rid = scene_cull->environment_allocate();
		scene_cull->environment_initialize(rid);
		scene_cull->environment_set_background(rid, p_background);
		scene_cull->environment_set_canvas_max_layer(rid, p_max_layer);
		owned_scene.push_back(rid);
		return rid;
	}
	// A canvas holding one visible rectangle, so drawing it reaches the
	// canvas renderer; its transform's x origin names it in the log.
	RID make_canvas(RID p_viewport, int p_name, int p_layer, int p_sublayer = 0) {
		RID canvas = RSG::canvas->canvas_allocate();
		RSG::canvas->canvas_initialize(canvas);
		RID item = RSG::canvas->canvas_item_allocate();
		RSG::canvas->canvas_item_initialize(item);
		RSG::canvas->canvas_item_set_parent(item, canvas);
		RSG::canvas->canvas_item_add_rect(item, Rect2(-1000, 0, 4000, 10), Color(1, 1, 1));
		owned_canvas.insert(owned_canvas.begin(), item);
		owned_canvas.push_back(canvas);
		viewports->viewport_attach_canvas(p_viewport, canvas);
		Transform2D xform;
		xform.set_origin(Vector2((real_t)p_name, 0));
		viewports->viewport_set_canvas_transform(p_viewport, canvas, xform);
		viewports->viewport_set_canvas_stacking(p_viewport, canvas, p_layer, p_sublayer);
		return canvas;
	}

	void draw(bool p_swap_buffers = true) {
		rasterizer->next_frame();
		viewports->draw_viewports(p_swap_buffers);
	}
	std::vector<std::string> drawn_viewports() const {
		std::vector<std::string> out;
		for (const std::string &e : events) {
			if (e.rfind("timestamp vp_begin_", 0) == 0) {
				out.push_back(e.substr(19));
			}
		}
		return out;
	}
	static std::string name(RID p_rid) { return std::to_string(p_rid.get_id()); }
};

} // namespace viewport_frame_tests

using namespace viewport_frame_tests;

TEST_F(ViewportFrameTest, RecordsOwnTheirTargetAndAtlasAndInvalidHandlesAnswerNeutrally) {
	const RID vp = viewports->viewport_allocate();
	viewports->viewport_initialize(vp);
	const RID target = viewports->viewport_get_render_target(vp);
	EXPECT_TRUE(rasterizer->recording_textures.owns_render_target(target));
	EXPECT_TRUE(viewports->viewport_get_texture(vp).is_valid());
	EXPECT_EQ(viewports->viewport_get_update_mode(vp), RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);

	ErrorCapture capture;
	// A canvas is not a viewport: no report, nothing freed.
	const RID canvas = RSG::canvas->canvas_allocate();
	RSG::canvas->canvas_initialize(canvas);
	EXPECT_FALSE(viewports->free(canvas));
	EXPECT_TRUE(capture.errors.empty());
	RSG::canvas->free(canvas);

	EXPECT_TRUE(viewports->free(vp));
	EXPECT_FALSE(rasterizer->recording_textures.owns_render_target(target));
	EXPECT_FALSE(viewports->free(vp));
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(viewports->viewport_get_update_mode(vp), RenderingServer::VIEWPORT_UPDATE_DISABLED);
	EXPECT_EQ(viewports->viewport_get_render_target(vp), RID());
	EXPECT_FALSE(viewports->viewport_is_using_hdr_2d(vp));
	EXPECT_EQ(viewports->viewport_get_measured_render_time_cpu(vp), 0.0);
	EXPECT_EQ(viewports->viewport_get_prev_camera_data(vp), nullptr);
	viewports->viewport_set_active(vp, true);
	EXPECT_EQ(count_text(capture, "Parameter \"viewport\" is null."), 6);

	// Render info: the indices are checked first, an unknown viewport answers 0 silently.
	capture.clear();
	EXPECT_EQ(viewports->viewport_get_render_info(vp, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(viewports->viewport_get_render_info(vp, (RenderingServer::ViewportRenderInfoType)3, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), -1);
	EXPECT_EQ(viewports->viewport_get_render_info(vp, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, (RenderingServer::ViewportRenderInfo)3), -1);
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(ViewportFrameTest, SettersCheckTheirArgumentsAndSkipUnchangedValues) {
	const RID vp = make_viewport(32, 16);
	ErrorCapture capture;

	// The size check comes before the lookup.
	viewports->viewport_set_size(RID(), -1, 10);
	EXPECT_EQ(count_text(capture, "Condition \"p_width < 0 || p_height < 0\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Parameter \"viewport\" is null."), 0);

	events.clear();
	viewports->viewport_set_size(vp, 32, 16);
	viewports->viewport_set_size(vp, 40, 16);
	EXPECT_EQ(events, std::vector<std::string>{ "target size 40x16" });

	viewports->viewport_set_active(vp, true);
	capture.clear();
	viewports->viewport_set_active(vp, true);
	EXPECT_EQ(count_text(capture, "Can't make active a Viewport that is already active."), 1);

	capture.clear();
	viewports->viewport_set_default_canvas_item_texture_filter(RID(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);
	viewports->viewport_set_default_canvas_item_texture_repeat(RID(), RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT);
	EXPECT_EQ(count_text(capture, "Viewport does not accept DEFAULT as texture filter (it's the topmost choice already).)"), 1);
	EXPECT_EQ(count_text(capture, "Viewport does not accept DEFAULT as texture repeat (it's the topmost choice already).)"), 1);
	EXPECT_EQ(count_text(capture, "Parameter \"viewport\" is null."), 0);

	// Canvas attachment.
	const RID canvas = RSG::canvas->canvas_allocate();
	RSG::canvas->canvas_initialize(canvas);
	capture.clear();
	viewports->viewport_set_canvas_stacking(vp, canvas, 1, 0);
	EXPECT_EQ(count_text(capture, "Condition \"!viewport->canvas_map.has(p_canvas)\" is true."), 1);
	viewports->viewport_attach_canvas(vp, canvas);
	viewports->viewport_attach_canvas(vp, canvas);
	EXPECT_EQ(count_text(capture, "Condition \"viewport->canvas_map.has(p_canvas)\" is true."), 1);
	EXPECT_TRUE(RSG::canvas->canvas_owner.get_or_null(canvas)->viewports.has(vp));
	viewports->viewport_attach_canvas(vp, RID::from_uint64(12345));
	EXPECT_EQ(count_text(capture, "Parameter \"canvas\" is null."), 1);
	viewports->viewport_remove_canvas(vp, canvas);
	EXPECT_FALSE(RSG::canvas->canvas_owner.get_or_null(canvas)->viewports.has(vp));
	RSG::canvas->free(canvas);
}

TEST_F(ViewportFrameTest, MotionVectorCountFollowsEveryInput) {
	const RID vp = make_viewport();
	struct Step {
		std::function<void()> change;
		int count;
	};
	const Step steps[] = {
		{ [&] { viewports->viewport_set_scaling_3d_mode(vp, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2); }, 1 },
		{ [&] { viewports->viewport_set_use_taa(vp, true); }, 1 },
		{ [&] { viewports->viewport_set_use_taa(vp, false); }, 1 },
		{ [&] { viewports->viewport_set_scaling_3d_mode(vp, RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR); }, 0 },
		{ [&] { viewports->viewport_set_debug_draw(vp, RenderingServer::VIEWPORT_DEBUG_DRAW_MOTION_VECTORS); }, 1 },
		{ [&] { viewports->viewport_set_force_motion_vectors(vp, true); }, 1 },
		{ [&] { viewports->viewport_set_debug_draw(vp, RenderingServer::VIEWPORT_DEBUG_DRAW_DISABLED); }, 1 },
		{ [&] { viewports->viewport_set_scaling_3d_mode(vp, RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL); }, 1 },
		{ [&] { viewports->viewport_set_force_motion_vectors(vp, false); }, 1 },
	};
	int i = 0;
	for (const Step &step : steps) {
		step.change();
		EXPECT_EQ(viewports->get_num_viewports_with_motion_vectors(), step.count) << "step " << i++;
	}
	const RID other = make_viewport();
	viewports->viewport_set_use_taa(other, true);
	EXPECT_EQ(viewports->get_num_viewports_with_motion_vectors(), 2);
	release_viewport(vp);
	EXPECT_EQ(viewports->get_num_viewports_with_motion_vectors(), 1);
}

namespace viewport_frame_tests {

// A viewport showing a camera of a scenario, drawn once so that its 3D
// buffers exist.
struct ViewportScalingTest : ViewportFrameTest {
	RID vp;
	Ref<RasterizerSceneDummy::RenderSceneBuffersDummy> buffers;

	void SetUp() override {
		ViewportFrameTest::SetUp();
		vp = make_viewport(64, 64);
		viewports->viewport_attach_camera(vp, make_camera());
		viewports->viewport_set_scenario(vp, make_scenario());
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		viewports->viewport_set_active(vp, true);
		draw();
		buffers = rasterizer->recording_scene.last_buffers;
		rasterizer->recording_scene.last_buffers.unref();
	}
	void TearDown() override {
		buffers.unref();
		ViewportFrameTest::TearDown();
	}
};

} // namespace viewport_frame_tests

TEST_F(ViewportScalingTest, ScalingModesResolveToWhatTheRendererSupports) {
	ASSERT_TRUE(buffers.is_valid());
	const RenderingServer::ViewportScaling3DMode OFF = (RenderingServer::ViewportScaling3DMode)255;
	struct Case {
		Vector2i size;
		RenderingServer::ViewportScaling3DMode mode;
		float scale;
		bool taa;
		float user_bias;
		RenderingServer::ViewportScaling3DMode expected_mode;
		Vector2i internal;
		uint32_t jitter;
		bool expected_taa;
		float bias;
	};
	const Case cases[] = {
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR, 1.0f, false, 0.0f, OFF, Vector2i(1920, 1080), 0, false, 0.0f },
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, 1.0f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, Vector2i(1920, 1080), 8, false, 0.0f },
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, 1.0f, true, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, Vector2i(1920, 1080), 8, false, 0.0f },
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, 0.5f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, Vector2i(960, 540), 32, false, -1.0f },
		{ Vector2i(10000, 100), RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR, 2.0f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR, Vector2i(16384, 200), 0, false, 0.0f },
		{ Vector2i(1000, 500), RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR, 1.5f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR, Vector2i(1500, 750), 0, false, 0.0f },
		{ Vector2i(800, 600), (RenderingServer::ViewportScaling3DMode)5, 0.5f, false, 0.25f, OFF, Vector2i(800, 600), 0, false, 0.25f },
		// Without a device neither MetalFX mode is available.
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL, 0.5f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2, Vector2i(960, 540), 32, false, -1.0f },
		{ Vector2i(1920, 1080), RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL, 0.5f, false, 0.0f, RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR, Vector2i(960, 540), 0, false, -1.0f },
		{ Vector2i(640, 480), RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR, 1.0f, true, 0.0f, OFF, Vector2i(640, 480), 16, true, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode << " scale " << c.scale << " taa " << c.taa << " size " << c.size.x << "x" << c.size.y);
		ErrorCapture capture;
		viewports->viewport_set_size(vp, c.size.x, c.size.y);
		viewports->viewport_set_scaling_3d_mode(vp, c.mode);
		viewports->viewport_set_scaling_3d_scale(vp, c.scale);
		viewports->viewport_set_use_taa(vp, c.taa);
		viewports->viewport_set_texture_mipmap_bias(vp, c.user_bias);
		EXPECT_EQ((int)buffers->scaling_3d_mode, (int)c.expected_mode);
		EXPECT_EQ(buffers->internal_size, c.internal);
		EXPECT_EQ(buffers->target_size, c.size);
		EXPECT_EQ(buffers->use_taa, c.expected_taa);
		EXPECT_FLOAT_EQ(buffers->texture_mipmap_bias, c.bias);
		EXPECT_EQ(buffers->render_target, viewports->viewport_get_render_target(vp));
		EXPECT_EQ(buffers->view_count, 1u);
		EXPECT_EQ(buffers->fsr_sharpness, 0.2f);
		EXPECT_EQ(buffers->anisotropic_filtering_level, RenderingServer::VIEWPORT_ANISOTROPY_4X);
	}
}

TEST_F(ViewportScalingTest, ScaleIsClampedAndAnEmptyViewportDropsItsBuffers) {
	ASSERT_TRUE(buffers.is_valid());
	viewports->viewport_set_size(vp, 100, 50);
	int configured = buffers->configure_count;
	viewports->viewport_set_scaling_3d_scale(vp, 5.0f);
	EXPECT_EQ(buffers->configure_count, configured + 1);
	EXPECT_EQ(buffers->internal_size, Vector2i(200, 100));
	viewports->viewport_set_scaling_3d_scale(vp, 3.0f);
	EXPECT_EQ(buffers->configure_count, configured + 1);
	viewports->viewport_set_scaling_3d_scale(vp, 0.01f);
	EXPECT_EQ(buffers->internal_size, Vector2i(10, 5));

	configured = buffers->configure_count;
	viewports->viewport_set_size(vp, 0, 0);
	EXPECT_EQ(buffers->configure_count, configured);
	// Only this test still holds them.
	EXPECT_EQ(buffers->get_reference_count(), 1);
}

TEST_F(ViewportFrameTest, CanvasLayersAroundTheThreeDimensionalPass) {
	struct Case {
		const char *name;
		std::vector<std::pair<int, int>> canvases; // Layer, sublayer; named by position + 1.
		bool environment_disabled;
		bool camera;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ "under, at and over the limit", { { -1, 0 }, { 0, 0 }, { 1, 0 } }, false, true, { "canvas 1", "canvas 2", "clear", "3d", "canvas 3" } },
		{ "negative sublayer lowers the key layer", { { 1, -1 }, { 1, 0 } }, false, true, { "canvas 1", "clear", "3d", "canvas 2" } },
		{ "every canvas above the limit", { { 2, 0 }, { 3, 0 } }, false, true, { "clear", "3d", "canvas 1", "canvas 2" } },
		{ "no canvas", {}, false, true, { "clear", "3d" } },
		{ "environment disabled clears before 3D", { { 1, 0 }, { -1, 0 } }, true, true, { "clear", "3d", "canvas 2", "canvas 1" } },
		{ "no camera renders the empty scene", { { -1, 0 }, { 1, 0 } }, false, false, { "canvas 1", "canvas 2", "clear", "3d" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const RID scenario = make_scenario();
		scene_cull->scenario_set_environment(scenario, make_environment(RenderingServer::ENV_BG_CANVAS, 0));
		const RID vp = make_viewport(64, 64);
		viewports->viewport_set_scenario(vp, scenario);
		if (c.camera) {
			viewports->viewport_attach_camera(vp, make_camera());
		}
		if (c.environment_disabled) {
			viewports->viewport_set_environment_mode(vp, RenderingServer::VIEWPORT_ENVIRONMENT_DISABLED);
		}
		int name = 1;
		for (const std::pair<int, int> &layer : c.canvases) {
			make_canvas(vp, name++, layer.first, layer.second);
		}
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		viewports->viewport_set_active(vp, true);
		events.clear();
		draw();
		std::vector<std::string> seen;
		for (const std::string &e : events) {
			if (e == "clear" || e == "3d") {
				seen.push_back(e);
			} else if (e.rfind("canvas ", 0) == 0) {
				seen.push_back(e.substr(0, e.find(" lights")));
			}
		}
		EXPECT_EQ(seen, c.expected);
		EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error + capture.errors[0].message);
		viewports->viewport_set_active(vp, false);
	}
}

TEST_F(ViewportFrameTest, TwoDimensionalOffDrawsOnlyThreeDimensions) {
	const RID vp = make_viewport(64, 64);
	viewports->viewport_set_scenario(vp, make_scenario());
	viewports->viewport_attach_camera(vp, make_camera());
	make_canvas(vp, 1, 0);
	viewports->viewport_set_disable_2d(vp, true);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);
	draw();
	EXPECT_EQ(events_with_prefix("canvas").size(), 0u);
	EXPECT_EQ(events_with_prefix("3d").size(), 1u);
}

TEST_F(ViewportFrameTest, UpdateModesAndParentsDecideWhatIsDrawnAndInWhichOrder) {
	const RID parent = make_viewport();
	const RID child = make_viewport();
	const RID once = make_viewport();
	const RID thin = make_viewport(1, 100);
	const RID orphan = make_viewport();
	const RID inactive_parent = make_viewport();
	for (const RID &vp : { parent, child, once, thin, orphan, inactive_parent }) {
		viewports->viewport_set_measure_render_time(vp, true);
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	}
	viewports->viewport_set_update_mode(child, RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
	viewports->viewport_set_update_mode(once, RenderingServer::VIEWPORT_UPDATE_ONCE);
	viewports->viewport_set_parent_viewport(child, parent);
	viewports->viewport_set_parent_viewport(orphan, inactive_parent);
	for (const RID &vp : { parent, child, once, thin, orphan }) {
		viewports->viewport_set_active(vp, true);
	}

	draw();
	EXPECT_EQ(drawn_viewports(), (std::vector<std::string>{ name(child), name(parent), name(once) }));
	EXPECT_EQ(viewports->viewport_get_update_mode(once), RenderingServer::VIEWPORT_UPDATE_DISABLED);

	events.clear();
	draw();
	EXPECT_EQ(drawn_viewports(), (std::vector<std::string>{ name(child), name(parent) }));

	// Turn the pair round: the new parents take effect at the next
	// activation change only.
	viewports->viewport_set_update_mode(child, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_parent_viewport(child, RID());
	viewports->viewport_set_parent_viewport(parent, child);
	events.clear();
	draw();
	EXPECT_EQ(drawn_viewports(), (std::vector<std::string>{ name(child), name(parent) }));
	viewports->viewport_set_active(inactive_parent, true);
	events.clear();
	draw();
	EXPECT_EQ(drawn_viewports(), (std::vector<std::string>{ name(parent), name(orphan), name(child), name(inactive_parent) }));
}

TEST_F(ViewportFrameTest, BlitsGoToTheirWindowsOnlyWhenBuffersAreSwapped) {
	const RID a = make_viewport(32, 32);
	const RID b = make_viewport(32, 32);
	for (const RID &vp : { a, b }) {
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		viewports->viewport_attach_to_screen(vp, Rect2(), 0);
		viewports->viewport_set_active(vp, true);
	}
	draw(false);
	EXPECT_TRUE(rasterizer->blits.empty());
	draw(true);
	EXPECT_EQ(rasterizer->blits, (std::vector<std::pair<int, int>>{ { 0, 2 } }));
	EXPECT_EQ(viewports->viewport_find_for_screen(0), a);
	EXPECT_EQ(viewports->viewport_find_for_screen(3), RID());
	viewports->viewport_attach_to_screen(a, Rect2(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(viewports->viewport_find_for_screen(0), b);
}

TEST_F(ViewportFrameTest, ClearOnceThenNever) {
	const RID vp = make_viewport();
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_clear_mode(vp, RenderingServer::VIEWPORT_CLEAR_ONLY_NEXT_FRAME);
	viewports->viewport_set_active(vp, true);
	draw();
	EXPECT_EQ(events_with_prefix("clear").size(), 1u);
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("clear").size(), 0u);
}

TEST_F(ViewportFrameTest, PreviousCameraDataKeepsTheFirstOfAFrameAndTimesAreMeasured) {
	const RID vp = make_viewport();
	RendererSceneRender::CameraData first;
	first.set_camera(Transform3D(Basis(), Vector3(1, 0, 0)), Projection(), false, false, false);
	RendererSceneRender::CameraData second;
	second.set_camera(Transform3D(Basis(), Vector3(2, 0, 0)), Projection(), false, false, false);

	rasterizer->next_frame();
	viewports->viewport_set_prev_camera_data(vp, &first);
	viewports->viewport_set_prev_camera_data(vp, &second);
	EXPECT_EQ(viewports->viewport_get_prev_camera_data(vp)->main_transform.origin, Vector3(1, 0, 0));
	rasterizer->next_frame();
	viewports->viewport_set_prev_camera_data(vp, &second);
	EXPECT_EQ(viewports->viewport_get_prev_camera_data(vp)->main_transform.origin, Vector3(2, 0, 0));

	viewports->viewport_set_measure_render_time(vp, true);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);
	draw();
	const String begin = "vp_begin_" + String::num_uint64(vp.get_id());
	const String end = "vp_end_" + String::num_uint64(vp.get_id());
	viewports->handle_timestamp(begin, 1000, 5000);
	viewports->handle_timestamp(end, 3500, 2006999);
	viewports->handle_timestamp("vp_end_unknown", 99999, 99999);
	EXPECT_DOUBLE_EQ(viewports->viewport_get_measured_render_time_cpu(vp), 2.5);
	EXPECT_DOUBLE_EQ(viewports->viewport_get_measured_render_time_gpu(vp), 2.001);
}

TEST_F(ViewportFrameTest, CanvasLightsAreGatheredByOverlapAndDirectionalLimit) {
	const RID vp = make_viewport(64, 64);
	const RID canvas = make_canvas(vp, 1, 0);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);

	const RID texture = RSG::texture_storage->texture_allocate();
	RSG::texture_storage->texture_2d_initialize(texture, Image::create_empty(10, 10, false, Image::FORMAT_RGBA8));
	owned_textures.push_back(texture);

	// A point light whose box only touches the left edge is not gathered;
	// one pixel further in, it is. The canvas is shifted by its name (1).
	const RID point = RSG::canvas->canvas_light_allocate();
	RSG::canvas->canvas_light_initialize(point);
	owned_canvas.insert(owned_canvas.begin(), point);
	RSG::canvas->canvas_light_attach_to_canvas(point, canvas);
	RSG::canvas->canvas_light_set_texture(point, texture);
	Transform2D xform;
	xform.set_origin(Vector2(-6, 32));
	RSG::canvas->canvas_light_set_transform(point, xform);
	draw();
	EXPECT_EQ(events_with_prefix("canvas"), std::vector<std::string>{ "canvas 1 lights 0 directional 0" });

	xform.set_origin(Vector2(-5.5f, 32));
	RSG::canvas->canvas_light_set_transform(point, xform);
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("canvas"), std::vector<std::string>{ "canvas 1 lights 1 directional 0" });

	for (int i = 0; i < 9; i++) {
		const RID light = RSG::canvas->canvas_light_allocate();
		RSG::canvas->canvas_light_initialize(light);
		owned_canvas.insert(owned_canvas.begin(), light);
		RSG::canvas->canvas_light_set_mode(light, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
		RSG::canvas->canvas_light_attach_to_canvas(light, canvas);
	}
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("canvas"), std::vector<std::string>{ "canvas 1 lights 1 directional 8" });
}

namespace viewport_frame_tests {

// An occlusion culler that only records what the viewports ask of it; it
// takes over the culler's place while it lives.
class RecordingOcclusionCull : public RendererSceneOcclusionCull {
public:
	void add_buffer(RID p_buffer) override { log_event("occlusion add"); }
	void remove_buffer(RID p_buffer) override { log_event("occlusion remove"); }
	HZBuffer *buffer_get_hz_buffer(RID p_buffer) override { return nullptr; }
	void buffer_set_scenario(RID p_buffer, RID p_scenario) override { log_event(p_scenario.is_valid() ? "occlusion scenario" : "occlusion no scenario"); }
	void buffer_set_size(RID p_buffer, const Vector2i &p_size) override { log_event("occlusion size " + std::to_string(p_size.x) + "x" + std::to_string(p_size.y)); }
	void buffer_refresh(RID p_buffer, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal) override {}
	RID buffer_get_debug_texture(RID p_buffer) override { return RID(); }
};

} // namespace viewport_frame_tests

TEST_F(ViewportFrameTest, OcclusionBufferFollowsTheViewportAndTheRayBudget) {
	// Kept past the teardown, which still reaches the culler when it frees the scenario.
	occlusion_override = memnew(RecordingOcclusionCull);
	const RID vp = make_viewport(1920, 1080);
	const RID scenario = make_scenario();
	viewports->viewport_attach_camera(vp, make_camera());
	viewports->viewport_set_scenario(vp, scenario);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);

	events.clear();
	viewports->viewport_set_use_occlusion_culling(vp, true);
	viewports->viewport_set_use_occlusion_culling(vp, true);
	EXPECT_EQ(events, (std::vector<std::string>{ "occlusion add", "occlusion scenario" }));

	// Enough rays per thread that the budget is held to a quarter of the pixels.
	viewports->viewport_set_occlusion_rays_per_thread(1 << 20);
	events.clear();
	draw();
	draw();
	EXPECT_EQ(events_with_prefix("occlusion size"), std::vector<std::string>{ "occlusion size 960x540" });

	// A new budget resizes the buffers of the active viewports.
	viewports->viewport_set_occlusion_rays_per_thread(1 << 21);
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("occlusion size"), std::vector<std::string>{ "occlusion size 960x540" });

	events.clear();
	release_viewport(vp);
	EXPECT_EQ(events, (std::vector<std::string>{ "occlusion no scenario", "occlusion remove" }));

	// A negative ray count asks for an empty buffer, not for the root of a
	// negative number.
	const RID small = make_viewport(16, 16);
	viewports->viewport_attach_camera(small, make_camera());
	viewports->viewport_set_scenario(small, scenario);
	viewports->viewport_set_update_mode(small, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_use_occlusion_culling(small, true);
	viewports->viewport_set_active(small, true);
	viewports->viewport_set_occlusion_rays_per_thread(-5);
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("occlusion size"), std::vector<std::string>{ "occlusion size 0x0" });
}

TEST_F(ViewportFrameTest, ShadowsAndTheDistanceFieldTakeTheOccludersInTheirReach) {
	const RID vp = make_viewport(64, 64);
	const RID canvas = make_canvas(vp, 0, 0);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);

	const RID polygon = RSG::canvas->canvas_occluder_polygon_allocate();
	RSG::canvas->canvas_occluder_polygon_initialize(polygon);
	RSG::canvas->canvas_occluder_polygon_set_shape(polygon, { Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) }, true);
	owned_canvas.push_back(polygon);
	// Beside the point light, inside the viewport, far above it, far below it.
	for (const Vector2 &position : { Vector2(30, 30), Vector2(50, 50), Vector2(50, -500), Vector2(50, 500) }) {
		const RID occluder = RSG::canvas->canvas_light_occluder_allocate();
		RSG::canvas->canvas_light_occluder_initialize(occluder);
		owned_canvas.insert(owned_canvas.begin(), occluder);
		RSG::canvas->canvas_light_occluder_attach_to_canvas(occluder, canvas);
		RSG::canvas->canvas_light_occluder_set_polygon(occluder, polygon);
		Transform2D xform;
		xform.set_origin(position);
		RSG::canvas->canvas_light_occluder_set_transform(occluder, xform);
	}

	const RID texture = RSG::texture_storage->texture_allocate();
	RSG::texture_storage->texture_2d_initialize(texture, Image::create_empty(10, 10, false, Image::FORMAT_RGBA8));
	owned_textures.push_back(texture);

	const RID point = RSG::canvas->canvas_light_allocate();
	RSG::canvas->canvas_light_initialize(point);
	owned_canvas.insert(owned_canvas.begin(), point);
	RSG::canvas->canvas_light_attach_to_canvas(point, canvas);
	RSG::canvas->canvas_light_set_texture(point, texture);
	RSG::canvas->canvas_light_set_shadow_enabled(point, true);
	Transform2D xform;
	xform.set_origin(Vector2(32, 32));
	RSG::canvas->canvas_light_set_transform(point, xform);

	// Shining down the canvas (its y axis): the viewport swept back up.
	const RID sun = RSG::canvas->canvas_light_allocate();
	RSG::canvas->canvas_light_initialize(sun);
	owned_canvas.insert(owned_canvas.begin(), sun);
	RSG::canvas->canvas_light_set_mode(sun, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	RSG::canvas->canvas_light_attach_to_canvas(sun, canvas);
	RSG::canvas->canvas_light_set_shadow_enabled(sun, true);

	rasterizer->recording_canvas->report_sdf_used = true;
	draw();
	const float radius = Vector2(10, 10).length();
	EXPECT_EQ(events_with_prefix("shadow"), std::vector<std::string>{ "shadow 0 near " + std::to_string(radius / 1000.0f) + " far " + std::to_string((float)(radius * 1.1)) + " occluders 1" });
	EXPECT_EQ(events_with_prefix("directional shadow"), std::vector<std::string>{ "directional shadow 1 occluders 3" });
	EXPECT_TRUE(events_with_prefix("sdf").empty());

	// The canvas used the distance field last frame: it is drawn from the
	// occluders inside the target's distance-field area first.
	events.clear();
	draw();
	ASSERT_EQ(events_with_prefix("sdf"), std::vector<std::string>{ "sdf occluders 2" });
	EXPECT_LT(std::find(events.begin(), events.end(), events_with_prefix("sdf")[0]) - events.begin(), std::find(events.begin(), events.end(), events_with_prefix("canvas")[0]) - events.begin());
}

// Parents changed after the drawing order was built can form a loop; the
// environment's inherited mode must still be decided, with a report.
TEST_F(ViewportFrameTest, ParentLoopInTheEnvironmentModeIsReportedNotFollowedForever) {
	const RID scenario = make_scenario();
	scene_cull->scenario_set_environment(scenario, make_environment(RenderingServer::ENV_BG_CANVAS, 0));
	const RID a = make_viewport();
	const RID b = make_viewport();
	for (const RID &vp : { a, b }) {
		viewports->viewport_set_scenario(vp, scenario);
		viewports->viewport_attach_camera(vp, make_camera());
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	}
	viewports->viewport_set_parent_viewport(b, a);
	viewports->viewport_set_active(a, true);
	viewports->viewport_set_active(b, true);
	draw();

	viewports->viewport_set_parent_viewport(a, b);
	ErrorCapture capture;
	events.clear();
	draw();
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(count_text(capture, "Viewport parent chain loops; the environment counts as enabled."), 2);
	// Both still drew their 3D view under the canvas background.
	EXPECT_EQ(events_with_prefix("3d").size(), 2u);
}

TEST_F(ViewportFrameTest, RenderInfoIsCountedPerFrameAndSummedOverViewports) {
	const RID a = make_viewport();
	const RID b = make_viewport();
	make_canvas(a, 1, 0);
	make_canvas(b, 2, 0);
	make_canvas(b, 3, 1);
	for (const RID &vp : { a, b }) {
		viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		viewports->viewport_set_active(vp, true);
	}
	for (int frame = 0; frame < 2; frame++) {
		SCOPED_TRACE(frame);
		draw();
		EXPECT_EQ(viewports->viewport_get_render_info(a, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_CANVAS, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 1);
		EXPECT_EQ(viewports->viewport_get_render_info(b, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_CANVAS, RenderingServer::VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME), 4);
		EXPECT_EQ(viewports->viewport_get_render_info(b, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
		EXPECT_EQ(viewports->get_total_objects_drawn(), 3);
		EXPECT_EQ(viewports->get_total_draw_calls_used(), 6);
		EXPECT_EQ(viewports->get_total_primitives_drawn(), 0);
	}
	viewports->viewport_set_active(a, false);
	viewports->viewport_set_active(b, false);
	draw();
	EXPECT_EQ(viewports->get_total_objects_drawn(), 0);
}

TEST_F(ViewportFrameTest, AnXrViewportWithoutAnInterfaceIsNotDrawnAndLosesItsSize) {
	const RID vp = make_viewport(64, 64);
	viewports->viewport_set_measure_render_time(vp, true);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	viewports->viewport_set_active(vp, true);
	viewports->viewport_set_use_xr(vp, true);

	ErrorCapture capture;
	viewports->viewport_set_size(vp, 32, 32);
	EXPECT_EQ(count_text(capture, "Cannot set viewport size when using XR"), 1);

	events.clear();
	draw();
	EXPECT_TRUE(drawn_viewports().empty());

	// Back to a plain viewport: its size was cleared, so the old size is new again.
	viewports->viewport_set_use_xr(vp, false);
	events.clear();
	viewports->viewport_set_size(vp, 64, 64);
	EXPECT_EQ(events, std::vector<std::string>{ "target size 64x64" });
	draw();
	EXPECT_EQ(drawn_viewports(), std::vector<std::string>{ name(vp) });
}

namespace viewport_frame_tests {

class FakeXRInterface : public XRInterface {
public:
	bool draw = true;
	RID velocity;

	uint32_t get_view_count() override { return 2; }
	Transform3D get_camera_transform() override { return Transform3D(); }
	// Eyes 6 cm apart.
	Transform3D get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) override {
		return p_cam_transform * Transform3D(Basis(), Vector3(p_view == 0 ? -0.03f : 0.03f, 0, 0));
	}
	Projection get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) override {
		Projection projection;
		projection.set_perspective(90.0f, (real_t)p_aspect, (real_t)p_z_near, (real_t)p_z_far);
		return projection;
	}
	Vector2 get_render_target_size() override { return Vector2(100.7f, 50.2f); }
	bool pre_draw_viewport(RID p_render_target) override {
		log_event("xr pre draw");
		return draw;
	}
	RID get_color_texture() override { return RID(); }
	RID get_depth_texture() override { return RID(); }
	RID get_velocity_texture() override { return velocity; }
	RID get_velocity_depth_texture() override { return RID(); }
	Vector2i get_velocity_target_size() override { return Vector2i(); }
	Rect2i get_render_region() override { return Rect2i(); }
	Vector<ScreenBlit> post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) override {
		log_event("xr post draw");
		Vector<ScreenBlit> blits;
		blits.resize(2);
		return blits;
	}
};

} // namespace viewport_frame_tests

TEST_F(ViewportFrameTest, XrViewportsAreSizedAndShownByThePrimaryInterface) {
	XRServer xr_server;
	Ref<FakeXRInterface> xr;
	xr.instantiate();
	xr->velocity = RID::from_uint64(99);
	xr_server.set_primary_interface(xr);

	const RID vp = make_viewport(64, 64);
	make_canvas(vp, 1, 0);
	viewports->viewport_attach_camera(vp, make_camera());
	viewports->viewport_set_scenario(vp, make_scenario());
	viewports->viewport_set_measure_render_time(vp, true);
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ONCE);
	viewports->viewport_attach_to_screen(vp, Rect2(), 0);
	viewports->viewport_set_use_xr(vp, true);
	viewports->viewport_set_active(vp, true);

	ErrorCapture capture;
	events.clear();
	draw();
	EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error + capture.errors[0].message);
	// The stereo view of the camera is rendered once.
	EXPECT_EQ(events_with_prefix("3d").size(), 1u);
	EXPECT_EQ(events_with_prefix("target size"), std::vector<std::string>{ "target size 100x50" });
	EXPECT_EQ(drawn_viewports(), std::vector<std::string>{ name(vp) });
	// Two views draw no 2D.
	EXPECT_TRUE(events_with_prefix("canvas").empty());
	EXPECT_EQ(events_with_prefix("xr").size(), 2u);
	EXPECT_EQ(rasterizer->blits, (std::vector<std::pair<int, int>>{ { 0, 2 } }));
	// The interface's velocity target switches motion vectors on.
	EXPECT_EQ(viewports->get_num_viewports_with_motion_vectors(), 1);
	EXPECT_EQ(viewports->viewport_get_update_mode(vp), RenderingServer::VIEWPORT_UPDATE_DISABLED);

	// An interface that refuses the frame: nothing is drawn, ONCE still ends.
	xr->draw = false;
	viewports->viewport_set_update_mode(vp, RenderingServer::VIEWPORT_UPDATE_ONCE);
	events.clear();
	draw();
	EXPECT_EQ(events_with_prefix("xr"), std::vector<std::string>{ "xr pre draw" });
	EXPECT_TRUE(drawn_viewports().empty());
	EXPECT_EQ(viewports->viewport_get_update_mode(vp), RenderingServer::VIEWPORT_UPDATE_DISABLED);

	xr_server.set_primary_interface(Ref<XRInterface>());
}
