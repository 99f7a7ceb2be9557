#include "tests/support/display_server_macos_fixture.h"

#include "core/io/image.h"
#include "platform/host/image.h"
#include "platform/host/screen.h"
#include "platform/host/view.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "tests/test_utils.h"

namespace {

// Reaches the OS's HiDPI switch, which start-up sets from the project.
struct screens_OSAccess : OS {
	static bool OS::*hidpi() { return &screens_OSAccess::_allow_hidpi; }
};

// The primary screen (1440x900 points at scale 2) and a second screen of
// 1920x1080 points at scale 1, left of and above it.
std::vector<host::ScreenInfo> screens_two_layout() {
	host::ScreenInfo primary;
	primary.frame = host::Rect(0, 0, 1440, 900);
	primary.visible_frame = host::Rect(0, 0, 1440, 875);
	primary.backing_scale = 2.0;
	primary.display_id = 1;
	primary.physical_size_mm = host::Size{ 300, 190 };
	primary.refresh_rate = 60.0;

	host::ScreenInfo second;
	second.frame = host::Rect(-1920, 900, 1920, 1080);
	second.visible_frame = host::Rect(-1920, 900, 1920, 1055);
	second.backing_scale = 1.0;
	second.display_id = 2;
	second.physical_size_mm = host::Size{ 0, 0 }; // reports no physical size
	second.refresh_rate = 144.0;
	return { primary, second };
}

class DisplayServerMacOSScreensTest : public DisplayServerMacOSTest {
protected:
	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		os->*screens_OSAccess::hidpi() = true;
	}

	// A server over the two-screen layout, with the largest scale it computes
	// at creation.
	void make_two_screen_server() {
		host::screens::_set_screens(screens_two_layout());
		make_server();
		DisplayServerMacOSTestAccess::max_screen_scale(ds) = 2.0f;
		DisplayServerMacOSTestAccess::screens_origin_dirty(ds) = true;
	}
};

TEST_F(DisplayServerMacOSScreensTest, QueriesAcrossTwoScreensOfDifferentScales) {
	make_two_screen_server();
	ASSERT_EQ(ds->get_screen_count(), 2);
	EXPECT_EQ(ds->get_primary_screen(), 0);
	EXPECT_FLOAT_EQ(ds->screen_get_max_scale(), 2.0f);
	// The left-most and top-most edges (the second screen's) map to 0.
	EXPECT_EQ(ds->get_screens_origin(), Point2i(-3840, 3960));

	struct Case {
		int screen;
		Point2i position;
		Size2i size;
		Rect2i usable;
		int dpi;
		float scale;
		float refresh;
	} cases[] = {
		{ 0, Point2i(3840, 2160), Size2i(2880, 1800), Rect2i(3840, 2210, 2880, 1750), 243, 2.0f, 60.0f },
		{ 1, Point2i(0, 0), Size2i(3840, 2160), Rect2i(0, 50, 3840, 2110), 72, 1.0f, 144.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.screen);
		EXPECT_EQ(ds->screen_get_position(c.screen), c.position);
		EXPECT_EQ(ds->screen_get_size(c.screen), c.size);
		EXPECT_EQ(ds->screen_get_usable_rect(c.screen), c.usable);
		EXPECT_EQ(ds->screen_get_dpi(c.screen), c.dpi);
		EXPECT_FLOAT_EQ(ds->screen_get_scale(c.screen), c.scale);
		EXPECT_FLOAT_EQ(ds->screen_get_refresh_rate(c.screen), c.refresh);
	}
}

TEST_F(DisplayServerMacOSScreensTest, OneRetinaScreenAndItsMousePosition) {
	std::vector<host::ScreenInfo> layout = screens_two_layout();
	layout.resize(1);
	host::screens::_set_screens(layout);
	make_server();
	DisplayServerMacOSTestAccess::max_screen_scale(ds) = 2.0f;

	EXPECT_EQ(ds->get_screens_origin(), Point2i(0, 1800));
	EXPECT_EQ(ds->screen_get_position(0), Point2i(0, 0));
	EXPECT_EQ(ds->screen_get_size(0), Size2i(2880, 1800));
	host::event_state::set_mouse_location(host::Point{ 10.7, 899.2 });
	EXPECT_EQ(ds->mouse_get_position(), Point2i(20, 2));

	// Without HiDPI the Retina screen counts as scale 1.
	os->*screens_OSAccess::hidpi() = false;
	EXPECT_FLOAT_EQ(ds->screen_get_scale(0), 1.0f);
}

