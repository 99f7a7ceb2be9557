#include "servers/display/display_server.h"

#include "core/input/input.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "support/recording_display_server.h"
#include "support/recording_rendering_server.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DisplayServerBaseTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingDisplayServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<DisplayServer>();
		server = memnew(RecordingDisplayServer);
	}
	void TearDown() override {
		memdelete(server);
	}
};

struct UnsupportedRow {
	const char *name;
	ErrorHandlerType type;
	std::function<void(RecordingDisplayServer *)> call;
};

// Collects the rows in the class's scope, where the table's type names resolve.
struct UnsupportedRows : public DisplayServer {
	static std::vector<UnsupportedRow> collect() {
		std::vector<UnsupportedRow> rows;
#define BASE_ARG(m_type, m_name, ...) std::remove_cvref_t<m_type>()
#define BASE_CALL(m_name, m_params) [](RecordingDisplayServer *s) { (void)s->DisplayServer::m_name(OP_MAP_PARAMS(BASE_ARG, m_params)); }
#define BASE_ROW_WARN(m_ret, m_name, m_const, m_params, ...) rows.push_back({ #m_name, ERROR_TYPE_WARNING, BASE_CALL(m_name, m_params) });
#define BASE_ROW_WARN_RET BASE_ROW_WARN
#define BASE_ROW_FAIL(m_ret, m_name, m_const, m_params, ...) rows.push_back({ #m_name, ERROR_TYPE_ERROR, BASE_CALL(m_name, m_params) });
#define BASE_ROW_FAIL_RET BASE_ROW_FAIL
#define BASE_ROW_ABSTRACT(...)
#define BASE_ROW_HAND(...)
#define BASE_ROW_NOTHING(...)
#define BASE_ROW_RET(...)
#define BASE_ROW_ACC(...)
#define BASE_ROW_GMENU(...)
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(BASE_ROW_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
		return rows;
	}
};

// Every operation that warns or fails in the base class reports once, under
// its own name, from the display server's source.
TEST_F(DisplayServerBaseTest, EveryUnsupportedOperationReportsUnderItsOwnName) {
	const std::vector<UnsupportedRow> rows = UnsupportedRows::collect();
	ASSERT_GT(rows.size(), 40u);
	for (const UnsupportedRow &row : rows) {
		SCOPED_TRACE(row.name);
		capture.clear();
		row.call(server);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, row.name);
		EXPECT_EQ(capture.errors[0].file, "servers/display/display_server.cpp");
		EXPECT_EQ(capture.errors[0].type, row.type);
		EXPECT_FALSE(capture.errors[0].editor_notify);
	}
}

