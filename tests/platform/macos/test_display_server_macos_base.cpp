#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"
#include "platform/host/appearance.h"
#include "platform/host/application.h"
#include "platform/host/input_sources.h"
#include "platform/host/notifier.h"
#include "platform/host/pasteboard.h"
#include "platform/host/system_info.h"
#include "platform/macos/key_mapping_macos.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "tests/test_utils.h"

#include <functional>
#include <string>
#include <vector>

namespace {

host::InputSource dsbase_source(const char *p_id, const char *p_name, std::vector<std::string> p_languages, host::InputSource::Type p_type, const char *p_layout = "us") {
	host::InputSource source;
	source.id = p_id;
	source.localized_name = p_name;
	source.languages = std::move(p_languages);
	source.type = p_type;
	source.layout = p_layout;
	return source;
}

constexpr host::InputSource::Type DSBASE_LAYOUT = host::InputSource::TYPE_KEYBOARD_LAYOUT;
constexpr host::InputSource::Type DSBASE_MODE = host::InputSource::TYPE_KEYBOARD_INPUT_MODE;

class DSBaseTest : public DisplayServerMacOSTest {
protected:
	DisplayServerMacOS *make_base() { return make_server(); }

	std::vector<std::string> layout_names() {
		std::vector<std::string> names;
		for (int i = 0; i < ds->keyboard_get_layout_count(); i++) {
			names.push_back(ds->keyboard_get_layout_name(i).utf8().get_data());
		}
		return names;
	}
};

/* keyboard layouts */

TEST_F(DSBaseTest, LayoutsListInputModesBeforeLayoutsOnTheFirstQuery) {
	host::input_sources::_set_sources({
											  dsbase_source("us", "U.S.", { "en", "en-GB" }, DSBASE_LAYOUT),
											  dsbase_source("kotoeri", "Hiragana", { "ja" }, DSBASE_MODE),
											  dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT, "de"),
											  dsbase_source("pinyin", "Pinyin", {}, DSBASE_MODE),
									  },
			"de");
	make_base();
	EXPECT_TRUE(ds->_are_layouts_dirty()) << "nothing is listed before the first query";

	ASSERT_EQ(ds->keyboard_get_layout_count(), 4);
	EXPECT_FALSE(ds->_are_layouts_dirty());
	EXPECT_EQ(layout_names(), (std::vector<std::string>{ "Hiragana", "Pinyin", "U.S.", "German" }));
	EXPECT_EQ(ds->keyboard_get_layout_language(0), "ja");
	EXPECT_EQ(ds->keyboard_get_layout_language(1), "") << "a source without languages";
	EXPECT_EQ(ds->keyboard_get_layout_language(2), "en") << "the first of the languages";
	EXPECT_EQ(ds->keyboard_get_current_layout(), 3);
}

TEST_F(DSBaseTest, CurrentLayoutIsTheLastEntryCarryingTheCurrentName) {
	struct Case {
		const char *what;
		std::vector<host::InputSource> sources;
		const char *current_id;
		int count;
		int current;
	};
	const Case cases[] = {
		{ "no sources", {}, "", 0, 0 },
		{ "current source not enabled", { dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT), dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT) }, "palette", 2, 0 },
		{ "current is the second layout", { dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT), dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT) }, "de", 2, 1 },
		{ "two entries with the name", { dsbase_source("l.abc", "ABC", { "en" }, DSBASE_LAYOUT), dsbase_source("m.abc", "ABC", { "en" }, DSBASE_MODE), dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT) }, "m.abc", 3, 1 },
	};
	make_base();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		host::input_sources::_set_sources(c.sources, c.current_id);
		host::Notifier::distributed().post(host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
		EXPECT_EQ(ds->keyboard_get_layout_count(), c.count);
		EXPECT_EQ(ds->keyboard_get_current_layout(), c.current);
	}
}

TEST_F(DSBaseTest, LayoutIndexOutOfRangeReportsAndAnswersNothing) {
	host::input_sources::_set_sources({ dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT), dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT) }, "us");
	make_base();
	for (int index : { -1, 2 }) {
		SCOPED_TRACE(index);
		ErrorCapture capture;
		EXPECT_EQ(ds->keyboard_get_layout_name(index), "");
		EXPECT_EQ(ds->keyboard_get_layout_language(index), "");
		ds->keyboard_set_current_layout(index);
		const std::string expected = "Index p_index = " + std::to_string(index) + " is out of bounds (kbd_layouts.size() = 2).";
		EXPECT_EQ(count_text(capture, expected), 3) << ::testing::PrintToString(capture.texts());
	}
	EXPECT_EQ(host::input_sources::get_select_count(), 0);
}

