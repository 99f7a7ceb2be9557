#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/main_loop.h"
#include "platform/host/event.h"
#include "platform/host/input_sources.h"
#include "platform/host/testing/event_control.h"
#include "platform/host/window.h"
#include "platform/host/text_input.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "tests/platform/main_double.h"
#include "tests/support/display_server_macos_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using KbdKeyEvent = DisplayServerMacOS::KeyEvent;
using KbdStep = host::TextInputContext::Step;

constexpr uint64_t kbd_shift = host::Event::FLAG_SHIFT;
constexpr uint64_t kbd_command = host::Event::FLAG_COMMAND;
constexpr uint64_t kbd_control = host::Event::FLAG_CONTROL;

// The key events that reached the engine's input, in order.
std::vector<Ref<InputEventKey>> kbd_dispatched;

void kbd_record_input(const Ref<InputEvent> &p_event) {
	Ref<InputEventKey> k = p_event;
	if (k.is_valid()) {
		kbd_dispatched.push_back(k);
	}
}

host::Event kbd_event(int p_type, int p_code, const std::string &p_characters, uint64_t p_flags = 0, bool p_repeat = false) {
	host::Event e;
	e.type = p_type;
	e.key_code = p_code;
	e.characters = p_characters;
	e.characters_ignoring_modifiers = p_characters;
	e.modifier_flags = p_flags;
	e.is_repeat = p_repeat;
	return e;
}

host::Event kbd_down(int p_code, const std::string &p_characters, uint64_t p_flags = 0, bool p_repeat = false) {
	return kbd_event(host::Event::TYPE_KEY_DOWN, p_code, p_characters, p_flags, p_repeat);
}

host::Event kbd_up(int p_code, const std::string &p_characters, uint64_t p_flags = 0) {
	return kbd_event(host::Event::TYPE_KEY_UP, p_code, p_characters, p_flags);
}

host::Event kbd_flags(int p_code, uint64_t p_flags) {
	return kbd_event(host::Event::TYPE_FLAGS_CHANGED, p_code, "", p_flags);
}

KbdKeyEvent kbd_record(bool p_pressed, bool p_standalone, Key p_keycode, Key p_physical, Key p_label, uint32_t p_unicode, KeyLocation p_location = KeyLocation::UNSPECIFIED, uint32_t p_flags = 0, bool p_echo = false) {
	KbdKeyEvent ke;
	ke.modifier_flags = p_flags;
	ke.pressed = p_pressed;
	ke.echo = p_echo;
	ke.standalone = p_standalone;
	ke.keycode = p_keycode;
	ke.physical_keycode = p_physical;
	ke.key_label = p_label;
	ke.unicode = p_unicode;
	ke.location = p_location;
	return ke;
}

// A text record as the input method's commits make them.
KbdKeyEvent kbd_text(uint32_t p_unicode) {
	return kbd_record(true, false, Key::NONE, Key::NONE, Key::NONE, p_unicode);
}

std::string kbd_describe(const KbdKeyEvent &p_ke) {
	return "window " + std::to_string(p_ke.window_id) + " flags " + std::to_string(p_ke.modifier_flags) + (p_ke.pressed ? " pressed" : " released") + (p_ke.echo ? " echo" : "") + (p_ke.standalone ? " standalone" : " joined") + " keycode " + std::to_string((uint32_t)p_ke.keycode) + " physical " + std::to_string((uint32_t)p_ke.physical_keycode) + " label " + std::to_string((uint32_t)p_ke.key_label) + " unicode " + std::to_string(p_ke.unicode) + " location " + std::to_string((int)p_ke.location);
}

