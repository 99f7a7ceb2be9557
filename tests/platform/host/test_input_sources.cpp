#include "platform/host/input_sources.h"

#include "platform/host/testing/stand_in.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Modifier states: the high byte of the classic modifier word.
constexpr uint32_t kbd_state_shift = 0x02;
constexpr uint32_t kbd_state_option = 0x08;
constexpr uint32_t kbd_state_right_shift = 0x20;

struct InputSourcesTranslationCase {
	const char *layout;
	uint16_t code;
	uint32_t state;
	std::u16string text;
};

TEST(InputSourcesTranslation, KeysGiveTheLayoutsTextForTheModifierState) {
	const InputSourcesTranslationCase cases[] = {
		// Letters, digits and punctuation move between the layouts.
		{ "us", 0, 0, u"a" },
		{ "us", 0, kbd_state_shift, u"A" },
		{ "us", 0, kbd_state_right_shift, u"A" },
		{ "us", 6, 0, u"z" },
		{ "de", 6, 0, u"y" },
		{ "de", 16, kbd_state_shift, u"Z" },
		{ "us", 18, kbd_state_shift, u"!" },
		{ "us", 19, kbd_state_shift, u"@" },
		{ "de", 19, kbd_state_shift, u"\"" },
		{ "us", 41, 0, u";" },
		{ "de", 41, 0, u"\u00F6" },
		{ "de", 41, kbd_state_shift, u"\u00D6" },
		{ "de", 30, 0, u"+" },
		// Option, and Option with Shift.
		{ "us", 1, kbd_state_option, u"\u00DF" },
		{ "de", 37, kbd_state_option, u"@" },
		{ "us", 0, kbd_state_shift | kbd_state_option, u"\u00C5" },
		// Dead keys give their spacing form.
		{ "us", 14, kbd_state_option, u"\u00B4" },
		{ "de", 24, 0, u"\u00B4" },
		{ "de", 10, 0, u"^" },
		// Keys that type control characters, on every layout.
		{ "de", 36, 0, u"\r" },
		{ "us", 123, 0, u"\x1C" },
		{ "us", 126, kbd_state_shift, u"\x1E" },
		{ "us", 53, 0, u"\x1B" },
		// Modifier keys and unassigned codes type nothing.
		{ "us", 56, 0, u"" },
		{ "us", 52, 0, u"" },
	};
	for (const InputSourcesTranslationCase &c : cases) {
		std::u16string text = u"stale";
		EXPECT_EQ(host::input_sources::translate(c.layout, c.code, c.state, text), 0) << c.layout << " " << c.code;
		EXPECT_EQ(text, c.text) << c.layout << " " << c.code << " state " << c.state;
	}
}

TEST(InputSourcesTranslation, UnknownLayoutsAndCodesAreRefused) {
	std::u16string text = u"stale";
	EXPECT_NE(host::input_sources::translate("xx", 0, 0, text), 0);
	EXPECT_TRUE(text.empty());
	EXPECT_NE(host::input_sources::translate("us", 128, 0, text), 0);
	EXPECT_NE(host::input_sources::translate("", 0, 0, text), 0);
}

} // namespace
