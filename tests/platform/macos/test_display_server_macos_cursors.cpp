#include "tests/support/display_server_macos_fixture.h"

#include "core/io/image.h"
#include "platform/host/application.h"
#include "platform/host/cursor.h"
#include "platform/host/image.h"
#include "platform/macos/orvex_core_cursor.h"
#include "tests/test_files.h"
#include "tests/test_utils.h"

#include <string>

namespace {

class DisplayServerMacOSCursorsTest : public DisplayServerMacOSTest {
protected:
	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		make_server();
	}

	static Ref<Image> image_of(int p_width, int p_height, std::initializer_list<uint8_t> p_rgba) {
		Vector<uint8_t> data;
		for (uint8_t b : p_rgba) {
			data.push_back(b);
		}
		return Image::create_from_data(p_width, p_height, false, Image::FORMAT_RGBA8, data);
	}
};

TEST_F(DisplayServerMacOSCursorsTest, SystemCursorOfEachShapeWithAndWithoutTheOptionalOnes) {
	struct Case {
		DisplayServer::CursorShape shape;
		host::Cursor::Kind kind;
		host::Cursor::Kind kind_without_optional;
	} cases[] = {
		{ DisplayServer::CURSOR_IBEAM, host::Cursor::KIND_IBEAM, host::Cursor::KIND_IBEAM },
		{ DisplayServer::CURSOR_POINTING_HAND, host::Cursor::KIND_POINTING_HAND, host::Cursor::KIND_POINTING_HAND },
		{ DisplayServer::CURSOR_CROSS, host::Cursor::KIND_CROSSHAIR, host::Cursor::KIND_CROSSHAIR },
		{ DisplayServer::CURSOR_WAIT, host::Cursor::KIND_ARROW, host::Cursor::KIND_ARROW },
		{ DisplayServer::CURSOR_BUSY, host::Cursor::KIND_ARROW, host::Cursor::KIND_ARROW },
		{ DisplayServer::CURSOR_DRAG, host::Cursor::KIND_CLOSED_HAND, host::Cursor::KIND_CLOSED_HAND },
		{ DisplayServer::CURSOR_CAN_DROP, host::Cursor::KIND_OPEN_HAND, host::Cursor::KIND_OPEN_HAND },
		{ DisplayServer::CURSOR_FORBIDDEN, host::Cursor::KIND_OPERATION_NOT_ALLOWED, host::Cursor::KIND_OPERATION_NOT_ALLOWED },
		{ DisplayServer::CURSOR_VSIZE, host::Cursor::KIND_WINDOW_RESIZE_NORTH_SOUTH, host::Cursor::KIND_RESIZE_UP_DOWN },
		{ DisplayServer::CURSOR_HSIZE, host::Cursor::KIND_WINDOW_RESIZE_EAST_WEST, host::Cursor::KIND_RESIZE_LEFT_RIGHT },
		{ DisplayServer::CURSOR_BDIAGSIZE, host::Cursor::KIND_WINDOW_RESIZE_NORTH_EAST_SOUTH_WEST, host::Cursor::KIND_ARROW },
		{ DisplayServer::CURSOR_FDIAGSIZE, host::Cursor::KIND_WINDOW_RESIZE_NORTH_WEST_SOUTH_EAST, host::Cursor::KIND_ARROW },
		{ DisplayServer::CURSOR_MOVE, host::Cursor::KIND_CORE, host::Cursor::KIND_CORE },
		{ DisplayServer::CURSOR_VSPLIT, host::Cursor::KIND_RESIZE_UP_DOWN, host::Cursor::KIND_RESIZE_UP_DOWN },
		{ DisplayServer::CURSOR_HSPLIT, host::Cursor::KIND_RESIZE_LEFT_RIGHT, host::Cursor::KIND_RESIZE_LEFT_RIGHT },
		{ DisplayServer::CURSOR_HELP, host::Cursor::KIND_HELP, host::Cursor::KIND_ARROW },
		{ DisplayServer::CURSOR_ARROW, host::Cursor::KIND_ARROW, host::Cursor::KIND_ARROW },
	};
	for (bool optional_removed : { false, true }) {
		if (optional_removed) {
			for (int kind = host::Cursor::KIND_WINDOW_RESIZE_NORTH_SOUTH; kind <= host::Cursor::KIND_HELP; kind++) {
				host::pointer::_remove_system_cursor((host::Cursor::Kind)kind);
			}
		}
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.shape << (optional_removed ? " without optional cursors" : ""));
			ds->cursor_set_shape(c.shape);
			EXPECT_EQ(ds->cursor_get_shape(), c.shape);
			std::shared_ptr<host::Cursor> current = host::Cursor::current();
			ASSERT_TRUE(current);
			EXPECT_EQ(current->kind, optional_removed ? c.kind_without_optional : c.kind);
			EXPECT_EQ(current->core_cursor_type(), c.shape == DisplayServer::CURSOR_MOVE ? 39 : 0);
		}
	}
}

