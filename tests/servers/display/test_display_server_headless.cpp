#include "servers/display/display_server_headless.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "servers/display/native_menu.h"
#include "support/recording_display_server.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DisplayServer *create_headless(Error &r_error) {
	const int index = DisplayServer::get_create_function_count() - 1;
	return DisplayServer::create(index, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), 0, DisplayServer::CONTEXT_ENGINE, 0, r_error);
}

class DisplayServerHeadlessTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	DisplayServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<DisplayServer>();
		ClassDB::register_abstract_class<DisplayServerHeadless>();
		Error error = ERR_BUG;
		server = create_headless(error);
		ASSERT_NE(server, nullptr);
		EXPECT_EQ(error, OK);
	}
	void TearDown() override {
		memdelete(server);
	}
};

// The headless answers as scripts see them, through the bindings.
TEST_F(DisplayServerHeadlessTest, AnswersWithoutAnyWindow) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "get_name", {}, "headless" },
		{ "has_feature", { DisplayServer::FEATURE_SUBWINDOWS }, false },
		{ "has_feature", { DisplayServer::FEATURE_MOUSE }, false },
		{ "get_screen_count", {}, 0 },
		{ "get_primary_screen", {}, 0 },
		{ "screen_get_position", {}, Vector2i() },
		{ "screen_get_size", {}, Vector2i() },
		{ "screen_get_usable_rect", {}, Rect2i() },
		{ "screen_get_dpi", {}, 96 },
		{ "screen_get_scale", {}, 1.0 },
		{ "screen_get_max_scale", {}, 1.0 },
		{ "screen_get_refresh_rate", {}, -1.0 },
		{ "get_window_list", {}, PackedInt32Array() },
		{ "get_window_at_screen_position", { Vector2i(5, 5) }, 0 },
		{ "window_get_native_handle", { DisplayServer::WINDOW_HANDLE }, 0 },
		{ "window_get_attached_instance_id", {}, 0 },
		{ "window_get_current_screen", {}, -1 },
		{ "window_get_position", {}, Vector2i() },
		{ "window_get_size", { 0 }, Vector2i() },
		{ "window_get_mode", { DisplayServer::MAIN_WINDOW_ID }, DisplayServer::WINDOW_MODE_MINIMIZED },
		{ "window_get_vsync_mode", {}, DisplayServer::VSYNC_ENABLED },
		{ "window_is_maximize_allowed", {}, false },
		{ "window_get_flag", { DisplayServer::WINDOW_FLAG_BORDERLESS }, false },
		{ "window_is_focused", {}, true },
		{ "window_can_draw", {}, false },
		{ "mouse_get_position", {}, Vector2i() },
		{ "tts_is_speaking", {}, false },
		{ "tts_get_voices", {}, Array() },
		{ "dialog_show", { "t", "d", PackedStringArray(), Callable() }, ERR_UNAVAILABLE },
		{ "file_dialog_show", { "t", "d", "f", false, 0, PackedStringArray(), Callable() }, ERR_UNAVAILABLE },
		{ "create_status_indicator", { Variant(), "tip", Callable() }, -1 },
		{ "get_display_safe_area", {}, Rect2i() },
		{ "get_screen_from_rect", { Rect2(0, 0, 10, 10) }, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const BoundCallResult result = call_method("DisplayServer", server, c.method, c.args);
		ASSERT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.value, c.expected);
	}
	// None of these reports; the headless server quiets what it overrides.
	server->tts_speak("hi", "voice");
	server->clipboard_set("x");
	server->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	server->cursor_set_shape(DisplayServer::CURSOR_HELP);
	server->window_set_title("title");
	server->virtual_keyboard_hide();
	server->swap_buffers();
	server->release_rendering_thread();
	server->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	server->screen_set_keep_on(true);
	EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(), false, -1), DisplayServer::MAIN_WINDOW_ID);
	server->show_window(0);
	EXPECT_EQ(server->window_get_scale(), 1.0f);
	// The accessibility operations are silent without a driver.
	EXPECT_EQ(server->accessibility_create_element(0, DisplayServer::ROLE_BUTTON), RID());
	EXPECT_FALSE(server->accessibility_has_element(RID()));
	EXPECT_EQ(server->accessibility_element_get_meta(RID()), Variant());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(DisplayServerHeadlessTest, InheritedOperationsStillReport) {
	EXPECT_EQ(server->clipboard_get(), String());
	EXPECT_EQ(server->ime_get_text(), String());
	EXPECT_EQ((int64_t)server->mouse_get_button_state(), 0);
	EXPECT_EQ(server->virtual_keyboard_get_height(), 0);
	EXPECT_EQ(server->status_indicator_get_rect(1), Rect2());
	// Through clipboard_get: its error once, and false.
	EXPECT_FALSE(server->clipboard_has());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Clipboard is not supported by this display server.",
									   "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.",
									   "Mouse is not supported by this display server.",
									   "Virtual keyboard not supported by this display server.",
									   "Status indicator not supported by this display server.",
									   "Clipboard is not supported by this display server.",
							   }));
}

struct EventSink : public Object {
	OVCLASS(EventSink, Object);

public:
	std::vector<Ref<InputEvent>> events;
	void receive(const Ref<InputEvent> &p_event) { events.push_back(p_event); }
};

TEST_F(DisplayServerHeadlessTest, InputEventsReachTheLastCallbackAfterProcessing) {
	// The server made before Input exists installs nothing; remake it.
	memdelete(server);
	InputScope scope;
	Error error = ERR_BUG;
	server = create_headless(error);
	EventSink *first = memnew(EventSink);
	EventSink *second = memnew(EventSink);
	server->window_set_input_event_callback(callable_mp(first, &EventSink::receive), 0);
	server->window_set_input_event_callback(callable_mp(second, &EventSink::receive), 5);

	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	scope.input->set_use_accumulated_input(true);
	scope.input->parse_input_event(key);
	// Buffered until the server processes its events.
	EXPECT_TRUE(second->events.empty());
	server->process_events();
	ASSERT_EQ(second->events.size(), 1u);
	EXPECT_EQ(second->events[0], key);
	EXPECT_TRUE(first->events.empty());

	// An empty callback drops the event.
	server->window_set_input_event_callback(Callable(), 0);
	scope.input->parse_input_event(key);
	server->process_events();
	EXPECT_EQ(second->events.size(), 1u);
	EXPECT_TRUE(capture.errors.empty());

	memdelete(server);
	server = nullptr;
	// After the server, the input singleton dispatches to nobody.
	scope.input->parse_input_event(key);
	scope.input->flush_buffered_events();
	memdelete(first);
	memdelete(second);
	Error again = ERR_BUG;
	server = create_headless(again);
}

TEST_F(DisplayServerHeadlessTest, OwnsAPlainNativeMenuWhileItLives) {
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	NativeMenu *menu = NativeMenu::get_singleton();
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(menu->get_class_name(), StringName("NativeMenu"));
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	Error error = ERR_BUG;
	server = create_headless(error);
	EXPECT_EQ(DisplayServer::get_create_function_rendering_drivers(DisplayServer::get_create_function_count() - 1), Vector<String>({ "dummy" }));
}

} // namespace