TEST_F(DSBaseTest, SelectingALayoutSelectsTheLayoutThenTheInputModeOfThatName) {
	host::input_sources::_set_sources({
											  dsbase_source("m.abc", "ABC", { "en" }, DSBASE_MODE),
											  dsbase_source("l.abc", "ABC", { "en" }, DSBASE_LAYOUT),
											  dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT),
									  },
			"us");
	make_base();
	ASSERT_EQ(ds->keyboard_get_current_layout(), 2);

	std::vector<std::string> selected;
	int token = 0;
	host::Notifier::distributed().add_observer(&token, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED, [&]() {
		host::InputSource current;
		ASSERT_TRUE(host::input_sources::current(current));
		selected.push_back(current.id);
	});
	ds->keyboard_set_current_layout(0);
	EXPECT_EQ(selected, (std::vector<std::string>{ "l.abc", "m.abc" }));
	// The system's notification marked the list; the next query rebuilds it.
	EXPECT_TRUE(ds->_are_layouts_dirty());
	EXPECT_EQ(ds->keyboard_get_current_layout(), 1);

	// A name that no enabled source carries any more selects nothing.
	host::input_sources::_set_sources({ dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT) }, "us");
	selected.clear();
	ErrorCapture capture;
	ds->keyboard_set_current_layout(0);
	EXPECT_TRUE(selected.empty());
	EXPECT_TRUE(capture.errors.empty());
	host::Notifier::distributed().remove_observer(&token, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
}

