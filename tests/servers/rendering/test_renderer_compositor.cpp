// The compositor base (singleton, factory, XR decision) and the geometry
// instance base (what each setter stores and which ones mark it dirty).

#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_geometry_instance.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/display/display_server_headless.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/xr/xr_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A geometry instance that counts how often it was marked dirty.
class CompositorTestGeometry : public RenderGeometryInstanceBase {
public:
	Data data_record;
	int dirty_marks = 0;

	CompositorTestGeometry() { data = &data_record; }

	void _mark_dirty() override { dirty_marks++; }
	void set_use_lightmap(RID p_lightmap_instance, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) override {}
	void set_lightmap_capture(const Color *p_sh9) override {}
	void reset_paired_lights() override {}
	void set_paired_light(RID p_light_instance, uint32_t p_type, uint32_t p_slot) override {}
	void set_paired_reflection_probes(const RID *p_reflection_probe_instances, uint32_t p_count) override {}
	void set_paired_decals(const RID *p_decal_instances, uint32_t p_count) override {}
	void set_paired_voxel_gi(const RID *p_voxel_gi_instances, uint32_t p_count) override {}
	void set_shadow_pairing_flags(bool p_cast_shadows, bool p_receive_shadows) override {}
};

TEST(RenderGeometryInstanceTest, SettersStoreAndMarkDirtyAsTheirCachesNeed) {
	struct Case {
		const char *name;
		std::function<void(CompositorTestGeometry &)> set;
		int dirty_marks;
		bool dirty_dependencies;
		std::function<bool(const CompositorTestGeometry &)> stored;
	};
	const RID rid = RID::from_uint64(5);
	const Case cases[] = {
		{ "skeleton", [&](CompositorTestGeometry &g) { g.set_skeleton(rid); }, 1, true, [&](const CompositorTestGeometry &g) { return g.data->skeleton == rid; } },
		{ "override", [&](CompositorTestGeometry &g) { g.set_material_override(rid); }, 1, true, [&](const CompositorTestGeometry &g) { return g.data->material_override == rid; } },
		{ "overlay", [&](CompositorTestGeometry &g) { g.set_material_overlay(rid); }, 1, true, [&](const CompositorTestGeometry &g) { return g.data->material_overlay == rid; } },
		{ "surfaces", [&](CompositorTestGeometry &g) { g.set_surface_materials(Vector<RID>{ rid, RID() }); }, 1, true, [&](const CompositorTestGeometry &g) { return g.data->surface_materials.size() == 2 && g.data->surface_materials[0] == rid; } },
		{ "mesh instance", [&](CompositorTestGeometry &g) { g.set_mesh_instance(rid); }, 1, false, [&](const CompositorTestGeometry &g) { return g.mesh_instance == rid; } },
		{ "baked light", [&](CompositorTestGeometry &g) { g.set_use_baked_light(true); }, 1, false, [&](const CompositorTestGeometry &g) { return g.data->use_baked_light; } },
		{ "dynamic gi", [&](CompositorTestGeometry &g) { g.set_use_dynamic_gi(true); }, 1, false, [&](const CompositorTestGeometry &g) { return g.data->use_dynamic_gi; } },
		{ "double sided", [&](CompositorTestGeometry &g) { g.set_cast_double_sided_shadows(true); }, 1, false, [&](const CompositorTestGeometry &g) { return g.data->cast_double_sided_shadows; } },
		{ "uniforms", [&](CompositorTestGeometry &g) { g.set_instance_shader_uniforms_offset(12); }, 1, false, [&](const CompositorTestGeometry &g) { return g.shader_uniforms_offset == 12; } },
		{ "pivot", [&](CompositorTestGeometry &g) { g.set_pivot_data(2.5, false); }, 0, false, [&](const CompositorTestGeometry &g) { return g.sorting_offset == 2.5f && !g.use_aabb_center; } },
		{ "lod bias", [&](CompositorTestGeometry &g) { g.set_lod_bias(0.5); }, 0, false, [&](const CompositorTestGeometry &g) { return g.lod_bias == 0.5f; } },
		{ "layers", [&](CompositorTestGeometry &g) { g.set_layer_mask(6); }, 0, false, [&](const CompositorTestGeometry &g) { return g.layer_mask == 6u; } },
		{ "fade", [&](CompositorTestGeometry &g) { g.set_fade_range(true, 1, 2, true, 3, 4); }, 0, false, [&](const CompositorTestGeometry &g) { return g.fade_near && g.fade_near_begin == 1 && g.fade_near_end == 2 && g.fade_far && g.fade_far_begin == 3 && g.fade_far_end == 4; } },
		{ "parent fade", [&](CompositorTestGeometry &g) { g.set_parent_fade_alpha(0.25); }, 0, false, [&](const CompositorTestGeometry &g) { return g.parent_fade_alpha == 0.25f; } },
	};
	for (const Case &c : cases) {
		CompositorTestGeometry g;
		c.set(g);
		EXPECT_EQ(g.dirty_marks, c.dirty_marks) << c.name;
		EXPECT_EQ(g.data->dirty_dependencies, c.dirty_dependencies) << c.name;
		EXPECT_TRUE(c.stored(g)) << c.name;
	}
}