TEST_F(DisplayServerBaseTest, FailuresNameTheValueTheyReturn) {
	struct Case {
		const char *error;
		const char *message;
		std::function<Variant()> call;
		Variant expected;
	};
	DisplayServer *base = server;
	const Case cases[] = {
		{ "Method/function failed. Returning: Point2i()", "Mouse is not supported by this display server.", [&] { return Variant(base->DisplayServer::mouse_get_position()); }, Vector2i() },
		{ "Method/function failed. Returning: MouseButtonMask::NONE", "Mouse is not supported by this display server.", [&] { return Variant((int64_t)base->DisplayServer::mouse_get_button_state()); }, 0 },
		{ "Method/function failed. Returning: String()", "Clipboard is not supported by this display server.", [&] { return Variant(base->DisplayServer::clipboard_get()); }, String() },
		{ "Method/function failed. Returning: Ref<Image>()", "Clipboard is not supported by this display server.", [&] { return VariantCaster<Ref<Image>>::to_variant(base->DisplayServer::clipboard_get_image()); }, Variant((Object *)nullptr) },
		{ "Method/function failed. Returning: String()", "Primary clipboard is not supported by this display server.", [&] { return Variant(base->DisplayServer::clipboard_get_primary()); }, String() },
		{ "Method/function failed. Returning: INVALID_WINDOW_ID", "Sub-windows not supported by this display server.", [&] { return Variant(base->DisplayServer::create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(), false, -1)); }, -1 },
		{ "Method/function failed.", "Sub-windows not supported by this display server.", [&] { base->DisplayServer::show_window(1); return Variant(); }, Variant() },
		{ "Method/function failed.", "Mouse passthrough not supported by this display server.", [&] { base->DisplayServer::window_set_mouse_passthrough(Vector<Vector2>()); return Variant(); }, Variant() },
		{ "Method/function failed. Returning: Point2i()", "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.", [&] { return Variant(base->DisplayServer::ime_get_selection()); }, Vector2i() },
		{ "Method/function failed. Returning: p_keycode", "Not supported by this display server.", [&] { return Variant((int64_t)base->DisplayServer::keyboard_get_keycode_from_physical(Key::A)); }, (int64_t)Key::A },
		{ "Method/function failed. Returning: p_keycode", "Not supported by this display server.", [&] { return Variant((int64_t)base->DisplayServer::keyboard_get_label_from_physical(Key::F1)); }, (int64_t)Key::F1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		capture.clear();
		EXPECT_EQ(c.call(), c.expected);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}

	// Warnings with a result, and silent neutral answers.
	capture.clear();
	EXPECT_EQ(base->DisplayServer::window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Changing the V-Sync mode is not supported by this display server." });
	capture.clear();
	EXPECT_EQ(base->DisplayServer::embed_process(), ERR_UNAVAILABLE);
	EXPECT_EQ(base->DisplayServer::dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(base->DisplayServer::create_status_indicator(Ref<Texture2D>(), "tip", Callable()), DisplayServer::INVALID_INDICATOR_ID);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Embedded process not supported by this display server.", "Native dialogs not supported by this display server.", "Status indicator not supported by this display server." }));
	capture.clear();
	EXPECT_EQ(to_std(base->DisplayServer::keyboard_get_layout_name(0)), "Not supported");
	EXPECT_EQ(base->DisplayServer::keyboard_get_current_layout(), -1);
	EXPECT_EQ(to_std(base->DisplayServer::tablet_get_driver_name(3)), "default");
	EXPECT_EQ(base->DisplayServer::screen_get_pixel(Vector2i()), Color(0, 0, 0, 1));
	EXPECT_EQ(base->DisplayServer::get_accent_color(), Color(0, 0, 0, 0));
	EXPECT_TRUE(base->DisplayServer::has_hardware_keyboard());
	EXPECT_EQ(base->DisplayServer::accessibility_screen_reader_active(), -1);
	EXPECT_EQ(base->DisplayServer::get_last_focused_window(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(DisplayServerBaseTest, ClipboardQueriesFollowTheOverrides) {
	// On the base answers, one error of clipboard_get and false.
	EXPECT_FALSE(server->DisplayServer::clipboard_has());
	server->reply("clipboard_get", "text");
	EXPECT_TRUE(server->DisplayServer::clipboard_has());
	EXPECT_FALSE(server->DisplayServer::clipboard_has_image());
	server->reply("clipboard_get_image", VariantCaster<Ref<Image>>::to_variant(Image::create_empty(1, 1, false, Image::FORMAT_RGBA8)));
	EXPECT_TRUE(server->DisplayServer::clipboard_has_image());
	// The fallbacks that other operations give through the table.
	server->reply("screen_get_usable_rect", Rect2i(1, 2, 3, 4));
	EXPECT_EQ(server->DisplayServer::get_display_safe_area(), Rect2i(1, 2, 3, 4));
	EXPECT_EQ(server->calls_of("screen_get_usable_rect").back(), array_of({ -1 }));
	server->reply("get_primary_screen", 3);
	EXPECT_EQ(server->DisplayServer::get_keyboard_focus_screen(), 3);
	server->reply("window_get_current_screen", 2);
	server->replies["screen_get_scale"] = [](const Array &p_args) { return p_args[0].operator int() == 2 ? 1.5 : 9.0; };
	EXPECT_EQ(server->DisplayServer::window_get_scale(), 1.5f);
}

TEST_F(DisplayServerBaseTest, ScreenFromRectTakesTheLargestOverlap) {
	// Screens 0: (0, 0) 100x100; 1: (100, 0) 100x100; 2: (50, 0) 100x100.
	const Rect2i screens[] = { Rect2i(0, 0, 100, 100), Rect2i(100, 0, 100, 100), Rect2i(50, 0, 100, 100) };
	server->replies["screen_get_position"] = [&](const Array &p_args) { return screens[p_args[0].operator int()].position; };
	server->replies["screen_get_size"] = [&](const Array &p_args) { return screens[p_args[0].operator int()].size; };
	struct Case {
		int screen_count;
		Rect2 rect;
		int expected;
	};
	const Case cases[] = {
		{ 0, Rect2(10, 10, 5, 5), -1 },
		{ 2, Rect2(10, 10, 5, 5), 0 },
		{ 2, Rect2(150, 10, 5, 5), 1 },
		{ 2, Rect2(90, 10, 20, 5), 0 }, // equal overlap: the lower index
		{ 2, Rect2(95, 10, 20, 5), 1 },
		{ 3, Rect2(90, 10, 20, 5), 2 },
		{ 1, Rect2(100, 0, 10, 10), -1 }, // touches along an edge only
		{ 2, Rect2(300, 300, 10, 10), -1 },
		{ 2, Rect2(10.9, 10.9, 0.5, 0.5), -1 }, // truncated to an empty rectangle
	};
	for (const Case &c : cases) {
		server->reply("get_screen_count", c.screen_count);
		EXPECT_EQ(server->DisplayServer::get_screen_from_rect(c.rect), c.expected) << c.rect.position.x << " " << c.screen_count;
	}
}

TEST_F(DisplayServerBaseTest, MaxScaleIsNeverBelowOne) {
	server->reply("get_screen_count", 3);
	server->reply("screen_get_scale", 0.5);
	EXPECT_EQ(server->DisplayServer::screen_get_max_scale(), 1.0f);
	server->replies["screen_get_scale"] = [](const Array &p_args) { return p_args[0].operator int() == 1 ? 2.5 : 0.5; };
	EXPECT_EQ(server->DisplayServer::screen_get_max_scale(), 2.5f);
}

TEST_F(DisplayServerBaseTest, VoicesForALanguage) {
	TypedArray<Dictionary> voices;
	auto voice = [&](const char *p_id, const char *p_language) {
		Dictionary d;
		if (p_id) {
			d["id"] = p_id;
		}
		if (p_language) {
			d["language"] = p_language;
		}
		voices.push_back(d);
	};
	voice("a", "en_US");
	voice("b", "fr_FR");
	voice("c", "en");
	voice(nullptr, "en_GB");
	voice("e", nullptr);
	server->reply("tts_get_voices", voices);
	EXPECT_EQ(server->DisplayServer::tts_get_voices_for_language("en"), Vector<String>({ "a", "c" }));
	EXPECT_EQ(server->DisplayServer::tts_get_voices_for_language(""), Vector<String>({ "a", "b", "c" }));
	EXPECT_TRUE(server->DisplayServer::tts_get_voices_for_language("de").is_empty());
}

struct UtteranceLog : public Object {
	OVCLASS(UtteranceLog, Object);

public:
	std::vector<Array> received;
	void record(const Variant &p_a, const Variant &p_b) { received.push_back(array_of({ p_a, p_b })); }
	void record_one(const Variant &p_a) { received.push_back(array_of({ p_a })); }
};

TEST_F(DisplayServerBaseTest, UtteranceCallbacksRunLaterFromTheQueue) {
	MessageQueue *queue = memnew(MessageQueue);
	UtteranceLog *log = memnew(UtteranceLog);
	server->DisplayServer::tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, callable_mp(log, &UtteranceLog::record));
	server->DisplayServer::tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, callable_mp(log, &UtteranceLog::record_one));

	server->DisplayServer::tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, 7, 12);
	server->DisplayServer::tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 7, 99);
	// A started event without a callback queues nothing.
	server->DisplayServer::tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 7, 0);
	EXPECT_TRUE(log->received.empty());
	MessageQueue::get_singleton()->flush();
	ASSERT_EQ(log->received.size(), 2u);
	EXPECT_EQ(log->received[0], array_of({ 12, 7 })); // position first, then the id
	EXPECT_EQ(log->received[1], array_of({ 7 }));

	// Events outside the four are index errors; the callbacks stay.
	struct Bad {
		int event;
		int64_t printed;
	};
	for (const Bad &bad : { Bad{ 4, 4 }, Bad{ -1, 4294967295 } }) {
		capture.clear();
		server->DisplayServer::tts_set_utterance_callback((DisplayServer::TTSUtteranceEvent)bad.event, Callable());
		server->DisplayServer::tts_post_utterance_event((DisplayServer::TTSUtteranceEvent)bad.event, 1, 1);
		ASSERT_EQ(capture.errors.size(), 2u);
		for (const CapturedError &error : capture.errors) {
			EXPECT_EQ(error.error, "Index p_event = " + std::to_string(bad.printed) + " is out of bounds (DisplayServer::TTS_UTTERANCE_MAX = 4).");
		}
	}
	server->DisplayServer::tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 8, 0);
	MessageQueue::get_singleton()->flush();
	ASSERT_EQ(log->received.size(), 3u);
	EXPECT_EQ(log->received[2], array_of({ 8 }));
	memdelete(log);
	memdelete(queue);
}

