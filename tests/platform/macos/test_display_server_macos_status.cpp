#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "platform/host/event.h"
#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/host/screen.h"
#include "platform/host/status_bar.h"
#include "platform/macos/native_menu_macos.h"
#include "scene/resources/image_texture.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/test_utils.h"

#include <string>
#include <vector>

namespace {

// Records the clicks an indicator reports.
class StatusClicks : public Object {
	OVCLASS(StatusClicks, Object);

public:
	std::vector<std::pair<int, Vector2i>> clicks;
	int opened = 0;
	void clicked(int p_button, const Vector2i &p_position) { clicks.push_back({ p_button, p_position }); }
	void other(int p_button, const Vector2i &p_position) { clicks.push_back({ -p_button, p_position }); }
	void menu_opened() { opened++; }
	void three(int p_button, const Vector2i &p_position, int p_more) {}
};

// Reaches the OS's HiDPI switch, which start-up sets from the project.
struct status_OSAccess : OS {
	static bool OS::*hidpi() { return &status_OSAccess::_allow_hidpi; }
};

class DisplayServerMacOSStatusTest : public DisplayServerMacOSTest {
protected:
	StatusClicks *clicks = nullptr;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		clicks = memnew(StatusClicks);
	}
	void TearDown() override {
		DisplayServerMacOSTest::TearDown();
		memdelete(clicks);
	}

	std::shared_ptr<host::StatusItem> status_item(DisplayServer::IndicatorID p_id) {
		return DisplayServerMacOSTestAccess::indicators(ds)[p_id].item;
	}
	Callable on_click() { return callable_mp(clicks, &StatusClicks::clicked); }
};

Ref<ImageTexture> status_texture(int p_width, int p_height) {
	return ImageTexture::create_from_image(Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8));
}

TEST_F(DisplayServerMacOSStatusTest, IdsCountUpAndAreNeverReused) {
	make_server();
	EXPECT_EQ(ds->create_status_indicator(Ref<Texture2D>(), "a", Callable()), 0);
	EXPECT_EQ(ds->create_status_indicator(Ref<Texture2D>(), "b", Callable()), 1);
	EXPECT_EQ(host::StatusBar::system_status_bar().get_items().size(), 2u);
	ds->delete_status_indicator(0);
	EXPECT_EQ(host::StatusBar::system_status_bar().get_items().size(), 1u);
	EXPECT_EQ(ds->create_status_indicator(Ref<Texture2D>(), "c", Callable()), 2);

	ErrorCapture capture;
	ds->delete_status_indicator(0);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!indicators.has(p_id)\" is true." });
	EXPECT_EQ(host::StatusBar::system_status_bar().get_items().size(), 2u);

	// The display server takes its items off the bar when it goes.
	memdelete(ds);
	ds = nullptr;
	EXPECT_TRUE(host::StatusBar::system_status_bar().get_items().empty());
}

TEST_F(DisplayServerMacOSStatusTest, AnIndicatorIsAnImageOnlyButtonThatActsOnAnyPress) {
	make_server();
	const DisplayServer::IndicatorID id = ds->create_status_indicator(Ref<Texture2D>(), "Tray", on_click());
	const std::shared_ptr<host::StatusItem> item = status_item(id);
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->get_length(), host::StatusItem::SQUARE_LENGTH);
	const host::StatusBarButton *button = item->button();
	EXPECT_EQ(button->image, nullptr);
	EXPECT_EQ(button->image_position, host::StatusBarButton::IMAGE_ONLY);
	EXPECT_EQ(button->image_scaling, host::StatusBarButton::IMAGE_SCALE_PROPORTIONALLY_UP_OR_DOWN);
	EXPECT_EQ(button->action, "click:");
	EXPECT_NE(button->target, nullptr);
	EXPECT_EQ(button->send_action_on, 0x200000Au);
	EXPECT_EQ(button->tool_tip, "Tray");
	EXPECT_EQ(item->menu, nullptr);

	ds->status_indicator_set_tooltip(id, String::utf8("Zähler"));
	EXPECT_EQ(button->tool_tip, "Zähler");
	const Ref<ImageTexture> icon = status_texture(3, 5);
	ds->status_indicator_set_icon(id, icon);
	ASSERT_NE(button->image, nullptr);
	EXPECT_EQ(button->image->size, (host::Size{ 3, 5 }));
	// The texture's own image is not touched by the conversion.
	EXPECT_EQ(icon->get_image()->get_format(), Image::FORMAT_RGBA8);
	for (const Ref<Texture2D> &none : { Ref<Texture2D>(), Ref<Texture2D>(memnew(ImageTexture)) }) {
		ds->status_indicator_set_icon(id, icon);
		ds->status_indicator_set_icon(id, none);
		EXPECT_EQ(button->image, nullptr);
	}
	const DisplayServer::IndicatorID with_icon = ds->create_status_indicator(icon, "", Callable());
	EXPECT_NE(status_item(with_icon)->button()->image, nullptr);
}