TEST(RenderGeometryInstanceTest, TransparencyIsClampedOpacity) {
	const float cases[][2] = { { 0.0f, 1.0f }, { 1.5f, 0.0f }, { -1.0f, 1.0f }, { 0.25f, 0.75f } };
	for (const auto &c : cases) {
		CompositorTestGeometry g;
		g.set_transparency(c[0]);
		EXPECT_EQ(g.force_alpha, c[1]) << c[0];
	}
}

TEST(RenderGeometryInstanceTest, TransformDerivesMirrorScaleAndBounds) {
	struct Case {
		Basis basis;
		bool mirror;
		bool non_uniform;
		float lod_scale;
	};
	const Case cases[] = {
		{ Basis().scaled(Vector3(1, 1, 0.95)), false, false, 1.0f },
		{ Basis().scaled(Vector3(1, 1, 0.85)), false, true, 1.0f },
		{ Basis(Vector3(), Vector3(), Vector3()), false, false, 0.0f },
		{ Basis().scaled(Vector3(-1, 1, 1)), true, false, 1.0f },
		{ Basis(Vector3(0, 1, 0), 1.0), false, false, 1.0f },
		{ Basis().scaled(Vector3(2, 3, 2)), false, true, 3.0f },
	};
	for (const Case &c : cases) {
		CompositorTestGeometry g;
		const AABB local(Vector3(-1, -1, -1), Vector3(2, 2, 2));
		const AABB world(Vector3(4, 4, 4), Vector3(2, 2, 2));
		g.set_transform(Transform3D(c.basis, Vector3(5, 5, 5)), local, world);
		EXPECT_EQ(g.mirror, c.mirror);
		EXPECT_EQ(g.non_uniform_scale, c.non_uniform);
		EXPECT_FLOAT_EQ(g.lod_model_scale, c.lod_scale);
		EXPECT_EQ(g.get_aabb(), local);
		EXPECT_EQ(g.transformed_aabb, world);
		EXPECT_EQ(g.get_transform().origin, Vector3(5, 5, 5));
		EXPECT_EQ(g.dirty_marks, 0);
	}
}

class RendererCompositorTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;
	bool own_settings = false;
	Variant saved_xr_setting;

	void SetUp() override {
		settings = ProjectSettings::get_singleton();
		if (settings == nullptr) {
			settings = memnew(ProjectSettings);
			own_settings = true;
		} else {
			saved_xr_setting = settings->get_setting_with_override("xr/shaders/enabled");
		}
		errors.clear();
	}

	void TearDown() override {
		XRServer::set_xr_mode(XRServer::XRMODE_DEFAULT);
		if (own_settings) {
			memdelete(settings);
		} else {
			settings->set_setting("xr/shaders/enabled", saved_xr_setting);
		}
	}
};

