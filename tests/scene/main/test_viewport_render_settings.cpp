// The viewport's rendering settings: what reaches the rendering server, the
// change tests, clamps, range checks and the translated shading modes.

#include "scene/3d/node_3d_test.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "support/recording_display_server.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace viewport_render_settings_test {

class ViewportRenderSettingsTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	Window *w = nullptr;
	const RID vp_rid = RID::from_uint64(31);

	void SetUp() override {
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
		rs->reply("viewport_create", vp_rid);
		w = memnew(Window);
		rs->op_calls.clear();
		capture.clear();
	}
	void TearDown() override {
		memdelete(w);
		memdelete(rs);
	}
	size_t count(const char *p_op) const { return rs->calls_of(p_op).size(); }
};

struct SettingCase {
	const char *name;
	std::function<void(Viewport *)> set;
	const char *op;
	std::vector<Variant> args; // After the viewport RID.
	bool sends_when_unchanged;
};

TEST_F(ViewportRenderSettingsTest, EachSettingReachesTheServerWithItsValue) {
	const std::vector<SettingCase> cases = {
		{ "snap transforms", [](Viewport *v) { v->set_snap_2d_transforms_to_pixel(true); }, "viewport_set_snap_2d_transforms_to_pixel", { true }, true },
		{ "snap vertices", [](Viewport *v) { v->set_snap_2d_vertices_to_pixel(true); }, "viewport_set_snap_2d_vertices_to_pixel", { true }, true },
		{ "disable 3d", [](Viewport *v) { v->set_disable_3d(true); }, "viewport_set_disable_3d", { true }, true },
		{ "debug draw", [](Viewport *v) { v->set_debug_draw(Viewport::DebugDraw(40)); }, "viewport_set_debug_draw", { 40 }, true },
		{ "msaa 2d", [](Viewport *v) { v->set_msaa_2d(Viewport::MSAA_4X); }, "viewport_set_msaa_2d", { 2 }, false },
		{ "msaa 3d", [](Viewport *v) { v->set_msaa_3d(Viewport::MSAA_8X); }, "viewport_set_msaa_3d", { 3 }, false },
		{ "screen space aa", [](Viewport *v) { v->set_screen_space_aa(Viewport::SCREEN_SPACE_AA_SMAA); }, "viewport_set_screen_space_aa", { 2 }, false },
		{ "taa", [](Viewport *v) { v->set_use_taa(true); }, "viewport_set_use_taa", { true }, false },
		{ "scaling mode", [](Viewport *v) { v->set_scaling_3d_mode(Viewport::Scaling3DMode(9)); }, "viewport_set_scaling_3d_mode", { 9 }, false },
		{ "scaling scale", [](Viewport *v) { v->set_scaling_3d_scale(0.5f); }, "viewport_set_scaling_3d_scale", { 0.5f }, true },
		{ "fsr sharpness", [](Viewport *v) { v->set_fsr_sharpness(1.5f); }, "viewport_set_fsr_sharpness", { 1.5f }, false },
		{ "mipmap bias", [](Viewport *v) { v->set_texture_mipmap_bias(-0.5f); }, "viewport_set_texture_mipmap_bias", { -0.5f }, false },
		{ "anisotropy", [](Viewport *v) { v->set_anisotropic_filtering_level(Viewport::ANISOTROPY_16X); }, "viewport_set_anisotropic_filtering_level", { 4 }, false },
		{ "debanding", [](Viewport *v) { v->set_use_debanding(true); }, "viewport_set_use_debanding", { true }, false },
		{ "lod threshold", [](Viewport *v) { v->set_mesh_lod_threshold(4.0f); }, "viewport_set_mesh_lod_threshold", { 4.0f }, true },
		{ "occlusion culling", [](Viewport *v) { v->set_use_occlusion_culling(true); }, "viewport_set_use_occlusion_culling", { true }, false },
		{ "sdf oversize", [](Viewport *v) { v->set_sdf_oversize(Viewport::SDF_OVERSIZE_200_PERCENT); }, "viewport_set_sdf_oversize_and_scale", { 3, 1 }, true },
		{ "sdf scale", [](Viewport *v) { v->set_sdf_scale(Viewport::SDF_SCALE_25_PERCENT); }, "viewport_set_sdf_oversize_and_scale", { 1, 2 }, true },
		{ "canvas cull mask", [](Viewport *v) { v->set_canvas_cull_mask(5); }, "viewport_set_canvas_cull_mask", { 5 }, true },
		{ "vrs mode", [](Viewport *v) { v->set_vrs_mode(Viewport::VRS_XR); }, "viewport_set_vrs_mode", { 2 }, true },
		{ "vrs update mode", [](Viewport *v) { v->set_vrs_update_mode(Viewport::VRS_UPDATE_ALWAYS); }, "viewport_set_vrs_update_mode", { 2 }, true },
		{ "vrs texture none", [](Viewport *v) { v->set_vrs_texture(Ref<Texture2D>()); }, "viewport_set_vrs_texture", { RID() }, true },
		{ "use xr", [](Viewport *v) { v->set_use_xr(true); }, "viewport_set_use_xr", { true }, false },
	};
	for (const SettingCase &c : cases) {
		SCOPED_TRACE(c.name);
		Window *v = memnew(Window);
		rs->op_calls.clear();
		c.set(v);
		std::vector<Array> calls = rs->calls_of(c.op);
		ASSERT_EQ(calls.size(), 1u);
		Array expected;
		expected.push_back(vp_rid);
		for (const Variant &arg : c.args) {
			expected.push_back(arg);
		}
		EXPECT_EQ(calls[0], expected);
		c.set(v);
		EXPECT_EQ(rs->calls_of(c.op).size(), c.sends_when_unchanged ? 2u : 1u);
		memdelete(v);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportRenderSettingsTest, ClampsAndTranslationsFollowTheirRules) {
	// The 3D scale is clamped to 0.1 .. 2.0; 0.1 to 0.25 is accepted.
	const float scales[][2] = { { 5.0f, 2.0f }, { 0.01f, 0.1f }, { 0.2f, 0.2f } };
	for (const auto &s : scales) {
		w->set_scaling_3d_scale(s[0]);
		EXPECT_EQ(w->get_scaling_3d_scale(), s[1]);
		EXPECT_EQ(float(rs->calls_of("viewport_set_scaling_3d_scale").back()[1]), s[1]);
	}

	// Negative sharpness is stored as 0; the change test compares the
	// unclamped value, so a repeated negative value sends again.
	w->set_fsr_sharpness(-1.0f);
	EXPECT_EQ(w->get_fsr_sharpness(), 0.0f);
	w->set_fsr_sharpness(-1.0f);
	EXPECT_EQ(count("viewport_set_fsr_sharpness"), 2u);
	w->set_fsr_sharpness(5.0f);
	EXPECT_EQ(w->get_fsr_sharpness(), 5.0f);

	// Unknown shading modes are stored as given and sent as disabled.
	w->set_vrs_mode(Viewport::VRSMode(7));
	EXPECT_EQ(w->get_vrs_mode(), 7);
	EXPECT_EQ(int(rs->calls_of("viewport_set_vrs_mode").back()[1]), 0);
	w->set_vrs_update_mode(Viewport::VRSUpdateMode(-3));
	EXPECT_EQ(int(rs->calls_of("viewport_set_vrs_update_mode").back()[1]), 0);

	// Cull mask bits.
	w->set_canvas_cull_mask(0xffffffff);
	w->set_canvas_cull_mask_bit(3, false);
	EXPECT_EQ(w->get_canvas_cull_mask(), 4294967287u);
	EXPECT_EQ(int64_t(rs->calls_of("viewport_set_canvas_cull_mask").back()[1]), 4294967287);
	EXPECT_TRUE(w->get_canvas_cull_mask_bit(31));
	EXPECT_FALSE(w->get_canvas_cull_mask_bit(3));
	// The whole mask is sent even when the bit did not change.
	w->set_canvas_cull_mask_bit(3, false);
	EXPECT_EQ(count("viewport_set_canvas_cull_mask"), 3u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportRenderSettingsTest, OutOfRangeValuesReportOneErrorAndSendNothing) {
	const std::vector<std::pair<const char *, std::function<void()>>> cases = {
		{ "p_msaa", [this]() { w->set_msaa_3d(Viewport::MSAA(4)); } },
		{ "p_msaa", [this]() { w->set_msaa_3d(Viewport::MSAA(-1)); } },
		{ "p_msaa", [this]() { w->set_msaa_2d(Viewport::MSAA(4)); } },
		{ "p_screen_space_aa", [this]() { w->set_screen_space_aa(Viewport::ScreenSpaceAA(3)); } },
		{ "p_sdf_oversize", [this]() { w->set_sdf_oversize(Viewport::SDFOversize(4)); } },
		{ "p_sdf_scale", [this]() { w->set_sdf_scale(Viewport::SDFScale(3)); } },
		{ "p_layer", [this]() { w->set_canvas_cull_mask_bit(32, false); } },
		{ "p_layer", [this]() { EXPECT_FALSE(w->get_canvas_cull_mask_bit(32)); } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.first);
		capture.clear();
		rs->op_calls.clear();
		c.second();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_NE(capture.errors[0].error.find(c.first), std::string::npos) << capture.errors[0].error;
		EXPECT_TRUE(rs->op_calls.empty());
	}
	EXPECT_EQ(w->get_msaa_3d(), Viewport::MSAA_DISABLED);
	EXPECT_EQ(w->get_msaa_2d(), Viewport::MSAA_DISABLED);
	EXPECT_EQ(w->get_screen_space_aa(), Viewport::SCREEN_SPACE_AA_DISABLED);
	EXPECT_EQ(w->get_sdf_oversize(), Viewport::SDF_OVERSIZE_120_PERCENT);
	EXPECT_EQ(w->get_sdf_scale(), Viewport::SDF_SCALE_50_PERCENT);
	EXPECT_EQ(w->get_canvas_cull_mask(), 0xffffffffu);
}

TEST_F(ViewportRenderSettingsTest, LeavingXrGivesTheSizeBackAndSwitchingItOnSendsNone) {
	w->set_use_xr(true);
	EXPECT_EQ(count("viewport_set_size"), 0u);
	w->set_use_xr(false);
	// No storage is allocated for a window outside the tree: the size is (0, 0).
	const std::vector<Array> sizes = rs->calls_of("viewport_set_size");
	ASSERT_EQ(sizes.size(), 1u);
	EXPECT_EQ(int(sizes[0][1]), 0);
	EXPECT_EQ(int(sizes[0][2]), 0);
	EXPECT_EQ(count("viewport_get_render_target"), 1u);
	EXPECT_FALSE(w->is_using_xr());
}

class EmbeddingSwitchTest : public Node3DFixture {};

TEST_F(EmbeddingSwitchTest, RefusedWhileAWindowBelowIsShownNatively) {
	SubViewport *vp = memnew(SubViewport);
	// Outside the tree the switch always changes.
	vp->set_embedding_subwindows(true);
	vp->set_embedding_subwindows(false);
	EXPECT_FALSE(vp->is_embedding_subwindows());
	root()->add_child(vp);
	Window *child = memnew(Window);
	vp->add_child(child);

	RecordingDisplayServer *ds = memnew(RecordingDisplayServer);
	PackedInt32Array ids;
	ids.push_back(7);
	ds->reply("get_window_list", ids);
	ds->reply("window_get_attached_instance_id", int64_t(uint64_t(child->get_instance_id())));
	capture.clear();
	vp->set_embedding_subwindows(true);
	EXPECT_FALSE(vp->is_embedding_subwindows());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].error, "Can't change \"gui_embed_subwindows\" while a child window is displayed. Consider hiding all child windows before changing this value.");

	// A native window that is not below this viewport does not block it.
	ds->reply("window_get_attached_instance_id", int64_t(uint64_t(root()->get_instance_id())));
	capture.clear();
	vp->set_embedding_subwindows(true);
	EXPECT_TRUE(vp->is_embedding_subwindows());
	// With no embedded window, stopping is allowed.
	vp->set_embedding_subwindows(false);
	EXPECT_FALSE(vp->is_embedding_subwindows());
	EXPECT_TRUE(capture.errors.empty());
	memdelete(ds);
}

} // namespace viewport_render_settings_test
