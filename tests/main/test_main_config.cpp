// The first stage's rendering, display, window and audio configuration: the
// check of the rendering method and driver, the choices taken from the
// settings where the command line left them open, and the settings' defaults.

#include "main/main.h"
#include "main_test_utils.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "servers/audio/audio_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace main_config_test {

// One run of the configuration over fresh start-up state and fresh settings.
// p_prepare writes the options' results and the project's values first.
struct ConfigRun {
	MainTestSingletons singletons;
	ProjectSettings *settings = nullptr;
	Error result = OK;
	std::string printed;

	explicit ConfigRun(const std::function<void(ProjectSettings *)> &p_prepare) {
		main_test_register_display_drivers();
		Main::reset_startup_state();
		settings = memnew(ProjectSettings);
		p_prepare(settings);
		ErrorCapture capture;
		testing::internal::CaptureStdout();
		result = Main::setup_rendering_display_audio();
		printed = testing::internal::GetCapturedStdout();
	}
	~ConfigRun() {
		memdelete(settings);
		Engine::get_singleton()->set_write_movie_path(String());
		Main::reset_startup_state();
	}
};

} // namespace main_config_test

using main_config_test::ConfigRun;

TEST(MainConfig, RenderingMethodAndDriverChecks) {
	struct Case {
		const char *method;
		const char *driver;
		Error result;
		const char *printed;
		const char *method_after;
		const char *driver_after;
	};
	const Case cases[] = {
		// The driver gives the method.
		{ "", "dummy", OK, "", "dummy", "dummy" },
		{ "mobile", "metal", OK, "", "mobile", "metal" },
		{ "forward_plus", "metal", OK, "", "forward_plus", "metal" },
		{ "gl_compatibility", "metal", ERR_INVALID_PARAMETER, "Unknown renderer name 'gl_compatibility', aborting.\n", nullptr, nullptr },
		// No driver: the compatibility driver setting, checked later by the display server.
		{ "gl_compatibility", "", OK, "", "gl_compatibility", "opengl3" },
		{ "vulkan", "", ERR_INVALID_PARAMETER, "Unknown rendering method 'vulkan', aborting.\nValid options are 'forward_plus', 'mobile' and 'dummy'.\n", nullptr, nullptr },
		// Compared before lower-casing.
		{ "", "Metal", ERR_INVALID_PARAMETER, "Unknown rendering driver 'Metal', aborting.\nValid options are 'metal' and 'dummy'.\n", nullptr, nullptr },
		{ "", "vulkan", ERR_INVALID_PARAMETER, "Unknown rendering driver 'vulkan', aborting.\nValid options are 'metal' and 'dummy'.\n", nullptr, nullptr },
		{ "dummy", "metal", ERR_INVALID_PARAMETER, "Invalid renderer/driver combination 'dummy' and 'metal', aborting. dummy only supports the following drivers 'dummy', .\n", nullptr, nullptr },
		{ "forward_plus", "dummy", ERR_INVALID_PARAMETER, "Invalid renderer/driver combination 'forward_plus' and 'dummy', aborting. forward_plus only supports the following drivers 'metal', .\n", nullptr, nullptr },
		{ "dummy", "", OK, "", "dummy", "dummy" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " / " + c.driver);
		ConfigRun run([&](ProjectSettings *) {
			Main::rendering_method_name = c.method;
			Main::rendering_driver_name = c.driver;
		});
		EXPECT_EQ(run.result, c.result);
		EXPECT_EQ(run.printed, c.printed);
		if (c.result == OK) {
			EXPECT_EQ(to_std(Main::rendering_method_name), c.method_after);
			EXPECT_EQ(to_std(Main::rendering_driver_name), c.driver_after);
			EXPECT_EQ(to_std(OS::get_singleton()->get_current_rendering_method()), c.method_after);
			EXPECT_EQ(to_std(OS::get_singleton()->get_current_rendering_driver_name()), c.driver_after);
		}
	}
}