TEST_F(DisplayServerMacOSScreensTest, SpecialScreenValuesResolveBeforeTheQuery) {
	make_two_screen_server();
	if (!ds->has_window(DisplayServer::MAIN_WINDOW_ID)) {
		DisplayServerMacOSTestAccess::next_window_id(ds) = DisplayServer::MAIN_WINDOW_ID;
		DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, Rect2i(100, 100, 320, 200));
	}
	// The mouse over the second screen, the key window's screen the primary.
	host::event_state::set_mouse_location(host::Point{ -100, 1500 });
	host::screens::_set_main_index(0);

	struct Case {
		int special;
		int screen;
	} cases[] = {
		{ DisplayServer::SCREEN_WITH_MOUSE_FOCUS, 1 },
		{ DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS, 0 },
		{ DisplayServer::SCREEN_PRIMARY, 0 },
		{ DisplayServer::SCREEN_OF_MAIN_WINDOW, ds->window_get_current_screen(DisplayServer::MAIN_WINDOW_ID) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.special);
		EXPECT_EQ(ds->screen_get_position(c.special), ds->screen_get_position(c.screen));
		EXPECT_EQ(ds->screen_get_size(c.special), ds->screen_get_size(c.screen));
		EXPECT_FLOAT_EQ(ds->screen_get_refresh_rate(c.special), ds->screen_get_refresh_rate(c.screen));
	}

	host::screens::_set_main_index(1);
	EXPECT_EQ(ds->get_keyboard_focus_screen(), 1);
	// A main screen that is not in the list: the primary screen.
	host::screens::_set_main_index(-1);
	EXPECT_EQ(ds->get_keyboard_focus_screen(), 0);
}

TEST_F(DisplayServerMacOSScreensTest, IndexErrorsAnswerTheNeutralValues) {
	make_two_screen_server();
	for (int screen : { 2, -5 }) {
		SCOPED_TRACE(screen);
		ErrorCapture capture;
		EXPECT_EQ(ds->screen_get_position(screen), Point2i());
		EXPECT_EQ(ds->screen_get_size(screen), Size2i());
		EXPECT_EQ(ds->screen_get_usable_rect(screen), Rect2i());
		EXPECT_EQ(ds->screen_get_dpi(screen), 72);
		EXPECT_FLOAT_EQ(ds->screen_get_scale(screen), 1.0f);
		EXPECT_FLOAT_EQ(ds->screen_get_refresh_rate(screen), -1.0f);
		EXPECT_TRUE(ds->screen_get_image(screen).is_null());
		ASSERT_EQ(capture.errors.size(), 7u);
		const std::string text = "Index p_screen = " + std::to_string(screen) + " is out of bounds (screen_count = 2).";
		EXPECT_EQ(count_text(capture, text), 7);
		EXPECT_EQ(capture.errors[0].function, "screen_get_position");
	}
}

TEST_F(DisplayServerMacOSScreensTest, ReconfigurationMovesTheOriginButKeepsTheMaxScale) {
	make_two_screen_server();
	if (host::screens::count_reconfiguration_callbacks() == 0) {
		host::screens::register_reconfiguration_callback(DisplayServerMacOSTestAccess::displays_changed_callback(), ds);
	}
	EXPECT_EQ(ds->screen_get_position(0), Point2i(3840, 2160));

	// The second screen moves to the right of the primary one, at scale 1.
	std::vector<host::ScreenInfo> layout = screens_two_layout();
	layout[0].backing_scale = 1.0;
	layout[1].frame = host::Rect(1440, 0, 1920, 1080);
	layout[1].visible_frame = layout[1].frame;
	host::screens::_set_screens(layout);

	EXPECT_EQ(ds->get_screens_origin(), Point2i(0, 2160));
	EXPECT_EQ(ds->screen_get_position(0), Point2i(0, 360));
	EXPECT_EQ(ds->screen_get_position(1), Point2i(2880, 0));
	EXPECT_FLOAT_EQ(ds->screen_get_max_scale(), 2.0f);
}

/* capture */

// A server on one 1920x1080 screen at scale 1 with windows whose content
// rectangles are given in screen points and whose layers hold pixels.
class DisplayServerMacOSCaptureTest : public DisplayServerMacOSScreensTest {
protected:
	DisplayServer::WindowID add_window(const host::Rect &p_content, const std::function<void(int, int, uint8_t *)> &p_fill) {
		DisplayServer::WindowID id = DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, Rect2i(100, 100, (int)p_content.size.width, (int)p_content.size.height));
		EXPECT_NE(id, DisplayServer::INVALID_WINDOW_ID);
		DisplayServerMacOS::WindowData &wd = DisplayServerMacOSTestAccess::windows(ds)[id];
		wd.window_object->set_frame(wd.window_object->frame_rect_for_content_rect(p_content), false);
		wd.window_object->order_front();
		std::shared_ptr<host::Layer> layer = wd.content_view->get_layer();
		layer->pixel_width = (int)p_content.size.width;
		layer->pixel_height = (int)p_content.size.height;
		layer->pixels.assign((size_t)layer->pixel_width * layer->pixel_height * 4, 0);
		for (int y = 0; y < layer->pixel_height; y++) {
			for (int x = 0; x < layer->pixel_width; x++) {
				p_fill(x, y, &layer->pixels[((size_t)y * layer->pixel_width + x) * 4]);
			}
		}
		return id;
	}

	void SetUp() override {
		DisplayServerMacOSScreensTest::SetUp();
		make_server();
		// Content at engine pixels (100, 480) to (300, 580): a gradient that
		// tells each pixel apart.
		add_window(host::Rect(100, 500, 200, 100), [](int x, int y, uint8_t *px) {
			px[0] = (uint8_t)x;
			px[1] = (uint8_t)y;
			px[2] = 7;
			px[3] = 255;
		});
	}
};