// A display server with one window record whose content view is ours, and
// the engine's input recording the key events it is handed.
class DisplayServerMacOSKeyboardTest : public DisplayServerMacOSTest {
protected:
	std::shared_ptr<OrvexContentView> view;
	DisplayServer::WindowID window = DisplayServer::INVALID_WINDOW_ID;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		KeyboardMapMacOS::build_tables();
		make_server();
		window = DisplayServerMacOSTestAccess::next_window_id(ds)++;
		view = std::make_shared<OrvexContentView>();
		view->init();
		view->set_window_id(window);
		view->set_frame(host::Rect(0, 0, 640, 480));
		DisplayServerMacOSTestAccess::windows(ds)[window].content_view = view;
		input->set_use_accumulated_input(false);
		input->set_event_dispatcher(&kbd_record_input);
		kbd_dispatched.clear();
	}

	void TearDown() override {
		kbd_dispatched.clear();
		if (os->get_main_loop()) {
			os->delete_main_loop();
		}
		view.reset();
		DisplayServerMacOSTest::TearDown();
	}

	DisplayServerMacOS::WindowData &record() { return DisplayServerMacOSTestAccess::windows(ds)[window]; }

	std::vector<KbdKeyEvent> queued() {
		std::vector<KbdKeyEvent> result;
		const Vector<KbdKeyEvent> &queue = DisplayServerMacOSTestAccess::key_event_queue(ds);
		for (int i = 0; i < DisplayServerMacOSTestAccess::key_event_count(ds); i++) {
			result.push_back(queue[i]);
		}
		return result;
	}

	void deliver(const host::Event &p_event) {
		switch (p_event.type) {
			case host::Event::TYPE_KEY_DOWN:
				view->key_down(p_event);
				break;
			case host::Event::TYPE_KEY_UP:
				view->key_up(p_event);
				break;
			default:
				view->flags_changed(p_event);
				break;
		}
	}

	// Compares the queued records with the expected ones, which name no
	// window: every record must carry the view's.
	void expect_queued(const std::vector<KbdKeyEvent> &p_expected, const std::string &p_case) {
		const std::vector<KbdKeyEvent> actual = queued();
		ASSERT_EQ(actual.size(), p_expected.size()) << p_case;
		for (size_t i = 0; i < actual.size(); i++) {
			KbdKeyEvent expected = p_expected[i];
			expected.window_id = window;
			EXPECT_EQ(kbd_describe(actual[i]), kbd_describe(expected)) << p_case << ", record " << i;
		}
	}

	RecordingMainLoop *install_main_loop() {
		RecordingMainLoop *loop = memnew(RecordingMainLoop);
		os->set_main_loop(loop);
		return loop;
	}
};

int kbd_count_ime_updates(const RecordingMainLoop *p_loop) {
	int count = 0;
	for (int n : p_loop->notifications) {
		count += n == MainLoop::NOTIFICATION_OS_IME_UPDATE;
	}
	return count;
}

struct KeyboardRecordCase {
	const char *name;
	std::vector<host::Event> events;
	std::vector<KbdKeyEvent> expected;
};