TEST(MainConfig, DriverFromTheSettingsIsLowerCased) {
	ConfigRun run([](ProjectSettings *p_settings) {
		p_settings->set_setting("rendering/renderer/rendering_method", "gl_compatibility");
		p_settings->set_setting("rendering/renderer/rendering_method.macos", "gl_compatibility");
		p_settings->set_setting("rendering/gl_compatibility/driver", "OpenGL3_Angle");
		p_settings->set_setting("rendering/gl_compatibility/driver.macos", "OpenGL3_Angle");
	});
	ASSERT_EQ(run.result, OK);
	EXPECT_EQ(to_std(Main::rendering_method_name), "gl_compatibility");
	EXPECT_EQ(to_std(Main::rendering_driver_name), "opengl3_angle");
}

TEST(MainConfig, WindowChoicesFromSettingsAndOptions) {
	struct Case {
		const char *name;
		std::function<void(ProjectSettings *)> prepare;
		std::function<void()> check;
	};
	const Case cases[] = {
		{ "mouse-focus screen", [](ProjectSettings *p_settings) { p_settings->set_setting("display/window/size/initial_position_type", 4); },
				[] {
					EXPECT_EQ(Main::start_screen, -4);
					EXPECT_TRUE(Main::screen_choice_given);
					EXPECT_FALSE(Main::position_given);
				} },
		{ "keyboard-focus screen", [](ProjectSettings *p_settings) { p_settings->set_setting("display/window/size/initial_position_type", 5); },
				[] { EXPECT_EQ(Main::start_screen, -3); } },
		{ "other screen from the setting", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/initial_position_type", 3);
			 p_settings->set_setting("display/window/size/initial_screen", 2);
		 },
				[] { EXPECT_EQ(Main::start_screen, 2); } },
		{ "--screen wins over the setting", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/initial_position_type", 3);
			 p_settings->set_setting("display/window/size/initial_screen", 2);
			 Main::screen_choice_given = true;
			 Main::start_screen = 1;
		 },
				[] { EXPECT_EQ(Main::start_screen, 1); } },
		{ "absolute position", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/initial_position_type", 0);
			 p_settings->set_setting("display/window/size/initial_position", Vector2i(30, 40));
		 },
				[] {
					EXPECT_TRUE(Main::position_given);
					EXPECT_EQ(Main::start_position, Vector2(30, 40));
					EXPECT_FALSE(Main::screen_choice_given);
					EXPECT_EQ(Main::start_screen, -2);
				} },
		{ "--position wins over the setting", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/initial_position_type", 0);
			 p_settings->set_setting("display/window/size/initial_position", Vector2i(30, 40));
			 Main::position_given = true;
			 Main::start_position = Vector2(5, 6);
		 },
				[] { EXPECT_EQ(Main::start_position, Vector2(5, 6)); } },
		{ "unknown position type changes nothing", [](ProjectSettings *p_settings) { p_settings->set_setting("display/window/size/initial_position_type", 9); },
				[] {
					EXPECT_FALSE(Main::screen_choice_given);
					EXPECT_FALSE(Main::position_given);
				} },
		{ "viewport size with one override", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/viewport_width", 640);
			 p_settings->set_setting("display/window/size/viewport_height", 480);
			 p_settings->set_setting("display/window/size/window_width_override", 1000);
			 p_settings->set_setting("display/window/size/window_height_override", 0);
		 },
				[] { EXPECT_EQ(Main::window_size, Vector2i(1000, 480)); } },
		{ "--resolution keeps its size", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/viewport_width", 640);
			 p_settings->set_setting("display/window/size/window_height_override", 900);
			 Main::window_size_forced = true;
			 Main::window_size = Vector2i(800, 600);
		 },
				[] { EXPECT_EQ(Main::window_size, Vector2i(800, 600)); } },
		{ "flags and mode", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/size/resizable", false);
			 p_settings->set_setting("display/window/size/borderless", true);
			 p_settings->set_setting("display/window/size/sharp_corners", true);
			 p_settings->set_setting("display/window/size/maximize_disabled", true);
			 p_settings->set_setting("display/window/size/mode", 3);
			 Main::window_mode = 2;
		 },
				[] {
					EXPECT_EQ(Main::window_flags, (1u << 0) | (1u << 1) | (1u << 8) | (1u << 12));
					EXPECT_EQ(Main::window_mode, 3);
				} },
		{ "default flags", [](ProjectSettings *) {},
				[] {
					EXPECT_EQ(Main::window_flags, 0u);
					EXPECT_EQ(Main::window_size, Vector2i(1152, 648));
					EXPECT_EQ(Main::start_screen, -2);
					EXPECT_TRUE(Main::screen_choice_given);
				} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ConfigRun run([&](ProjectSettings *p_settings) {
			Main::rendering_driver_name = "dummy";
			c.prepare(p_settings);
		});
		ASSERT_EQ(run.result, OK);
		c.check();
	}
}