TEST_F(RendererCompositorTest, TheCommandLineModeWinsOverTheSetting) {
	struct Case {
		XRServer::XRMode mode;
		bool setting;
		bool enabled;
	};
	const Case cases[] = {
		{ XRServer::XRMODE_DEFAULT, false, false },
		{ XRServer::XRMODE_DEFAULT, true, true },
		{ XRServer::XRMODE_ON, false, true },
		{ XRServer::XRMODE_OFF, true, false },
	};
	ASSERT_EQ(RendererCompositor::get_singleton(), nullptr);
	for (const Case &c : cases) {
		settings->set_setting("xr/shaders/enabled", c.setting);
		XRServer::set_xr_mode(c.mode);
		RasterizerDummy *compositor = memnew(RasterizerDummy);
		EXPECT_EQ(compositor->is_xr_enabled(), c.enabled);
		EXPECT_EQ(RendererCompositor::get_singleton(), compositor);
		memdelete(compositor);
		EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
	}
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(RendererCompositorTest, ASecondCompositorIsRefusedAndLeavesTheFirstInPlace) {
	settings->set_setting("xr/shaders/enabled", true);
	RasterizerDummy *first = memnew(RasterizerDummy);
	RasterizerDummy *second = memnew(RasterizerDummy);
	// (Its canvas renderer, a second one too, is refused as well.)
	EXPECT_EQ(count_text(errors, "A RendererCompositor singleton already exists."), 1);
	EXPECT_EQ(count_text(errors, "Condition \"singleton != nullptr\" is true."), 2);
	EXPECT_EQ(RendererCompositor::get_singleton(), first);
	EXPECT_TRUE(first->is_xr_enabled());
	EXPECT_FALSE(second->is_xr_enabled());

	// Destroying the refused one does not clear the singleton.
	memdelete(second);
	EXPECT_EQ(RendererCompositor::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
}

TEST_F(RendererCompositorTest, TheFactoryCreatesTheRegisteredCompositor) {
	settings->set_setting("xr/shaders/enabled", false);
	RendererCompositor::low_end = true;
	RasterizerDummy::make_current();
	EXPECT_FALSE(RendererCompositor::is_low_end());

	RendererCompositor *compositor = RendererCompositor::create();
	ASSERT_NE(compositor, nullptr);
	EXPECT_EQ(RendererCompositor::get_singleton(), compositor);
	EXPECT_FALSE(compositor->can_create_resources_async());
	EXPECT_FALSE(compositor->is_opengl());

	// Frames only advance the counters.
	const uint64_t first_frame = compositor->get_frame_number();
	compositor->begin_frame(0.25);
	compositor->end_frame(true);
	compositor->begin_frame(0.5);
	EXPECT_EQ(compositor->get_frame_number(), first_frame + 2);
	EXPECT_EQ(compositor->get_frame_delta_time(), 0.5);
	EXPECT_EQ(compositor->get_total_time(), 0.75);
	memdelete(compositor);
	EXPECT_TRUE(errors.errors.empty());
}

// Clears the registered factory, as before any display server started.
struct CompositorFactoryReset : public RendererCompositor {
	static void clear() { _create_func = nullptr; }
};

TEST_F(RendererCompositorTest, TheHeadlessDisplayServerRegistersTheDummy) {
	settings->set_setting("xr/shaders/enabled", false);
	CompositorFactoryReset::clear();
	EXPECT_EQ(RendererCompositor::create(), nullptr);
	EXPECT_EQ(errors.errors.size(), 1u);
	errors.clear();

	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_abstract_class<DisplayServerHeadless>();
	Error error = ERR_BUG;
	DisplayServer *display = DisplayServer::create(DisplayServer::get_create_function_count() - 1, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), 0, DisplayServer::CONTEXT_ENGINE, 0, error);
	ASSERT_NE(display, nullptr);
	RendererCompositor *compositor = RendererCompositor::create();
	EXPECT_NE(dynamic_cast<RasterizerDummy *>(compositor), nullptr);
	memdelete(compositor);
	memdelete(display);
	EXPECT_TRUE(errors.errors.empty());
}

} // namespace