TEST_F(DisplayServerMacOSKeyboardTest, KeyPressesReleasesAndModifierChangesBecomeRecords) {
	const KeyboardRecordCase cases[] = {
		{ "a typed without an input method",
				{ kbd_down(0, "a") },
				{ kbd_record(true, true, Key::A, Key::A, Key::A, 'a') } },
		{ "a repeated press with Shift",
				{ kbd_down(0, "A", kbd_shift, true) },
				{ kbd_record(true, true, Key::A, Key::A, Key::A, 'A', KeyLocation::UNSPECIFIED, 0x20000, true) } },
		{ "Shift+1 keeps the plain key and types the shifted character",
				{ kbd_down(18, "!", kbd_shift) },
				{ kbd_record(true, true, Key::KEY_1, Key::KEY_1, Key::KEY_1, '!', KeyLocation::UNSPECIFIED, 0x20000) } },
		{ "a text of two characters queues one record each",
				{ kbd_down(14, "\xC2\xB4" "e") },
				{ kbd_record(true, true, Key::E, Key::E, Key::E, 0xB4), kbd_record(true, true, Key::E, Key::E, Key::E, 'e') } },
		{ "Control+A queues its key with the control character removed",
				{ kbd_down(0, "\x01", kbd_control) },
				{ kbd_record(true, true, Key::A, Key::A, Key::A, 0, KeyLocation::UNSPECIFIED, 0x40000) } },
		{ "an arrow key waits for the input method",
				{ kbd_down(123, "\xEF\x9C\x82") },
				{ kbd_record(true, false, Key::LEFT, Key::LEFT, Key::LEFT, 0) } },
		{ "a key without characters waits for the input method",
				{ kbd_down(0, "") },
				{ kbd_record(true, false, Key::A, Key::A, Key::A, 0) } },
		{ "a release",
				{ kbd_up(0, "a") },
				{ kbd_record(false, true, Key::A, Key::A, Key::A, 0) } },
		{ "left Shift pressed and released",
				{ kbd_flags(56, kbd_shift | 0x2), kbd_flags(56, 0) },
				{ kbd_record(true, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::LEFT, 0x2),
						kbd_record(false, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::LEFT, 0) } },
		{ "right Command while Shift is held",
				{ kbd_flags(54, kbd_shift | kbd_command), kbd_flags(54, kbd_shift) },
				{ kbd_record(true, true, Key::META, Key::META, Key::META, 0, KeyLocation::RIGHT, 0x20000),
						kbd_record(false, true, Key::META, Key::META, Key::META, 0, KeyLocation::RIGHT, 0x20000) } },
		{ "right Control and left Option",
				{ kbd_flags(62, kbd_control), kbd_flags(58, host::Event::FLAG_OPTION) },
				{ kbd_record(true, true, Key::CTRL, Key::CTRL, Key::CTRL, 0, KeyLocation::RIGHT, 0),
						kbd_record(true, true, Key::ALT, Key::ALT, Key::ALT, 0, KeyLocation::LEFT, 0) } },
		{ "Caps Lock and Function queue nothing",
				{ kbd_flags(57, host::Event::FLAG_CAPS_LOCK), kbd_flags(63, host::Event::FLAG_FUNCTION) },
				{} },
	};
	for (const KeyboardRecordCase &c : cases) {
		DisplayServerMacOSTestAccess::key_event_count(ds) = 0;
		for (const host::Event &e : c.events) {
			deliver(e);
		}
		expect_queued(c.expected, c.name);
	}
}

TEST_F(DisplayServerMacOSKeyboardTest, KeysFollowTheCurrentLayout) {
	host::InputSource de;
	de.id = "com.apple.keylayout.German";
	de.layout = "de";
	host::input_sources::_set_sources({ de }, de.id);

	view->key_down(kbd_down(6, "y"));
	view->key_down(kbd_down(41, "\xC3\xB6"));
	expect_queued({ kbd_record(true, true, Key::Y, Key::Z, Key::Y, 'y'),
						  kbd_record(true, true, Key::SEMICOLON, Key::SEMICOLON, Key(0xD6), 0xF6) },
			"German layout");
}

TEST_F(DisplayServerMacOSKeyboardTest, AKeyPressStopsMomentumScrolling) {
	EXPECT_FALSE(view->is_ignoring_momentum_scroll());
	view->key_down(kbd_down(0, "a"));
	EXPECT_TRUE(view->is_ignoring_momentum_scroll());
}

TEST_F(DisplayServerMacOSKeyboardTest, AViewWithoutAWindowRecordQueuesNothing) {
	view->set_window_id(window + 7);
	record().ime_active = true;
	host::TextInputContext::current()._script({ KbdStep{ KbdStep::MARK, "x", { 1, 0 } } });
	view->key_down(kbd_down(0, "a"));
	view->key_up(kbd_up(0, "a"));
	view->flags_changed(kbd_flags(56, kbd_shift));
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 0);

	// The input method's text is still kept, and a commit still ends it.
	view->set_marked_text("\xE3\x81\x8B", { 1, 0 }, {});
	EXPECT_TRUE(view->has_marked_text());
	view->insert_text("\xE3\x81\x8B", {});
	EXPECT_FALSE(view->has_marked_text());
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 0);
	host::TextRange actual;
	EXPECT_EQ(view->first_rect_for_character_range({ 0, 0 }, actual), host::Rect());
}