TEST_F(DSBaseTest, TheListFollowsTheSystemOnlyAfterItsNotification) {
	host::input_sources::_set_sources({ dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT), dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT) }, "us");
	make_base();
	ASSERT_EQ(ds->keyboard_get_current_layout(), 0);
	EXPECT_EQ(host::Notifier::distributed().count_observers(ds), 1);

	host::input_sources::_set_sources({ dsbase_source("us", "U.S.", { "en" }, DSBASE_LAYOUT), dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT) }, "de");
	EXPECT_EQ(ds->keyboard_get_current_layout(), 0) << "no notification yet";

	host::Notifier::distributed().post(host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
	EXPECT_TRUE(ds->_are_layouts_dirty());
	EXPECT_EQ(ds->keyboard_get_current_layout(), 1);

	// The observer goes with the server: a later notification reaches nothing.
	DisplayServerMacOS *gone = ds;
	memdelete(ds);
	ds = nullptr;
	EXPECT_EQ(host::Notifier::distributed().count_observers(gone), 0);
	host::Notifier::distributed().post(host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
}

/* key translation */

TEST_F(DSBaseTest, PhysicalKeysTranslateThroughTheCurrentLayoutKeepingModifiers) {
	host::input_sources::_set_sources({ dsbase_source("de", "German", { "de" }, DSBASE_LAYOUT, "de") }, "de");
	make_base();
	struct Case {
		Key physical;
		Key expected;
	};
	const Case cases[] = {
		{ Key::NONE, Key::NONE },
		{ Key::PAUSE, Key::PAUSE },
		{ Key::Y, Key::Z },
		{ Key::Z, Key::Y },
		{ Key::A, Key::A },
		{ Key::Y | KeyModifierMask::SHIFT | KeyModifierMask::CTRL, Key::Z | KeyModifierMask::SHIFT | KeyModifierMask::CTRL },
		{ Key::Z | KeyModifierMask::ALT, Key::Y | KeyModifierMask::ALT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((uint32_t)c.physical);
		EXPECT_EQ(ds->keyboard_get_keycode_from_physical(c.physical), c.expected);
		EXPECT_EQ(ds->keyboard_get_label_from_physical(c.physical), c.expected);
	}

	// With a modifier bit PAUSE is no longer the whole value: it is translated
	// like any key (it has no macOS code) and keeps the bit.
	const Key shifted_pause = Key::PAUSE | KeyModifierMask::SHIFT;
	const Key translated = ds->keyboard_get_keycode_from_physical(shifted_pause);
	EXPECT_EQ(translated, KeyboardMapMacOS::key_for_code_in_layout(127, 0, false) | KeyModifierMask::SHIFT);
	EXPECT_NE(translated, shifted_pause);
}

/* clipboard */

Vector<uint8_t> dsbase_png(int p_width, int p_height, const Color &p_color) {
	Ref<Image> image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
	image->fill(p_color);
	Vector<uint8_t> png;
	EXPECT_EQ(PNGDriverCommon::image_to_png(image, png), OK);
	return png;
}

std::vector<uint8_t> dsbase_bytes(const Vector<uint8_t> &p_data) {
	return std::vector<uint8_t>(p_data.ptr(), p_data.ptr() + p_data.size());
}

TEST_F(DSBaseTest, ClipboardTextReplacesThePasteboardContents) {
	make_base();
	host::Pasteboard &pasteboard = host::Pasteboard::general();
	EXPECT_FALSE(ds->clipboard_has());
	EXPECT_EQ(ds->clipboard_get(), "");

	pasteboard.set_data(dsbase_bytes(dsbase_png(1, 1, Color(1, 0, 0))), host::Pasteboard::TYPE_PNG);
	EXPECT_FALSE(ds->clipboard_has()) << "an image is no text";
	EXPECT_EQ(ds->clipboard_get(), "");

	const String text = String::utf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\x89");
	ds->clipboard_set(text);
	EXPECT_EQ(pasteboard._get_item_count(), 1u);
	EXPECT_FALSE(ds->clipboard_has_image()) << "the contents were cleared first";
	EXPECT_TRUE(ds->clipboard_has());
	EXPECT_EQ(ds->clipboard_get(), text);

	const int64_t changes = pasteboard.get_change_count();
	ds->clipboard_set("");
	EXPECT_EQ(pasteboard.get_change_count(), changes + 1);
	std::vector<std::string> strings;
	ASSERT_TRUE(pasteboard.read_strings(strings));
	EXPECT_EQ(strings, (std::vector<std::string>{ "" })) << "one empty string is written";
	EXPECT_TRUE(ds->clipboard_has());
	EXPECT_EQ(ds->clipboard_get(), "");
}

TEST_F(DSBaseTest, ClipboardImageDecodesTheFirstImageTypeOnThePasteboard) {
	make_base();
	host::Pasteboard &pasteboard = host::Pasteboard::general();
	EXPECT_FALSE(ds->clipboard_has_image());
	EXPECT_TRUE(ds->clipboard_get_image().is_null());

	ds->clipboard_set("text only");
	EXPECT_FALSE(ds->clipboard_has_image());
	EXPECT_TRUE(ds->clipboard_get_image().is_null());

	pasteboard.clear_contents();
	pasteboard.set_data(dsbase_bytes(dsbase_png(3, 2, Color(0, 1, 0, 1))), host::Pasteboard::TYPE_PNG);
	EXPECT_TRUE(ds->clipboard_has_image());
	Ref<Image> image = ds->clipboard_get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 3);
	EXPECT_EQ(image->get_height(), 2);
	EXPECT_EQ(image->get_pixel(2, 1), Color(0, 1, 0, 1));

	// TIFF is asked for first: its data (which this bitmap reader cannot
	// take) wins over the PNG beside it and gives an empty image.
	pasteboard.set_data({ 'I', 'I', 42, 0, 8, 0, 0, 0 }, host::Pasteboard::TYPE_TIFF);
	EXPECT_TRUE(ds->clipboard_has_image());
	image = ds->clipboard_get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_TRUE(image->is_empty());

	pasteboard.clear_contents();
	pasteboard.set_data({ 1, 2, 3 }, host::Pasteboard::TYPE_PNG);
	image = ds->clipboard_get_image();
	ASSERT_TRUE(image.is_valid()) << "data that does not decode gives an empty image, not none";
	EXPECT_TRUE(image->is_empty());
}

/* theme */

TEST_F(DSBaseTest, DarkModeFollowsTheInterfaceStyleDefault) {
	make_base();
	EXPECT_TRUE(ds->is_dark_mode_supported());
	EXPECT_FALSE(ds->is_dark_mode()) << "without the default";
	struct Case {
		const char *style;
		bool dark;
	};
	const Case cases[] = { { "Dark", true }, { "Light", false }, { "dark", false }, { "", false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.style);
		host::system_info::defaults_set_string("AppleInterfaceStyle", c.style);
		EXPECT_EQ(ds->is_dark_mode(), c.dark);
	}
}

TEST_F(DSBaseTest, SystemColoursComeFromTheAppearanceWithFallbacks) {
	using namespace host::appearance;
	const host::RGBAColor dark_accent{ 0.25, 0.5, 0.75, 1.0 };
	const host::RGBAColor dark_background{ 0.125, 0.125, 0.125, 1.0 };
	const host::RGBAColor light_control{ 0.75, 0.75, 0.75, 0.5 };
	struct Case {
		const char *what;
		Appearance appearance;
		std::vector<std::pair<Appearance, SystemColor>> absent;
		Color accent;
		Color base;
	};
	const Case cases[] = {
		{ "light defaults", APPEARANCE_LIGHT, {}, Color(0.0f, 0.48f, 1.0f, 1.0f), Color(0.93f, 0.93f, 0.93f, 1.0f) },
		{ "dark appearance", APPEARANCE_DARK, {}, Color(0.25f, 0.5f, 0.75f, 1.0f), Color(0.125f, 0.125f, 0.125f, 1.0f) },
		{ "dark colours missing", APPEARANCE_DARK, { { APPEARANCE_DARK, COLOR_CONTROL_ACCENT }, { APPEARANCE_DARK, COLOR_WINDOW_BACKGROUND } }, Color(0.0f, 0.48f, 1.0f, 1.0f), Color(0.75f, 0.75f, 0.75f, 0.5f) },
		{ "no colours at all", APPEARANCE_LIGHT, { { APPEARANCE_LIGHT, COLOR_CONTROL_ACCENT }, { APPEARANCE_LIGHT, COLOR_WINDOW_BACKGROUND }, { APPEARANCE_LIGHT, COLOR_CONTROL } }, Color(0, 0, 0, 0), Color(0, 0, 0, 0) },
	};
	make_base();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_reset();
		_set_color(APPEARANCE_DARK, COLOR_CONTROL_ACCENT, &dark_accent);
		_set_color(APPEARANCE_DARK, COLOR_WINDOW_BACKGROUND, &dark_background);
		_set_color(APPEARANCE_LIGHT, COLOR_CONTROL, &light_control);
		_set_effective(c.appearance);
		for (const std::pair<Appearance, SystemColor> &absent : c.absent) {
			_set_color(absent.first, absent.second, nullptr);
		}
		EXPECT_EQ(ds->get_accent_color(), c.accent);
		EXPECT_EQ(ds->get_base_color(), c.base);
	}
}