TEST_F(DisplayServerMacOSCursorsTest, SetShapeAppliesOnlyChangesInVisibleModes) {
	ds->cursor_set_shape(DisplayServer::CURSOR_IBEAM);
	// Something else made another cursor current: the same shape again does
	// not apply the cursor again.
	host::Cursor::system(host::Cursor::KIND_CROSSHAIR)->set();
	ds->cursor_set_shape(DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(host::Cursor::current()->kind, host::Cursor::KIND_CROSSHAIR);

	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN);
	ds->cursor_set_shape(DisplayServer::CURSOR_HELP);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_HELP);
	EXPECT_EQ(host::Cursor::current()->kind, host::Cursor::KIND_CROSSHAIR);
	// Showing the cursor again applies the stored shape.
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CONFINED);
	EXPECT_EQ(host::Cursor::current()->kind, host::Cursor::KIND_HELP);

	ErrorCapture capture;
	ds->cursor_set_shape(DisplayServer::CURSOR_MAX);
	ds->cursor_set_shape((DisplayServer::CursorShape)-1);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_HELP);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_shape = 17 is out of bounds (CURSOR_MAX = 17).");
}

TEST_F(DisplayServerMacOSCursorsTest, CustomImagesArePremultipliedCachedAndCleared) {
	Ref<Image> image = image_of(2, 1, { 255, 255, 255, 128, 200, 100, 50, 255 });
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_ARROW, Vector2(1, 0));
	std::shared_ptr<host::Cursor> made = DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_ARROW);
	ASSERT_TRUE(made);
	// The current shape in a visible mode: the new cursor is shown at once.
	EXPECT_EQ(host::Cursor::current(), made);
	EXPECT_EQ(made->hot_spot, (host::Point{ 1, 0 }));
	ASSERT_TRUE(made->image && made->image->representations.size() == 1);
	EXPECT_EQ(made->image->size, (host::Size{ 2, 1 }));
	EXPECT_EQ(made->image->representations[0]->data, (std::vector<uint8_t>{ 128, 128, 128, 128, 200, 100, 50, 255 }));

	// The same image for another shape, then the same source again: nothing is
	// rebuilt, and the shape becomes the current one.
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_IBEAM, Vector2(0, 0));
	std::shared_ptr<host::Cursor> ibeam = DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_ARROW);
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_IBEAM, Vector2(0, 0));
	EXPECT_EQ(DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_IBEAM), ibeam);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(host::Cursor::current(), ibeam);

	// Another hotspot makes a new cursor.
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_IBEAM, Vector2(1, 1));
	EXPECT_NE(DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_IBEAM), ibeam);

	// Clearing goes back to the system cursor.
	ds->cursor_set_custom_image(Ref<Resource>(), DisplayServer::CURSOR_IBEAM);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_IBEAM));
	EXPECT_EQ(host::Cursor::current(), host::Cursor::system(host::Cursor::KIND_IBEAM));
}