TEST(MainConfig, AudioFrameAndThreadChoices) {
	const int last_driver = AudioDriverManager::get_driver_count() - 1;
	ASSERT_GE(last_driver, 0);
	struct Case {
		const char *name;
		std::function<void(ProjectSettings *)> prepare;
		std::function<void()> check;
	};
	const Case cases[] = {
		{ "the requested audio driver", [](ProjectSettings *) { Main::requested_audio_driver = "Dummy"; },
				[&] { EXPECT_EQ(to_std(AudioDriverManager::get_driver(Main::audio_driver_index)->get_name()), "Dummy"); } },
		{ "an unknown audio driver gives the first", [](ProjectSettings *) { Main::requested_audio_driver = "NoSuchDriver"; },
				[] { EXPECT_EQ(Main::audio_driver_index, 0); } },
		{ "a movie takes the last driver", [](ProjectSettings *) {
			 Engine::get_singleton()->set_write_movie_path("/tmp/out.avi");
			 Main::requested_audio_driver = "NoSuchDriver";
		 },
				[&] { EXPECT_EQ(Main::audio_driver_index, last_driver); } },
		{ "the project's frame delay", [](ProjectSettings *p_settings) { p_settings->set_setting("application/run/frame_delay_msec", 7); },
				[] { EXPECT_EQ(Main::frame_delay_msec, 7); } },
		{ "--frame-delay wins", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("application/run/frame_delay_msec", 7);
			 Main::frame_delay_msec = 5;
		 },
				[] { EXPECT_EQ(Main::frame_delay_msec, 5); } },
		{ "the project's output latency", [](ProjectSettings *p_settings) { p_settings->set_setting("audio/driver/output_latency", 40); },
				[] { EXPECT_EQ(Engine::get_singleton()->get_audio_output_latency(), 40); } },
		{ "--audio-output-latency wins", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("audio/driver/output_latency", 40);
			 Main::audio_output_latency_override = 30;
		 },
				[] { EXPECT_EQ(Engine::get_singleton()->get_audio_output_latency(), 30); } },
		{ "the project's V-Sync mode", [](ProjectSettings *p_settings) { p_settings->set_setting("display/window/vsync/vsync_mode", 2); },
				[] { EXPECT_EQ(Main::window_vsync_mode, 2); } },
		{ "--disable-vsync wins", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("display/window/vsync/vsync_mode", 2);
			 Main::vsync_disabled_by_option = true;
		 },
				[] { EXPECT_EQ(Main::window_vsync_mode, 0); } },
		{ "separate render thread from the setting", [](ProjectSettings *p_settings) { p_settings->set_setting("rendering/driver/threads/thread_model", 2); },
				[] { EXPECT_TRUE(OS::get_singleton()->is_separate_thread_rendering_enabled()); } },
		{ "--render-thread safe wins", [](ProjectSettings *p_settings) {
			 p_settings->set_setting("rendering/driver/threads/thread_model", 2);
			 Main::render_thread_choice = 0;
		 },
				[] {
					EXPECT_FALSE(OS::get_singleton()->is_separate_thread_rendering_enabled());
					EXPECT_FALSE(ProjectSettings::get_singleton()->has_setting("rendering/driver/threads/thread_model") && ProjectSettings::get_singleton()->get_setting("rendering/driver/threads/thread_model") != Variant(2));
				} },
		{ "handheld orientation", [](ProjectSettings *p_settings) { p_settings->set_setting("display/window/handheld/orientation", 4); },
				[] { EXPECT_EQ(Main::window_orientation, 4); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ConfigRun run([&](ProjectSettings *p_settings) {
			Main::rendering_driver_name = "dummy";
			c.prepare(p_settings);
		});
		ASSERT_EQ(run.result, OK);
		c.check();
	}
}