TEST_F(DisplayServerMacOSCaptureTest, PixelIsTakenOnePixelUpAndLeft) {
	const Color color = ds->screen_get_pixel(Point2i(150, 530));
	// (150, 530) is the layer's pixel (50, 50); the capture reads (49, 49).
	EXPECT_EQ(color, Color(49 / 255.0f, 49 / 255.0f, 7 / 255.0f, 1.0f));
	// Outside every window: the opaque desktop.
	EXPECT_EQ(ds->screen_get_pixel(Point2i(1000, 900)), Color(0, 0, 0, 1));
}

TEST_F(DisplayServerMacOSCaptureTest, ImagesOfAScreenAndOfARectangle) {
	Ref<Image> screen = ds->screen_get_image(0);
	ASSERT_TRUE(screen.is_valid());
	EXPECT_EQ(screen->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(screen->get_size(), Vector2i(1920, 1080));
	EXPECT_EQ(screen->get_pixel(150, 530), Color(50 / 255.0f, 50 / 255.0f, 7 / 255.0f, 1.0f));

	Ref<Image> rect = ds->screen_get_image_rect(Rect2i(140, 520, 20, 10));
	ASSERT_TRUE(rect.is_valid());
	EXPECT_EQ(rect->get_size(), Vector2i(20, 10));
	EXPECT_EQ(rect->get_pixel(0, 0), Color(40 / 255.0f, 40 / 255.0f, 7 / 255.0f, 1.0f));
	EXPECT_EQ(rect->get_pixel(19, 9), Color(59 / 255.0f, 49 / 255.0f, 7 / 255.0f, 1.0f));

	EXPECT_TRUE(ds->screen_get_image_rect(Rect2i(140, 520, 0, 10)).is_null());
}

TEST_F(DisplayServerMacOSCaptureTest, WindowsExcludedFromCaptureShowWhatIsBehind) {
	const DisplayServer::WindowID cover = add_window(host::Rect(120, 500, 100, 100), [](int, int, uint8_t *px) {
		px[0] = 255;
		px[3] = 255;
	});
	EXPECT_EQ(ds->screen_get_pixel(Point2i(150, 530)), Color(1, 0, 0, 1));

	DisplayServerMacOSTestAccess::windows(ds)[cover].exclude_from_capture = true;
	EXPECT_EQ(ds->screen_get_pixel(Point2i(150, 530)), Color(49 / 255.0f, 49 / 255.0f, 7 / 255.0f, 1.0f));
	Ref<Image> rect = ds->screen_get_image_rect(Rect2i(150, 530, 1, 1));
	ASSERT_TRUE(rect.is_valid());
	EXPECT_EQ(rect->get_pixel(0, 0), Color(50 / 255.0f, 50 / 255.0f, 7 / 255.0f, 1.0f));
}

/* images */

TEST_F(DisplayServerMacOSScreensTest, ConvertToNativeImagePremultipliesAndConvertsTheCaller) {
	Vector<uint8_t> data;
	for (uint8_t b : { 255, 255, 255, 128, 10, 20, 30, 0, 200, 100, 50, 255 }) {
		data.push_back(b);
	}
	Ref<Image> image = Image::create_from_data(3, 1, false, Image::FORMAT_RGBA8, data);
	std::shared_ptr<host::Image> converted = DisplayServerMacOS::_convert_to_nsimg(image);
	ASSERT_TRUE(converted);
	EXPECT_EQ(converted->size, (host::Size{ 3, 1 }));
	ASSERT_EQ(converted->representations.size(), 1u);
	EXPECT_EQ(converted->representations[0]->data, (std::vector<uint8_t>{ 128, 128, 128, 128, 0, 0, 0, 0, 200, 100, 50, 255 }));

	// The caller's image changes format.
	Ref<Image> rgb = Image::create_from_data(1, 1, false, Image::FORMAT_RGB8, Vector<uint8_t>({ 1, 2, 3 }));
	ASSERT_TRUE(DisplayServerMacOS::_convert_to_nsimg(rgb));
	EXPECT_EQ(rgb->get_format(), Image::FORMAT_RGBA8);

	ErrorCapture capture;
	EXPECT_FALSE(DisplayServerMacOS::_convert_to_nsimg(Image::create_empty(0, 0, false, Image::FORMAT_RGBA8)));
	EXPECT_EQ(count_text(capture, "Parameter \"imgrep\" is null."), 1);
	EXPECT_FALSE(DisplayServerMacOS::_convert_to_nsimg(Ref<Image>()));
}

} // namespace
