// The boot splash: which picture goes to the rendering server with which
// colour, stretch and filter, for the default settings, a hidden picture, a
// picture that cannot be loaded and an unknown "uid://" path.

#include "main/main.h"
#include "main/splash.gen.h"
#include "main_test_utils.h"
#include "test_files.h"
#include "support/recording_rendering_server.h"
#include "unix_file_access_scope.h"

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "drivers/png/image_loader_png.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

namespace main_splash_test {

const Color splash_bg(0.1, 0.2, 0.3);
const Color splash_clear(0.4, 0.5, 0.6);

// One splash over fresh settings and a recording rendering server.
struct SplashRun {
	MainTestSingletons singletons;
	UnixFileAccessScope files;
	Ref<ImageLoaderPNG> png_codec;
	ProjectSettings *settings = nullptr;
	RecordingRenderingServer *rendering = nullptr;
	ErrorCapture capture;

	explicit SplashRun(const std::function<void(ProjectSettings *)> &p_prepare) {
		// The PNG codec decodes the built-in picture and loads the project's.
		png_codec.instantiate();
		ImageLoader::add_format_loader(png_codec);
		settings = memnew(ProjectSettings);
		settings->set_setting("application/boot_splash/bg_color", splash_bg);
		settings->set_setting("rendering/environment/defaults/default_clear_color", splash_clear);
		p_prepare(settings);
		rendering = memnew(RecordingRenderingServer);
		Main::setup_boot_logo();
	}
	~SplashRun() {
		memdelete(rendering);
		memdelete(settings);
		ImageLoader::remove_format_loader(png_codec);
		png_codec.unref();
	}

	// Every call the splash made, by name, in order.
	std::vector<std::string> call_names() const {
		std::vector<std::string> names;
		for (const RecordingRenderingServer::Call &call : rendering->op_calls) {
			names.push_back(call.name);
		}
		return names;
	}
	// The one boot image call's picture, colour, stretch mode and filter.
	Ref<Image> image() const { return Ref<Image>(Object::cast_to<Image>(rendering->calls_of("set_boot_image_with_stretch").at(0)[0].operator Object *())); }
	Array boot_call() const { return rendering->calls_of("set_boot_image_with_stretch").at(0); }
};

} // namespace main_splash_test

using main_splash_test::splash_bg;
using main_splash_test::splash_clear;
using main_splash_test::SplashRun;

TEST(MainSplash, BuiltInPictureAtItsOwnSizeWhateverTheSettings) {
	const struct {
		const char *label;
		std::function<void(ProjectSettings *)> prepare;
		const char *error;
	} cases[] = {
		{ "no picture set", [](ProjectSettings *p_settings) { p_settings->set_setting("application/boot_splash/stretch_mode", 4); }, nullptr },
		{ "unknown uid", [](ProjectSettings *p_settings) { p_settings->set_setting("application/boot_splash/image", "uid://b1234567"); }, nullptr },
		// The empty hint leaves two spaces.
		{ "missing PNG", [](ProjectSettings *p_settings) { p_settings->set_setting("application/boot_splash/image", "/nonexistent/splash.png"); },
				"Non-existing or invalid boot splash at '/nonexistent/splash.png'.  Loading default splash." },
		{ "missing JPEG", [](ProjectSettings *p_settings) { p_settings->set_setting("application/boot_splash/image", "/nonexistent/splash.jpg"); },
				"Non-existing or invalid boot splash at '/nonexistent/splash.jpg'. The only supported format is PNG. Loading default splash." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		SplashRun run(c.prepare);
		const std::vector<std::string> expected = { "set_default_clear_color", "set_boot_image_with_stretch", "set_default_clear_color" };
		EXPECT_EQ(run.call_names(), expected);
		const Ref<Image> image = run.image();
		ASSERT_TRUE(image.is_valid());
		EXPECT_EQ(image->get_width(), 800);
		EXPECT_EQ(image->get_height(), 600);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(run.boot_call()[1], Variant(splash_bg));
		EXPECT_EQ(run.boot_call()[2], Variant(0)); // Disabled: centred at its own size.
		EXPECT_EQ(run.boot_call()[3], Variant(true));
		EXPECT_EQ(run.rendering->calls_of("set_default_clear_color").at(0)[0], Variant(splash_bg));
		EXPECT_EQ(run.rendering->calls_of("set_default_clear_color").at(1)[0], Variant(splash_clear));
		if (c.error) {
			EXPECT_EQ(count_text(run.capture, c.error), 1) << ::testing::PrintToString(run.capture.shown());
		} else {
			EXPECT_TRUE(run.capture.errors.empty()) << ::testing::PrintToString(run.capture.shown());
		}
	}
}

TEST(MainSplash, HiddenPictureIsOneTransparentPixelWithTheSettings) {
	SplashRun run([](ProjectSettings *p_settings) {
		p_settings->set_setting("application/boot_splash/show_image", false);
		p_settings->set_setting("application/boot_splash/stretch_mode", 4);
		p_settings->set_setting("application/boot_splash/use_filter", false);
	});
	const std::vector<std::string> expected = { "set_boot_image_with_stretch", "set_default_clear_color" };
	EXPECT_EQ(run.call_names(), expected);
	const Ref<Image> image = run.image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 1);
	EXPECT_EQ(image->get_height(), 1);
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(image->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(run.boot_call()[1], Variant(splash_bg));
	EXPECT_EQ(run.boot_call()[2], Variant(4));
	EXPECT_EQ(run.boot_call()[3], Variant(false));
	EXPECT_EQ(run.rendering->calls_of("set_default_clear_color").at(0)[0], Variant(splash_clear));
	EXPECT_TRUE(run.capture.errors.empty());
}

TEST(MainSplash, ProjectPictureKeepsItsStretchAndFilter) {
	// A PNG file of the project (the same bytes as the built-in picture; only
	// the settings tell them apart).
	const std::string path = "/tmp/orvex-main-splash-" + std::to_string(getpid()) + ".png";
	write_file(path, std::vector<uint8_t>(boot_splash_png, boot_splash_png + sizeof(boot_splash_png)));
	SplashRun run([&](ProjectSettings *p_settings) {
		p_settings->set_setting("application/boot_splash/image", String::utf8(path.c_str()));
		p_settings->set_setting("application/boot_splash/stretch_mode", 5);
		p_settings->set_setting("application/boot_splash/use_filter", false);
	});
	unlink(path.c_str());
	const std::vector<std::string> expected = { "set_boot_image_with_stretch", "set_default_clear_color" };
	EXPECT_EQ(run.call_names(), expected);
	const Ref<Image> image = run.image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 800);
	EXPECT_EQ(image->get_height(), 600);
	EXPECT_EQ(run.boot_call()[2], Variant(5));
	EXPECT_EQ(run.boot_call()[3], Variant(false));
	EXPECT_TRUE(run.capture.errors.empty()) << ::testing::PrintToString(run.capture.shown());
}