TEST_F(DisplayServerMacOSKeyboardTest, ACompositionQueuesNothingUntilItsCommitAndSwallowsTheEndingRelease) {
	RecordingMainLoop *loop = install_main_loop();
	record().ime_active = true;
	host::TextInputContext &ime = host::TextInputContext::current();
	ime._script({ KbdStep{ KbdStep::MARK, "n", { 1, 0 } }, KbdStep{ KbdStep::MARK, "\xE3\x81\xAB", { 1, 0 } }, KbdStep{ KbdStep::COMMIT, "\xE3\x81\xAB" } });

	view->key_down(kbd_down(45, "n"));
	EXPECT_TRUE(view->has_marked_text());
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), "n");
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_selection(ds), Point2i(1, 0));
	view->key_up(kbd_up(45, "n"));
	view->key_down(kbd_down(34, "i"));
	view->key_up(kbd_up(34, "i"));
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), String::utf8("\xE3\x81\xAB"));
	EXPECT_EQ(view->marked_range(), (host::TextRange{ 0, 1 }));

	view->key_down(kbd_down(36, "\r"));
	EXPECT_FALSE(view->has_marked_text());
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), "");
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_selection(ds), Point2i());
	EXPECT_EQ(ime.get_discard_count(), 1);
	view->key_up(kbd_up(36, "\r"));
	view->key_up(kbd_up(0, "a"));

	// The press that started the composition, the committed text, and only
	// the release after the one that ended it.
	expect_queued({ kbd_record(true, false, Key::N, Key::N, Key::N, 0), kbd_text(0x306B),
						  kbd_record(false, true, Key::A, Key::A, Key::A, 0) },
			"composition");
	// Two marked texts and the end of the composition.
	EXPECT_EQ(kbd_count_ime_updates(loop), 3);
}

TEST_F(DisplayServerMacOSKeyboardTest, MarkedTextTakesBackTheStandaloneRecordBeforeIt) {
	record().ime_active = true;
	view->key_up(kbd_up(0, "a"));
	view->flags_changed(kbd_flags(56, kbd_shift));
	view->set_marked_text("\xE3\x81\x8B", { 1, 0 }, {});
	// Only the newest record goes, and only when it is standalone.
	expect_queued({ kbd_record(false, true, Key::A, Key::A, Key::A, 0) }, "marked after a release and a modifier");
	view->unmark_text();
	view->key_down(kbd_down(40, "k"));
	view->set_marked_text("k", { 1, 0 }, {});
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 3);
}

TEST_F(DisplayServerMacOSKeyboardTest, ACancelledCompositionLeavesOnlyItsFirstPress) {
	record().ime_active = true;
	host::TextInputContext::current()._script({ KbdStep{ KbdStep::MARK, "k", { 1, 0 } }, KbdStep{ KbdStep::CANCEL } });
	view->key_down(kbd_down(40, "k"));
	view->key_down(kbd_down(53, "\x1B"));
	EXPECT_FALSE(view->has_marked_text());
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), "");
	view->key_up(kbd_up(53, "\x1B"));
	view->key_up(kbd_up(53, "\x1B"));
	expect_queued({ kbd_record(true, false, Key::K, Key::K, Key::K, 0), kbd_record(false, true, Key::ESCAPE, Key::ESCAPE, Key::ESCAPE, 0) }, "cancel");

	// Empty marked text ends a composition too.
	host::TextInputContext::current()._script({ KbdStep{ KbdStep::MARK, "k", { 1, 0 } }, KbdStep{ KbdStep::MARK, "" } });
	DisplayServerMacOSTestAccess::key_event_count(ds) = 0;
	view->key_down(kbd_down(40, "k"));
	view->key_down(kbd_down(51, "\x08"));
	view->key_up(kbd_up(51, "\x08"));
	view->key_up(kbd_up(40, "k"));
	expect_queued({ kbd_record(true, false, Key::K, Key::K, Key::K, 0), kbd_record(false, true, Key::K, Key::K, Key::K, 0) }, "emptied");
}

TEST_F(DisplayServerMacOSKeyboardTest, WithAnInputMethodEveryPressWaitsForItsText) {
	record().ime_active = true;
	// Committed at once: the press, then its text.
	view->key_down(kbd_down(0, "a"));
	// A special key becomes a command, which queues no text.
	view->key_down(kbd_down(123, "\xEF\x9C\x82"));
	view->key_up(kbd_up(123, "\xEF\x9C\x82"));
	expect_queued({ kbd_record(true, false, Key::A, Key::A, Key::A, 0), kbd_text('a'),
						  kbd_record(true, false, Key::LEFT, Key::LEFT, Key::LEFT, 0),
						  kbd_record(false, true, Key::LEFT, Key::LEFT, Key::LEFT, 0) },
			"input method");
	EXPECT_FALSE(view->has_marked_text());
}