TEST_F(DisplayServerBaseTest, InputReachesTheMouseAndCursorsThroughTheServer) {
	InputScope scope;
	Input *input = scope.input;
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(server->calls_of("mouse_set_mode").back(), array_of({ (int64_t)DisplayServer::MOUSE_MODE_CAPTURED }));
	server->reply("mouse_get_mode", (int64_t)DisplayServer::MOUSE_MODE_HIDDEN);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_HIDDEN);
	// Each component truncated toward zero.
	input->warp_mouse(Vector2(3.9, -2.7));
	EXPECT_EQ(server->calls_of("warp_mouse").back(), array_of({ Vector2i(3, -2) }));
	server->reply("cursor_get_shape", (int64_t)DisplayServer::CURSOR_HELP);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_HELP);
	input->set_custom_mouse_cursor(Ref<Resource>(), Input::CURSOR_MOVE, Vector2(1, 2));
	EXPECT_EQ(server->calls_of("cursor_set_custom_image").back(), array_of({ Variant((Object *)nullptr), (int64_t)DisplayServer::CURSOR_MOVE, Vector2(1, 2) }));

	// With the server gone the hooks answer neutrally.
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
	server = memnew(RecordingDisplayServer);
}

TEST_F(DisplayServerBaseTest, AdditionalOutputsKeepOrderAndForgetFreedObjects) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Object *c = memnew(Object);
	EXPECT_FALSE(server->has_additional_outputs());
	server->register_additional_output(a);
	server->register_additional_output(a);
	server->unregister_additional_output(a);
	EXPECT_FALSE(server->has_additional_outputs());

	server->register_additional_output(a);
	server->register_additional_output(b);
	server->register_additional_output(c);
	server->unregister_additional_output(b);
	server->unregister_additional_output(b); // not in the list: nothing changes
	server->unregister_additional_output(a);
	EXPECT_TRUE(server->has_additional_outputs());
	// An output freed without unregistering no longer keeps frames drawing.
	memdelete(c);
	EXPECT_FALSE(server->has_additional_outputs());
	memdelete(a);
	memdelete(b);
}

TEST_F(DisplayServerBaseTest, EarlyClearColour) {
	Color color(0.5, 0.5, 0.5, 0.5);
	EXPECT_FALSE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(0.5, 0.5, 0.5, 0.5));
	DisplayServer::set_early_clear_color_override(true, Color(1, 0, 0, 1));
	EXPECT_TRUE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(1, 0, 0, 1));
	DisplayServer::set_early_clear_color_override(false, Color());
	EXPECT_FALSE(DisplayServer::get_early_clear_color(color));

	// Once a rendering server exists, its default clear colour is the answer;
	// the override still wins while it is on.
	RecordingRenderingServer *rendering = memnew(RecordingRenderingServer);
	rendering->reply("get_default_clear_color", Color(0.25, 0.5, 0.75, 1));
	EXPECT_TRUE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(0.25, 0.5, 0.75, 1));
	DisplayServer::set_early_clear_color_override(true, Color(1, 0, 0, 1));
	EXPECT_TRUE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(1, 0, 0, 1));
	DisplayServer::set_early_clear_color_override(false, Color());
	memdelete(rendering);
}

} // namespace
