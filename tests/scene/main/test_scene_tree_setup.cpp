// Scene tree construction: the project settings it defines and reads, the
// root window it configures, the singleton, the idle-callback table and
// teardown.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/environment.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering/rendering_server_settings.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace scene_tree_setup_test {

// A settings store and an engine for the test, made only when the process has
// none; settings a test changes are put back.
class SceneTreeSetupTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	ProjectSettings *owned_settings = nullptr;
	Engine *owned_engine = nullptr;
	std::vector<std::pair<String, Variant>> saved;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		if (ProjectSettings::get_singleton() == nullptr) {
			owned_settings = memnew(ProjectSettings);
		}
		// The settings that the rendering setup defines and the tree only reads.
		rendering_server_register_settings();
		if (Engine::get_singleton() == nullptr) {
			owned_engine = memnew(Engine);
		}
	}
	void TearDown() override {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
			settings->set_setting(it->first, it->second);
		}
		if (owned_engine) {
			memdelete(owned_engine);
		}
		if (owned_settings) {
			memdelete(owned_settings);
		}
	}

	void set(const String &p_name, const Variant &p_value) {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		saved.emplace_back(p_name, settings->has_setting(p_name) ? settings->get_setting(p_name) : Variant());
		settings->set_setting(p_name, p_value);
	}
};