TEST(MainConfig, SettingsDefaults) {
	ConfigRun run([](ProjectSettings *) { Main::rendering_driver_name = "dummy"; });
	ASSERT_EQ(run.result, OK);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	struct Default {
		const char *key;
		Variant value;
	};
	const Default defaults[] = {
		{ "rendering/rendering_device/driver", "vulkan" },
		{ "rendering/rendering_device/driver.macos", "metal" },
		{ "rendering/rendering_device/driver.ios", "metal" },
		{ "rendering/gl_compatibility/driver", "opengl3" },
		{ "rendering/gl_compatibility/driver.linuxbsd", "opengl3" },
		{ "rendering/gl_compatibility/fallback_to_gles", true },
		{ "rendering/renderer/rendering_method", "forward_plus" },
		{ "rendering/renderer/rendering_method.mobile", "mobile" },
		{ "rendering/renderer/rendering_method.web", "gl_compatibility" },
		{ "display/window/dpi/allow_hidpi", true },
		{ "display/window/per_pixel_transparency/allowed", false },
		{ "display/display_server/driver", "default" },
		{ "display/display_server/driver.macos", "default" },
		{ "display/window/vsync/vsync_mode", 1 },
		{ "audio/driver/output_latency", 15 },
		{ "audio/driver/output_latency.web", 50 },
		{ "application/run/frame_delay_msec", 0 },
		{ "rendering/driver/threads/thread_model", 1 },
		{ "display/window/ios/hide_status_bar", true },
		{ "xr/openxr/enabled", false },
		{ "xr/openxr/default_action_map", "res://openxr_action_map.ovres" },
		// Int settings whose default is stored as text.
		{ "xr/openxr/form_factor", "0" },
		{ "xr/openxr/view_configuration", "1" },
		{ "xr/openxr/extensions/debug_message_types", "15" },
		{ "xr/openxr/extensions/spatial_entity/aruco_dict", "15" },
		{ "xr/openxr/extensions/spatial_entity/april_tag_dict", "3" },
		{ "xr/openxr/binding_modifiers/dpad_binding", false },
	};
	for (const Default &d : defaults) {
		SCOPED_TRACE(d.key);
		ASSERT_TRUE(settings->has_setting(d.key));
		EXPECT_EQ(settings->get_setting(d.key), d.value);
	}
	EXPECT_EQ(settings->get_setting("audio/driver/driver"), Variant(String(AudioDriverManager::get_driver(0)->get_name())));

	const Array devices = settings->get_setting("rendering/gl_compatibility/force_angle_on_devices");
	ASSERT_EQ(devices.size(), 54);
	const Dictionary first = devices[0];
	EXPECT_EQ(first["vendor"], Variant("ATI"));
	EXPECT_EQ(first["name"], Variant("Radeon 9"));
	const Dictionary vallyview = devices[43];
	EXPECT_EQ(vallyview["vendor"], Variant("Intel"));
	EXPECT_EQ(vallyview["name"], Variant("Intel(R) Vallyview Graphics"));
	const Dictionary last = devices[53];
	EXPECT_EQ(last["name"], Variant("Intel(R) Iris Pro Graphics P580"));
}