TEST_F(DisplayServerMacOSKeyboardTest, CommittedTextDropsLoneControlCharactersAndFunctionKeyCharacters) {
	struct Row {
		const char *text;
		std::vector<uint32_t> unicodes;
		int discards;
	};
	const Row rows[] = {
		{ "\x08", {}, 2 },
		{ "\x1B\x7F", {}, 2 },
		{ "\x08 ", { 0, ' ' }, 1 },
		{ "\t", { 0 }, 1 },
		{ "a\xEF\x9C\x82" "b", { 'a', 'b' }, 1 },
		{ "\xF0\x9F\x98\x80", { 0x1F600 }, 1 },
	};
	for (const Row &r : rows) {
		DisplayServerMacOSTestAccess::key_event_count(ds) = 0;
		host::TextInputContext::current()._reset();
		view->insert_text(r.text, {});
		std::vector<KbdKeyEvent> expected;
		for (uint32_t u : r.unicodes) {
			expected.push_back(kbd_text(u));
		}
		expect_queued(expected, std::string("text \"") + r.text + "\"");
		EXPECT_EQ(host::TextInputContext::current().get_discard_count(), r.discards) << r.text;
	}
}

TEST_F(DisplayServerMacOSKeyboardTest, TheTextInputClientsFixedAnswers) {
	EXPECT_EQ(view->selected_range(), (host::TextRange{ host::TextRange::NOT_FOUND, 0 }));
	EXPECT_FALSE(view->has_marked_text());
	EXPECT_EQ(view->marked_range(), (host::TextRange{ 0, 0 }));
	// Ranges count UTF-16 units: a character outside the basic plane is two.
	view->set_marked_text("a\xF0\x9F\x98\x80", { 2, 0 }, {});
	EXPECT_EQ(view->marked_range(), (host::TextRange{ 0, 3 }));
	EXPECT_TRUE(view->valid_attributes_for_marked_text().empty());
	host::TextRange actual{ 5, 5 };
	std::string text = "kept";
	EXPECT_FALSE(view->attributed_substring_for_proposed_range({ 0, 1 }, actual, text));
	EXPECT_EQ(view->character_index_for_point(host::Point(10, 10)), 0u);
	// Without an active input method the marked text reaches no one.
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), "");
}

TEST_F(DisplayServerMacOSKeyboardTest, PoppingDropsOnlyANewestStandaloneRecord) {
	struct Row {
		const char *name;
		std::vector<bool> standalone;
		int count_after;
	};
	const Row rows[] = {
		{ "empty queue", {}, 0 },
		{ "newest joined", { true, false }, 2 },
		{ "newest standalone", { false, true, true }, 2 },
	};
	for (const Row &r : rows) {
		DisplayServerMacOSTestAccess::key_event_count(ds) = 0;
		for (bool s : r.standalone) {
			ds->push_key_event(kbd_record(true, s, Key::A, Key::A, Key::A, 0));
		}
		ds->pop_last_standalone_key_event();
		EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), r.count_after) << r.name;
	}
}

struct KeyboardJoinCase {
	const char *name;
	std::vector<KbdKeyEvent> queue;
	// Expected events as records (standalone unused).
	std::vector<KbdKeyEvent> events;
};