TEST_F(SceneTreeSetupTest, TheRootWindowIsConfiguredButOutsideTheTree) {
	set("application/config/name", "Demo Game");
	for (const bool auto_translate : { true, false }) {
		set("internationalization/rendering/root_node_auto_translate", auto_translate);
		SceneTree *tree = memnew(SceneTree);
		Window *root = tree->get_root();
		ASSERT_NE(root, nullptr);
		EXPECT_EQ(to_std(String(root->get_name())), "root");
		EXPECT_EQ(root->get_min_size(), Vector2i(64, 64));
		EXPECT_EQ(root->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
		EXPECT_EQ(root->get_auto_translate_mode(), auto_translate ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
		EXPECT_EQ(to_std(root->get_title()), "Demo Game");
		EXPECT_FALSE(root->is_inside_tree());
		EXPECT_TRUE(root->get_world_3d().is_valid());
		EXPECT_TRUE(root->get_world_2d().is_valid());
		EXPECT_TRUE(root->is_audio_listener_2d());
		EXPECT_TRUE(root->is_audio_listener_3d());
		EXPECT_TRUE(root->get_physics_object_picking());
		EXPECT_EQ(tree->get_current_scene(), nullptr);
		EXPECT_EQ(tree->get_node_count(), 0);
		EXPECT_EQ(tree->get_frame(), 0);
		EXPECT_TRUE(tree->is_auto_accept_quit());
		EXPECT_TRUE(tree->is_quit_on_go_back());
		EXPECT_TRUE(tree->is_multiplayer_poll_enabled());
		EXPECT_TRUE(tree->get_multiplayer().is_valid());
		// The debug hints store nothing in this build.
		tree->set_debug_collisions_hint(true);
		tree->set_debug_paths_hint(true);
		tree->set_debug_navigation_hint(true);
		EXPECT_FALSE(tree->is_debugging_collisions_hint());
		EXPECT_FALSE(tree->is_debugging_paths_hint());
		EXPECT_FALSE(tree->is_debugging_navigation_hint());
		memdelete(tree);
	}
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(SceneTreeSetupTest, SettingsDefineTheirDefaultsAndReachTheRoot) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	SceneTree *tree = memnew(SceneTree);
	Window *root = tree->get_root();
	// An untouched project gets the table's defaults.
	EXPECT_EQ(root->get_positional_shadow_atlas_size(), 4096);
	const int default_subdiv[4] = { 2, 2, 3, 4 };
	for (int q = 0; q < 4; q++) {
		EXPECT_EQ(root->get_positional_shadow_atlas_quadrant_subdiv(q), default_subdiv[q]) << q;
	}
	EXPECT_EQ(root->get_sdf_oversize(), Viewport::SDF_OVERSIZE_120_PERCENT);
	EXPECT_EQ(root->get_sdf_scale(), Viewport::SDF_SCALE_50_PERCENT);
	EXPECT_FLOAT_EQ(root->get_mesh_lod_threshold(), 1.0f);
	EXPECT_EQ(tree->get_debug_shape_color(), Color(0.0, 0.6, 0.7, 0.42));
	EXPECT_FLOAT_EQ(tree->get_debug_paths_width(), 2.0f);
	EXPECT_EQ(tree->get_debug_max_contacts(), 10000);
	EXPECT_TRUE(settings->has_setting("debug/shapes/collision/draw_2d_outlines"));
	EXPECT_TRUE(settings->has_setting("rendering/lights_and_shadows/positional_shadow/atlas_size.mobile"));
	EXPECT_EQ(int(settings->get_setting("rendering/lights_and_shadows/positional_shadow/atlas_size.mobile")), 2048);
	memdelete(tree);

	struct Row {
		const char *key;
		Variant value;
		std::function<bool(Window *)> reached;
	};
	const Row rows[] = {
		{ "rendering/anti_aliasing/quality/msaa_2d", 3, [](Window *w) { return w->get_msaa_2d() == Viewport::MSAA_8X; } },
		{ "rendering/anti_aliasing/quality/msaa_3d", 1, [](Window *w) { return w->get_msaa_3d() == Viewport::MSAA_2X; } },
		{ "rendering/viewport/transparent_background", true, [](Window *w) { return w->has_transparent_background(); } },
		{ "rendering/viewport/hdr_2d", true, [](Window *w) { return w->is_using_hdr_2d(); } },
		{ "rendering/anti_aliasing/quality/screen_space_aa", 2, [](Window *w) { return w->get_screen_space_aa() == Viewport::SCREEN_SPACE_AA_SMAA; } },
		{ "rendering/anti_aliasing/quality/use_taa", true, [](Window *w) { return w->is_using_taa(); } },
		{ "rendering/anti_aliasing/quality/use_debanding", true, [](Window *w) { return w->is_using_debanding(); } },
		{ "rendering/occlusion_culling/use_occlusion_culling", true, [](Window *w) { return w->is_using_occlusion_culling(); } },
		{ "rendering/mesh_lod/lod_change/threshold_pixels", 2.5, [](Window *w) { return w->get_mesh_lod_threshold() == 2.5f; } },
		{ "rendering/2d/snap/snap_2d_transforms_to_pixel", true, [](Window *w) { return w->is_snap_2d_transforms_to_pixel_enabled(); } },
		{ "rendering/2d/snap/snap_2d_vertices_to_pixel", true, [](Window *w) { return w->is_snap_2d_vertices_to_pixel_enabled(); } },
		{ "rendering/vrs/mode", 2, [](Window *w) { return w->get_vrs_mode() == Viewport::VRS_XR; } },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_size", 8192, [](Window *w) { return w->get_positional_shadow_atlas_size() == 8192; } },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_16_bits", false, [](Window *w) { return !w->get_positional_shadow_atlas_16_bits(); } },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_1_subdiv", 5, [](Window *w) { return w->get_positional_shadow_atlas_quadrant_subdiv(1) == Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256; } },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", 0, [](Window *w) { return w->get_positional_shadow_atlas_quadrant_subdiv(3) == Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED; } },
		{ "rendering/2d/sdf/oversize", 3, [](Window *w) { return w->get_sdf_oversize() == Viewport::SDF_OVERSIZE_200_PERCENT; } },
		{ "rendering/2d/sdf/scale", 0, [](Window *w) { return w->get_sdf_scale() == Viewport::SDF_SCALE_100_PERCENT; } },
		{ "physics/common/enable_object_picking", false, [](Window *w) { return !w->get_physics_object_picking(); } },
	};
	for (const Row &row : rows) {
		set(row.key, row.value);
	}
	tree = memnew(SceneTree);
	for (const Row &row : rows) {
		EXPECT_TRUE(row.reached(tree->get_root())) << row.key;
	}
	memdelete(tree);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(SceneTreeSetupTest, TheVrsTextureLoadsOnlyInTextureMode) {
	struct Case {
		int mode;
		const char *path;
		const char *report;
	};
	const Case cases[] = {
		{ 0, "res://missing_vrs.png", nullptr },
		{ 2, "res://missing_vrs.png", nullptr },
		{ 1, "   ", nullptr },
		{ 1, "  res://missing_vrs.png ", "Non-existing or invalid VRS texture at 'res://missing_vrs.png'." },
	};
	for (const Case &c : cases) {
		set("rendering/vrs/mode", c.mode);
		set("rendering/vrs/texture", c.path);
		capture.clear();
		SceneTree *tree = memnew(SceneTree);
		EXPECT_TRUE(tree->get_root()->get_vrs_texture().is_null()) << c.mode << " " << c.path;
		if (c.report) {
			EXPECT_EQ(count_text(capture, c.report), 1) << c.path;
		} else {
			EXPECT_TRUE(capture.errors.empty()) << c.mode << " '" << c.path << "'";
		}
		memdelete(tree);
	}
}

TEST_F(SceneTreeSetupTest, ADefaultEnvironmentThatDoesNotLoadIsReportedAndSkipped) {
	set("rendering/environment/defaults/default_environment", " res://missing_environment.tres ");
	capture.clear();
	SceneTree *tree = memnew(SceneTree);
	EXPECT_EQ(count_text(capture, "Default Environment as specified in the project setting \"rendering/environment/defaults/default_environment\" could not be loaded."), 1);
	EXPECT_TRUE(tree->get_root()->get_world_3d()->get_fallback_environment().is_null());
	memdelete(tree);
}

TEST_F(SceneTreeSetupTest, PhysicsInterpolationFollowsItsSettingAndOutlivesTheTree) {
	Engine *engine = Engine::get_singleton();
	const double jitter = engine->get_physics_jitter_fix();
	engine->set_physics_jitter_fix(0.5);

	set("physics/common/physics_interpolation", true);
	SceneTree *tree = memnew(SceneTree);
	EXPECT_TRUE(SceneTree::is_physics_interpolation_enabled());
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.0);
	memdelete(tree);
	EXPECT_TRUE(SceneTree::is_physics_interpolation_enabled());

	engine->set_physics_jitter_fix(0.5);
	ProjectSettings::get_singleton()->set_setting("physics/common/physics_interpolation", false);
	tree = memnew(SceneTree);
	EXPECT_FALSE(SceneTree::is_physics_interpolation_enabled());
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.5);
	memdelete(tree);
	engine->set_physics_jitter_fix(jitter);
}

