#include "core/os/keyboard.h"

#include "test_utils.h"

#include <gtest/gtest.h>

TEST(KeyboardTest, KeyNamesWithModifiers) {
	struct Case {
		uint32_t code;
		const char *text;
	} cases[] = {
		{ 'A' | (uint32_t)KeyModifierMask::SHIFT | (uint32_t)KeyModifierMask::CTRL, "Ctrl+Shift+A" },
		{ 'A' | (uint32_t)KeyModifierMask::SHIFT | (uint32_t)KeyModifierMask::CMD_OR_CTRL, "Shift+Command+A" },
		{ (uint32_t)KeyModifierMask::CMD_OR_CTRL | (uint32_t)KeyModifierMask::META, "Command+Command" },
		{ (uint32_t)KeyModifierMask::ALT | (uint32_t)Key::ESCAPE, "Option+Escape" },
		{ 0xE9, "\xC3\xA9" },
		{ 0x400001, "Escape" },
		{ 0x400071, "On-screen keyboard" },
		{ 0x2B, "Plus" },
		{ 0x10400, "\xF0\x90\x90\x80" }, // Not in the table: the character itself.
		{ 0x400040, "\xEF\xBF\xBD" }, // Beyond Unicode: the replacement character.
		{ 0, "" },
		{ (uint32_t)KeyModifierMask::KPAD, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(get_keycode_string(Key(c.code))), c.text) << std::hex << c.code;
	}
}

TEST(KeyboardTest, ParsingKeyText) {
	struct Case {
		const char *text;
		uint32_t code;
	} cases[] = {
		{ "Ctrl+Shift+A", 'A' | (uint32_t)KeyModifierMask::SHIFT | (uint32_t)KeyModifierMask::CTRL },
		{ "ctrl+shift+a", 'A' | (uint32_t)KeyModifierMask::SHIFT | (uint32_t)KeyModifierMask::CTRL },
		{ "Command+Q", 'Q' | (uint32_t)KeyModifierMask::META },
		{ "Option+kp enter", 0x400006 | (uint32_t)KeyModifierMask::ALT },
		{ "Foo+A", 'A' },
		{ "Shift+Foo", (uint32_t)KeyModifierMask::SHIFT },
		{ "Ctrl++", (uint32_t)KeyModifierMask::CTRL },
		{ "", 0 },
		{ "Nothing", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ((uint32_t)find_keycode_from_string(c.text), c.code) << c.text;
	}
	// Every named key reads back.
	for (uint32_t code : { 0x20u, 0x41u, 0x5Cu, 0xA7u, 0x400001u, 0x40003Eu, 0x40008Fu, 0x400073u, 0x7FFFFFu }) {
		EXPECT_EQ((uint32_t)find_keycode_from_string(get_keycode_string(Key(code))), code) << std::hex << code;
	}
}

TEST(KeyboardTest, CharacterKeys) {
	EXPECT_STREQ(find_key_name(Key('A' | (uint32_t)KeyModifierMask::SHIFT)), "");
	EXPECT_STREQ(find_key_name(Key::KP_ENTER), "Kp Enter");

	struct Case {
		uint32_t code;
		bool unicode;
	} cases[] = {
		{ 0x400001, false },
		{ 0x40003E, false },
		{ 0x400042, false },
		{ 0x400044, true }, // A gap in the named range.
		{ 0x400073, false },
		{ 0x400081, true },
		{ 0x7FFFFF, true },
		{ 'a', true },
		{ 0x400001 | (uint32_t)KeyModifierMask::SHIFT, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_keycode_unicode(Key(c.code)), c.unicode) << std::hex << c.code;
	}

	EXPECT_EQ(strip_control_unicode(31), 0u);
	EXPECT_EQ(strip_control_unicode(127), 0u);
	EXPECT_EQ(strip_control_unicode(U'é'), U'é');
	EXPECT_EQ(keycode_from_char('a', Key::NONE), Key::A);
	EXPECT_EQ(keycode_from_char('\t', Key::TAB), Key::TAB);
	EXPECT_EQ(keycode_from_char(U'é', Key::UNKNOWN), Key::UNKNOWN);
	EXPECT_EQ(key_label_from_char(127, Key::KEY_DELETE), Key::KEY_DELETE);
	EXPECT_EQ((uint32_t)key_label_from_char(U'é', Key::NONE), (uint32_t)U'É');
}