TEST_F(DisplayServerMacOSKeyboardTest, TheEventPassJoinsKeyPressesWithTheirText) {
	const KbdKeyEvent press_a = kbd_record(true, false, Key::A, Key::A, Key::A, 0);
	const KbdKeyEvent press_n = kbd_record(true, false, Key::N, Key::N, Key::N, 0);
	const KeyboardJoinCase cases[] = {
		{ "a key press and the letter it produced",
				{ press_a, kbd_text('a') },
				{ kbd_record(true, false, Key::A, Key::A, Key::A, 'a') } },
		{ "an input method's commit of two characters",
				{ kbd_text(0x304B), kbd_text(0x306A) },
				{ kbd_text(0x304B), kbd_text(0x306A) } },
		{ "a press takes only the first character after it",
				{ press_n, kbd_text(0x306B), kbd_text(0x307B) },
				{ kbd_record(true, false, Key::N, Key::N, Key::N, 0x306B), kbd_text(0x307B) } },
		{ "a press without text",
				{ kbd_record(true, false, Key::LEFT, Key::LEFT, Key::LEFT, 0, KeyLocation::UNSPECIFIED, 0x100000) },
				{ kbd_record(true, false, Key::LEFT, Key::LEFT, Key::LEFT, 0, KeyLocation::UNSPECIFIED, 0x100000) } },
		// A press after text is a press, not text of its own.
		{ "text before a press stays text",
				{ kbd_text('x'), press_a, kbd_text('a') },
				{ kbd_text('x'), kbd_record(true, false, Key::A, Key::A, Key::A, 'a') } },
		// Text after a standalone record (a release) has no press to join.
		{ "text after a release",
				{ kbd_record(false, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::LEFT), kbd_text(0xE9) },
				{ kbd_record(false, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::LEFT), kbd_text(0xE9) } },
		{ "two keys typed through an input method in one pass",
				{ press_a, kbd_text('a'), press_n, kbd_text('n') },
				{ kbd_record(true, false, Key::A, Key::A, Key::A, 'a'), kbd_record(true, false, Key::N, Key::N, Key::N, 'n') } },
		{ "standalone records pass unchanged",
				{ kbd_record(true, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::RIGHT, 0x100000), kbd_record(false, true, Key::B, Key::B, Key::B, 0, KeyLocation::UNSPECIFIED, 0, true), kbd_record(true, true, Key::A, Key::A, Key::A, 'a') },
				{ kbd_record(true, true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::RIGHT, 0x100000), kbd_record(false, true, Key::B, Key::B, Key::B, 0, KeyLocation::UNSPECIFIED, 0, true), kbd_record(true, true, Key::A, Key::A, Key::A, 'a') } },
	};
	for (const KeyboardJoinCase &c : cases) {
		kbd_dispatched.clear();
		for (KbdKeyEvent ke : c.queue) {
			ke.window_id = window;
			ds->push_key_event(ke);
		}
		ds->process_key_events();
		EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 0) << c.name;
		ASSERT_EQ(kbd_dispatched.size(), c.events.size()) << c.name;
		for (size_t i = 0; i < c.events.size(); i++) {
			const Ref<InputEventKey> &k = kbd_dispatched[i];
			const KbdKeyEvent &e = c.events[i];
			SCOPED_TRACE(std::string(c.name) + ", event " + std::to_string(i));
			EXPECT_EQ(k->get_window_id(), window);
			EXPECT_EQ(k->is_pressed(), e.pressed);
			EXPECT_EQ(k->is_echo(), e.echo);
			EXPECT_EQ(k->get_keycode(), e.keycode);
			EXPECT_EQ(k->get_physical_keycode(), e.physical_keycode);
			EXPECT_EQ(k->get_key_label(), e.key_label);
			EXPECT_EQ((uint32_t)k->get_unicode(), e.unicode);
			EXPECT_EQ(k->get_location(), e.location);
			EXPECT_EQ(k->is_shift_pressed(), bool(e.modifier_flags & 0x20000));
			EXPECT_EQ(k->is_meta_pressed(), bool(e.modifier_flags & 0x100000));
		}
	}
}

TEST_F(DisplayServerMacOSKeyboardTest, RecordsQueuedWhileTheQueueDrainsWaitForTheNextPass) {
	// A key event whose handling queues another record (a callback that
	// feeds the view) must not lose it.
	static DisplayServerMacOS *kbd_server = nullptr;
	static DisplayServer::WindowID kbd_window = DisplayServer::INVALID_WINDOW_ID;
	kbd_server = ds;
	kbd_window = window;
	input->set_event_dispatcher([](const Ref<InputEvent> &p_event) {
		kbd_record_input(p_event);
		Ref<InputEventKey> k = p_event;
		if (k.is_valid() && k->get_keycode() == Key::A) {
			KbdKeyEvent again = kbd_record(false, true, Key::B, Key::B, Key::B, 0);
			again.window_id = kbd_window;
			kbd_server->push_key_event(again);
		}
	});
	KbdKeyEvent first = kbd_record(true, true, Key::A, Key::A, Key::A, 'a');
	first.window_id = window;
	ds->push_key_event(first);
	ds->process_key_events();
	ASSERT_EQ(kbd_dispatched.size(), 1u);
	ASSERT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 1);
	ds->process_key_events();
	ASSERT_EQ(kbd_dispatched.size(), 2u);
	EXPECT_EQ(kbd_dispatched[1]->get_keycode(), Key::B);
	EXPECT_FALSE(kbd_dispatched[1]->is_pressed());
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 0);
}