TEST_F(SceneTreeSetupTest, OnlyTheFirstTreeIsTheSingleton) {
	SceneTree *before = SceneTree::get_singleton();
	SceneTree *first = memnew(SceneTree);
	SceneTree *expected = before ? before : first;
	SceneTree *second = memnew(SceneTree);
	EXPECT_EQ(SceneTree::get_singleton(), expected);
	memdelete(second);
	EXPECT_EQ(SceneTree::get_singleton(), expected);
	memdelete(first);
	EXPECT_EQ(SceneTree::get_singleton(), before);
}

TEST_F(SceneTreeSetupTest, TeardownIgnoresScenesFreedByOtherMeans) {
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	Node *old_scene = memnew(Node);
	tree->add_current_scene(old_scene);
	ASSERT_EQ(old_scene->get_parent(), tree->get_root()) << ::testing::PrintToString(capture.shown());
	Node *new_scene = memnew(Node);
	ASSERT_EQ(tree->change_scene_to_node(new_scene), OK);
	// Both are freed before the tree: teardown must not touch them again.
	memdelete(old_scene);
	memdelete(new_scene);
	tree->finalize();
	memdelete(tree);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

int idle_calls = 0;
bool refused_called = false;
void count_idle_call() {
	idle_calls++;
}
void refused_idle_call() {
	refused_called = true;
}

// The idle-callback table is process-wide and never emptied, so this runs in
// a child process of its own.
TEST(SceneTreeIdleCallbackDeathTest, The257thCallbackIsRefusedAndTheOthersRunEveryFrame) {
	EXPECT_EXIT(
			{
				ErrorCapture capture;
				for (int i = 0; i < SceneTree::MAX_IDLE_CALLBACKS; i++) {
					SceneTree::add_idle_callback(count_idle_call);
				}
				SceneTree::add_idle_callback(refused_idle_call);
				bool ok = count_text(capture, "Condition \"idle_callback_count >= MAX_IDLE_CALLBACKS\" is true.") == 1;
				SceneTree *tree = memnew(SceneTree);
				tree->initialize();
				tree->process(1.0 / 60.0);
				tree->physics_process(1.0 / 60.0);
				ok = ok && idle_calls == 2 * SceneTree::MAX_IDLE_CALLBACKS && !refused_called;
				tree->finalize();
				memdelete(tree);
				std::exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

} // namespace scene_tree_setup_test
