#include "platform/host/cursor.h"

#include "platform/host/event.h"
#include "platform/host/image.h"
#include "platform/host/screen.h"
#include "platform/host/testing/stand_in.h"
#include "platform/host/view.h"
#include "platform/host/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class HostScreensTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;

	// A primary 1440x900 screen at scale 2 and a 1920x1080 one left of and
	// above it.
	static void screens_configure_two() {
		host::ScreenInfo primary;
		primary.frame = host::Rect(0, 0, 1440, 900);
		primary.visible_frame = primary.frame;
		primary.backing_scale = 2.0;
		primary.display_id = 5;
		host::ScreenInfo second;
		second.frame = host::Rect(-1920, 900, 1920, 1080);
		second.visible_frame = second.frame;
		second.display_id = 6;
		host::screens::_set_screens({ primary, second });
	}

	// A borderless on-screen window whose layer holds one colour per pixel.
	static std::shared_ptr<host::Window> screens_window(const host::Rect &p_content, int p_pixel_width, int p_pixel_height, const std::vector<uint8_t> &p_pixels) {
		std::shared_ptr<host::Window> window = host::Window::create(p_content, host::Window::STYLE_BORDERLESS, host::Window::BACKING_BUFFERED, false);
		std::shared_ptr<host::View> view = std::make_shared<host::View>();
		view->set_wants_layer(true);
		window->set_content_view(view);
		window->order_front();
		std::shared_ptr<host::Layer> layer = view->get_layer();
		layer->pixel_width = p_pixel_width;
		layer->pixel_height = p_pixel_height;
		layer->pixels = p_pixels;
		return window;
	}

	static std::vector<uint8_t> screens_pixel(const std::shared_ptr<host::Image> &p_image, int p_x, int p_y) {
		const host::BitmapRep &rep = *p_image->representations[0];
		const uint8_t *px = &rep.data[(size_t)p_y * rep.bytes_per_row + p_x * 4];
		return std::vector<uint8_t>(px, px + 4);
	}
};

TEST_F(HostScreensTest, DisplayCoordinatesFlipAboutTheMainDisplay) {
	screens_configure_two();
	EXPECT_EQ(host::screens::main_display_id(), 5u);
	EXPECT_EQ(host::screens::display_bounds(5), host::Rect(0, 0, 1440, 900));
	EXPECT_EQ(host::screens::display_bounds(6), host::Rect(-1920, -1080, 1920, 1080));
	EXPECT_EQ(host::screens::display_bounds(99), host::Rect());
	EXPECT_LT(host::screens::display_refresh_rate(99), 0.0);

	// A warp in display coordinates moves the mouse location (screen points).
	struct Case {
		host::Point display;
		host::Point screen;
	} cases[] = {
		{ { 10, 20 }, { 10, 880 } },
		{ { -100, -500 }, { -100, 1400 } },
	};
	for (const Case &c : cases) {
		host::pointer::warp(c.display);
		EXPECT_EQ(host::event_state::mouse_location(), c.screen);
		EXPECT_EQ(host::pointer::location(), c.display);
	}
}

TEST_F(HostScreensTest, ShowingAVisibleCursorDoesNotBankAShow) {
	host::pointer::show_cursor(1);
	host::pointer::hide_cursor(1);
	EXPECT_EQ(host::pointer::hide_count(), 1);
	host::pointer::show_cursor(1);
	host::pointer::show_cursor(1);
	EXPECT_EQ(host::pointer::hide_count(), 0);
	EXPECT_EQ(host::pointer::show_calls(), 3);
}

TEST_F(HostScreensTest, CaptureComposesTheListedLayersBackToFront) {
	// Bottom: opaque blue, 2x1 layer pixels stretched over 100x50 points.
	std::shared_ptr<host::Window> below = screens_window(host::Rect(0, 800, 100, 50), 2, 1, { 0, 0, 255, 255, 0, 255, 0, 255 });
	// Top: half-transparent red over the left part of the blue.
	std::shared_ptr<host::Window> above = screens_window(host::Rect(0, 800, 20, 50), 1, 1, { 255, 0, 0, 128 });

	const host::Rect area(0, 230, 120, 50); // display coordinates of the windows
	std::shared_ptr<host::Image> image = host::screens::capture(area, host::screens::on_screen_window_list());
	ASSERT_TRUE(image);
	EXPECT_EQ(image->size, (host::Size{ 120, 50 }));
	EXPECT_EQ(screens_pixel(image, 10, 10), (std::vector<uint8_t>{ 128, 0, 127, 255 }));
	EXPECT_EQ(screens_pixel(image, 30, 10), (std::vector<uint8_t>{ 0, 0, 255, 255 }));
	EXPECT_EQ(screens_pixel(image, 60, 10), (std::vector<uint8_t>{ 0, 255, 0, 255 }));
	EXPECT_EQ(screens_pixel(image, 110, 10), (std::vector<uint8_t>{ 0, 0, 0, 255 }));

	// Only the listed windows are drawn.
	image = host::screens::capture(area, { below->window_number() });
	EXPECT_EQ(screens_pixel(image, 10, 10), (std::vector<uint8_t>{ 0, 0, 255, 255 }));

	EXPECT_FALSE(host::screens::capture(host::Rect(0, 0, 0, 10), {}));
}

TEST_F(HostScreensTest, CaptureIsAtTheBackingScale) {
	screens_configure_two();
	std::shared_ptr<host::Image> image = host::screens::capture(host::Rect(0, 0, 10, 5), {});
	ASSERT_TRUE(image);
	EXPECT_EQ(image->size, (host::Size{ 20, 10 }));
	image = host::screens::capture(host::Rect(-100, -100, 10, 5), {});
	EXPECT_EQ(image->size, (host::Size{ 10, 5 }));
}

TEST_F(HostScreensTest, ImagesRoundTripThroughPngAndRefuseOtherData) {
	std::shared_ptr<host::BitmapRep> rep = host::BitmapRep::create(2, 1, 8, 4, true, 12);
	ASSERT_TRUE(rep);
	rep->data = { 1, 2, 3, 4, 250, 251, 252, 253, 0, 0, 0, 0 };
	std::shared_ptr<host::Image> image = host::Image::from_data(rep->png_representation());
	ASSERT_TRUE(image);
	EXPECT_EQ(image->size, (host::Size{ 2, 1 }));
	EXPECT_EQ(image->representations[0]->data, (std::vector<uint8_t>{ 1, 2, 3, 4, 250, 251, 252, 253 }));

	EXPECT_FALSE(host::Image::from_data(std::vector<uint8_t>(64, 'x')));
	EXPECT_FALSE(host::BitmapRep::create(0, 1, 8, 4, true, 0));
	EXPECT_FALSE(host::BitmapRep::create(4, 1, 8, 4, true, 8));
}

} // namespace