TEST_F(DSBaseTest, ThemeChangeCallsTheCallbackAndReportsItsFailure) {
	make_base();
	{
		ErrorCapture capture;
		ds->emit_system_theme_changed();
		EXPECT_TRUE(capture.errors.empty()) << "no callback: nothing happens";
	}

	int calls = 0;
	ds->set_system_theme_change_callback(MacTestCallable::make([&](const Variant **, int) { calls++; }));
	ds->emit_system_theme_changed();
	EXPECT_EQ(calls, 1);

	int failing_calls = 0;
	ds->set_system_theme_change_callback(MacTestCallable::make_reporting([&]() { failing_calls++; }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS));
	ErrorCapture capture;
	ds->emit_system_theme_changed();
	ds->emit_system_theme_changed();
	EXPECT_EQ(calls, 1) << "the callback was replaced";
	EXPECT_EQ(failing_calls, 2) << "a failing callback stays registered";
	const std::string prefix = "Failed to execute system theme changed callback: ";
	std::vector<std::string> reports;
	for (const std::string &shown : capture.shown()) {
		if (shown.rfind(prefix, 0) == 0) {
			reports.push_back(shown);
		}
	}
	ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(capture.shown());
	const std::string shown = reports[0];
	EXPECT_NE(shown.find("expected 0 argument(s)"), std::string::npos) << shown;
	EXPECT_EQ(shown.back(), '.');
}

TEST_F(DSBaseTest, TheCharacterPaletteIsOrderedFront) {
	make_base();
	// The display server made the shared application.
	host::Application *app = host::Application::shared();
	ASSERT_NE(app, nullptr);
	ds->show_emoji_and_symbol_picker();
	EXPECT_EQ(app->get_character_palette_requests(), 1);
}

} // namespace