TEST_F(DisplayServerMacOSStatusTest, AClickCallsTheCallbackWithTheButtonAndTheMousePosition) {
	make_server();
	host::event_state::set_mouse_location(host::Point{ 300, 700 });
	const Vector2i position = ds->mouse_get_position();
	const DisplayServer::IndicatorID id = ds->create_status_indicator(Ref<Texture2D>(), "", on_click());
	struct ClickCase {
		int event_type;
		int button_number;
		int expected; // 0: no call
	};
	const ClickCase cases[] = {
		{ host::Event::TYPE_LEFT_MOUSE_DOWN, 0, 1 },
		{ host::Event::TYPE_RIGHT_MOUSE_DOWN, 1, 2 },
		{ host::Event::TYPE_OTHER_MOUSE_DOWN, 2, 3 },
		{ host::Event::TYPE_OTHER_MOUSE_DOWN, 3, 8 },
		{ host::Event::TYPE_OTHER_MOUSE_DOWN, 4, 9 },
		{ host::Event::TYPE_OTHER_MOUSE_DOWN, 7, 1 },
		{ host::Event::TYPE_LEFT_MOUSE_UP, 0, 0 },
	};
	for (const ClickCase &c : cases) {
		SCOPED_TRACE(c.event_type * 100 + c.button_number);
		clicks->clicks.clear();
		status_item(id)->_click(c.event_type, c.button_number);
		if (c.expected == 0) {
			EXPECT_TRUE(clicks->clicks.empty());
			continue;
		}
		ASSERT_EQ(clicks->clicks.size(), 1u);
		EXPECT_EQ(clicks->clicks[0].first, c.expected);
		EXPECT_EQ(clicks->clicks[0].second, position);
	}

	// A new callback replaces the old; a failing one is printed.
	ds->status_indicator_set_callback(id, callable_mp(clicks, &StatusClicks::other));
	clicks->clicks.clear();
	status_item(id)->_click(host::Event::TYPE_LEFT_MOUSE_DOWN, 0);
	ASSERT_EQ(clicks->clicks.size(), 1u);
	EXPECT_EQ(clicks->clicks[0].first, -1);

	ds->status_indicator_set_callback(id, callable_mp(clicks, &StatusClicks::three));
	ErrorCapture capture;
	status_item(id)->_click(host::Event::TYPE_LEFT_MOUSE_DOWN, 0);
	ASSERT_EQ(capture.texts().size(), 1u);
	const std::string prefix = "Failed to execute status indicator callback: ";
	EXPECT_EQ(capture.texts()[0].substr(0, prefix.size()), prefix);

	// Without a callback a click does nothing.
	capture.clear();
	ds->status_indicator_set_callback(id, Callable());
	status_item(id)->_click(host::Event::TYPE_LEFT_MOUSE_DOWN, 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(DisplayServerMacOSStatusTest, AMenuAttachedToAnIndicatorOpensOnClickUntilTakenAway) {
	make_server();
	MessageQueue *queue = MessageQueue::get_singleton() ? nullptr : memnew(MessageQueue);
	NativeMenuMacOS *nm = ds->get_native_menu();
	ASSERT_NE(nm, nullptr);
	const RID menu = nm->create_menu();
	nm->set_popup_open_callback(menu, callable_mp(clicks, &StatusClicks::menu_opened));
	const DisplayServer::IndicatorID id = ds->create_status_indicator(Ref<Texture2D>(), "", on_click());

	ds->status_indicator_set_menu(id, menu);
	EXPECT_EQ(status_item(id)->menu, nm->get_native_menu_handle(menu));
	status_item(id)->_click(host::Event::TYPE_LEFT_MOUSE_DOWN, 0);
	EXPECT_EQ(clicks->opened, 1);
	EXPECT_TRUE(clicks->clicks.empty());

	// An empty RID and one of a freed menu both take the menu away.
	const RID freed = nm->create_menu();
	nm->free_menu(freed);
	for (const RID &none : { RID(), freed }) {
		ds->status_indicator_set_menu(id, menu);
		ds->status_indicator_set_menu(id, none);
		EXPECT_EQ(status_item(id)->menu, nullptr);
	}
	status_item(id)->_click(host::Event::TYPE_LEFT_MOUSE_DOWN, 0);
	EXPECT_EQ(clicks->clicks.size(), 1u);
	nm->free_menu(menu);
	if (queue) {
		queue->flush();
		memdelete(queue);
	}
}

TEST_F(DisplayServerMacOSStatusTest, TheRectangleIsInScreenPixelsFromTheTopOfTheArrangement) {
	host::ScreenInfo screen;
	screen.frame = host::Rect(0, 0, 1440, 900);
	screen.visible_frame = host::Rect(0, 0, 1440, 875);
	screen.backing_scale = 2.0;
	host::screens::_set_screens({ screen });
	os->*status_OSAccess::hidpi() = true;
	make_server();
	const DisplayServer::IndicatorID id = ds->create_status_indicator(Ref<Texture2D>(), "", Callable());
	status_item(id)->_set_screen_frame(host::Rect(100, 878, 24, 22));
	EXPECT_EQ(ds->status_indicator_get_rect(id), Rect2(200, 0, 48, 44));

	// Laid out on the bar: inside the menu bar, right of the screen's middle.
	status_item(id)->_set_screen_frame(host::Rect());
	const Rect2 laid_out = ds->status_indicator_get_rect(id);
	EXPECT_EQ(laid_out.size, Size2(44, 44));
	EXPECT_GE(laid_out.position.y, 0);
	EXPECT_LE(laid_out.position.y + laid_out.size.y, 50);
	EXPECT_GT(laid_out.position.x, 1440);
}

TEST_F(DisplayServerMacOSStatusTest, AnIdThatNamesNoIndicatorIsReportedAndChangesNothing) {
	make_server();
	const DisplayServer::IndicatorID id = ds->create_status_indicator(Ref<Texture2D>(), "kept", on_click());
	const DisplayServer::IndicatorID missing = id + 1;
	ErrorCapture capture;
	ds->status_indicator_set_icon(missing, status_texture(2, 2));
	ds->status_indicator_set_tooltip(missing, "lost");
	ds->status_indicator_set_menu(missing, RID());
	ds->status_indicator_set_callback(missing, Callable());
	ds->delete_status_indicator(missing);
	EXPECT_EQ(ds->status_indicator_get_rect(missing), Rect2());
	const std::string condition = "Condition \"!indicators.has(p_id)\" is true.";
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ condition, condition, condition, condition, condition, condition + " Returning: Rect2()" }));
	EXPECT_EQ(DisplayServerMacOSTestAccess::indicators(ds).size(), 1u);
	EXPECT_EQ(status_item(id)->button()->tool_tip, "kept");
	EXPECT_EQ(host::StatusBar::system_status_bar().get_items().size(), 1u);
}

} // namespace