TEST_F(DisplayServerMacOSCursorsTest, ACustomImageThatCannotBeUsedKeepsTheOldCursor) {
	Ref<Image> image = image_of(1, 1, { 1, 2, 3, 255 });
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_CROSS, Vector2());
	std::shared_ptr<host::Cursor> old = DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_CROSS);
	ASSERT_TRUE(old);

	ErrorCapture capture;
	ds->cursor_set_custom_image(image_of(1, 1, { 9, 9, 9, 255 }), DisplayServer::CURSOR_CROSS, Vector2(-1, 0));
	EXPECT_EQ(DisplayServerMacOSTestAccess::custom_cursor(ds, DisplayServer::CURSOR_CROSS), old);
	EXPECT_EQ(count_text(capture, "Hotspot outside cursor image."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"image.is_null()\" is true."), 1);

	capture.clear();
	ds->cursor_set_custom_image(image, DisplayServer::CURSOR_MAX, Vector2());
	EXPECT_EQ(count_text(capture, "Index p_shape = 17 is out of bounds (CURSOR_MAX = 17)."), 1);
}

/* icons */

class DisplayServerMacOSIconTest : public DisplayServerMacOSCursorsTest {
protected:
	TempDir folder{ "orvex-icon" };

	void SetUp() override {
		DisplayServerMacOSCursorsTest::SetUp();
		os->initialize_core();
		host::Application::make_shared(new host::Application());
	}
	void TearDown() override {
		os->finalize_core();
		DisplayServerMacOSCursorsTest::TearDown();
	}
	String write(const char *p_name, const std::vector<uint8_t> &p_bytes) {
		const std::string path = folder.file(p_name);
		write_file(path, p_bytes);
		return String::utf8(path.c_str());
	}
	static std::shared_ptr<host::Image> icon() { return host::Application::shared()->get_application_icon_image(); }
};

TEST_F(DisplayServerMacOSIconTest, NativeIconFromAFile) {
	std::shared_ptr<host::BitmapRep> rep = host::BitmapRep::create(3, 2, 8, 4, true, 12);
	ASSERT_TRUE(rep);
	rep->data[0] = 255;
	rep->data[3] = 255;
	ds->set_native_icon(write("icon.png", rep->png_representation()));
	ASSERT_TRUE(icon());
	EXPECT_EQ(icon()->size, (host::Size{ 3, 2 }));

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *message;
	} cases[] = {
		{ "short", std::vector<uint8_t>(7, 'x'), "Error reading icon data." },
		{ "text", std::vector<uint8_t>(16, 'x'), "Error loading icon." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		std::shared_ptr<host::Image> before = icon();
		ds->set_native_icon(write(c.name, c.bytes));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(icon(), before);
	}
	ErrorCapture capture;
	ds->set_native_icon(String::utf8(folder.file("missing.icns").c_str()));
	EXPECT_EQ(count_text(capture, "Condition \"f.is_null()\" is true."), 1);
}

TEST_F(DisplayServerMacOSIconTest, IconFromAnImageIsPremultiplied) {
	Ref<Image> image = image_of(2, 1, { 90, 80, 70, 0, 255, 255, 255, 128 });
	ds->set_icon(image);
	ASSERT_TRUE(icon());
	ASSERT_EQ(icon()->representations.size(), 1u);
	EXPECT_EQ(icon()->representations[0]->data, (std::vector<uint8_t>{ 0, 0, 0, 0, 128, 128, 128, 128 }));

	// The caller's image is left as it was.
	Ref<Image> rgb = Image::create_from_data(1, 1, false, Image::FORMAT_RGB8, Vector<uint8_t>({ 4, 5, 6 }));
	ds->set_icon(rgb);
	EXPECT_EQ(rgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(icon()->representations[0]->data, (std::vector<uint8_t>{ 4, 5, 6, 255 }));

	ErrorCapture capture;
	std::shared_ptr<host::Image> before = icon();
	ds->set_icon(Image::create_empty(0, 0, false, Image::FORMAT_RGBA8));
	EXPECT_EQ(count_text(capture, "Condition \"p_icon->get_width() <= 0 || p_icon->get_height() <= 0\" is true."), 1);
	EXPECT_EQ(icon(), before);

	ds->set_icon(Ref<Image>());
	EXPECT_FALSE(icon());
}

} // namespace