TEST_F(DisplayServerMacOSKeyboardTest, ImeTextUpdatesNotifyTheMainLoop) {
	// Without a main loop the values are still kept.
	ds->update_ime_text(Point2i(2, 1), "ab");
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_selection(ds), Point2i(2, 1));
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), "ab");

	RecordingMainLoop *loop = install_main_loop();
	ds->update_ime_text(Point2i(0, 3), String::utf8("\xE3\x81\x8B\xE3\x81\xAA"));
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_selection(ds), Point2i(0, 3));
	EXPECT_EQ(DisplayServerMacOSTestAccess::ime_text(ds), String::utf8("\xE3\x81\x8B\xE3\x81\xAA"));
	EXPECT_EQ(kbd_count_ime_updates(loop), 1);
}

TEST_F(DisplayServerMacOSKeyboardTest, TheCandidateWindowSitsAtTheImePosition) {
	host::TextRange actual{ 7, 7 };
	// Without an active input method there is no place for it.
	EXPECT_EQ(view->first_rect_for_character_range({ 0, 0 }, actual), host::Rect());

	record().window_object = host::Window::create<OrvexWindow>(host::Rect(100, 200, 640, 480), 15, 2, false);
	record().ime_active = true;
	DisplayServerMacOSTestAccess::max_screen_scale(ds) = 2.0f;
	struct Row {
		Point2i ime_position;
		host::Point local; // in the view, bottom-left origin
	};
	const Row rows[] = {
		{ Point2i(0, 0), host::Point(0, 479) },
		{ Point2i(40, 100), host::Point(20, 429) },
		{ Point2i(3, 3), host::Point(1.5, 477.5) },
	};
	for (const Row &r : rows) {
		record().ime_position = r.ime_position;
		const host::Rect expected = record().window_object->convert_rect_to_screen(host::Rect(r.local.x, r.local.y, 0, 0));
		const host::Rect rect = view->first_rect_for_character_range({ 0, 0 }, actual);
		EXPECT_EQ(rect.origin.x, expected.origin.x) << r.ime_position.x;
		EXPECT_EQ(rect.origin.y, expected.origin.y) << r.ime_position.y;
		EXPECT_EQ(rect.size.width, 0);
		EXPECT_EQ(rect.size.height, 0);
	}
	EXPECT_EQ(actual, (host::TextRange{ 7, 7 }));
}

TEST_F(DisplayServerMacOSKeyboardTest, TypedKeysReachTheEngineThroughTheEventPass) {
	// The main window's own view, fed by the application's dispatch.
	ASSERT_TRUE(ds->has_window(DisplayServer::MAIN_WINDOW_ID));
	host::Window *main_window = DisplayServerMacOSTestAccess::windows(ds)[DisplayServer::MAIN_WINDOW_ID].window_object.get();
	ASSERT_NE(main_window, nullptr);
	main_window->make_key_and_order_front();
	host::testing::post_key(0, "A", kbd_shift);
	ds->process_events();
	ASSERT_EQ(kbd_dispatched.size(), 2u);
	EXPECT_EQ(kbd_dispatched[0]->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_TRUE(kbd_dispatched[0]->is_pressed());
	EXPECT_TRUE(kbd_dispatched[0]->is_shift_pressed());
	EXPECT_EQ(kbd_dispatched[0]->get_keycode(), Key::A);
	EXPECT_EQ((uint32_t)kbd_dispatched[0]->get_unicode(), uint32_t('A'));
	EXPECT_FALSE(kbd_dispatched[1]->is_pressed());
	EXPECT_EQ(kbd_dispatched[1]->get_keycode(), Key::A);
	EXPECT_EQ(DisplayServerMacOSTestAccess::key_event_count(ds), 0);
}

} // namespace
