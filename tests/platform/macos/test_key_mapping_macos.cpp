#include "platform/macos/key_mapping_macos.h"

#include "platform/host/input_sources.h"
#include "platform/host/notifier.h"
#include "tests/platform/platform_test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a German layout beside the default U.S. one.
void kbd_add_german_layout() {
	host::InputSource us;
	us.id = "com.apple.keylayout.US";
	us.localized_name = "U.S.";
	us.languages = { "en" };
	us.layout = "us";
	host::InputSource de;
	de.id = "com.apple.keylayout.German";
	de.localized_name = "German";
	de.languages = { "de" };
	de.layout = "de";
	host::input_sources::_set_sources({ us, de }, us.id);
}

class KeyMappingMacOSTest : public PlatformTest {
protected:
	void SetUp() override {
		PlatformTest::SetUp();
		KeyboardMapMacOS::build_tables();
	}
};

TEST_F(KeyMappingMacOSTest, CodesAndPhysicalKeysMapBothWays) {
	// Every code of the physical table comes back from its key, except the
	// second copies of keys that several codes give (the last code wins).
	const uint32_t last_of_key[] = { 81, 95, 55, 60, 61, 62 };
	const uint32_t shadowed[] = { 24, 43, 54, 56, 58, 59 };
	int mapped = 0;
	for (uint32_t code = 0; code <= 127; code++) {
		const Key key = KeyboardMapMacOS::physical_key_for_code(code);
		if (key == Key::NONE) {
			continue;
		}
		mapped++;
		bool is_shadowed = false;
		for (uint32_t s : shadowed) {
			is_shadowed = is_shadowed || s == code;
		}
		if (!is_shadowed) {
			EXPECT_EQ(KeyboardMapMacOS::code_for_physical_key(key), code) << "code " << code;
		}
	}
	EXPECT_EQ(mapped, 119);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(KeyboardMapMacOS::physical_key_for_code(shadowed[i]), KeyboardMapMacOS::physical_key_for_code(last_of_key[i]));
		EXPECT_EQ(KeyboardMapMacOS::code_for_physical_key(KeyboardMapMacOS::physical_key_for_code(shadowed[i])), last_of_key[i]);
	}

	struct Row {
		uint32_t code;
		Key key;
	};
	const Row physical[] = {
		{ 52, Key::NONE },
		{ 127, Key::NONE },
		{ 128, Key::NONE },
		{ 54, Key::META },
		{ 55, Key::META },
		{ 10, Key::SECTION },
		{ 71, Key::NUMLOCK },
		{ 81, Key::EQUAL },
		{ 95, Key::COMMA },
		{ 110, Key::MENU },
		{ 114, Key::INSERT },
		{ 93, Key::YEN },
		{ 126, Key::UP },
	};
	for (const Row &r : physical) {
		EXPECT_EQ(KeyboardMapMacOS::physical_key_for_code(r.code), r.key) << "code " << r.code;
	}
	const Row codes[] = {
		{ 60, Key::SHIFT },
		{ 0, Key::A },
		{ 127, Key::F21 },
		{ 127, Key::NONE },
		{ 127, Key::KP_ENTER | KeyModifierMask::SHIFT },
		{ 76, Key::KP_ENTER },
	};
	for (const Row &r : codes) {
		EXPECT_EQ(KeyboardMapMacOS::code_for_physical_key(r.key), r.code) << "key " << (uint32_t)r.key;
	}
}

TEST_F(KeyMappingMacOSTest, OnlyTheDoubledModifierKeysHaveALocation) {
	for (uint32_t code = 0; code <= 127; code++) {
		KeyLocation expected = KeyLocation::UNSPECIFIED;
		if (code == 55 || code == 56 || code == 58 || code == 59) {
			expected = KeyLocation::LEFT;
		} else if (code == 54 || code == 60 || code == 61 || code == 62) {
			expected = KeyLocation::RIGHT;
		}
		EXPECT_EQ(KeyboardMapMacOS::location_for_code(code), expected) << "code " << code;
	}
}

struct KeyMappingLayoutCase {
	const char *layout;
	uint32_t code;
	uint32_t flags;
	Key keycode;
	Key label;
};

TEST_F(KeyMappingMacOSTest, KeysFollowTheCurrentLayoutInBothForms) {
	kbd_add_german_layout();
	const KeyMappingLayoutCase cases[] = {
		// Letters take the layout's letter in both forms.
		{ "us", 0, 0, Key::A, Key::A },
		{ "us", 6, 0, Key::Z, Key::Z },
		{ "de", 6, 0, Key::Y, Key::Y },
		{ "de", 16, 0, Key::Z, Key::Z },
		// A character outside printable ASCII keeps the physical key in the
		// key-code form and is the label.
		{ "de", 41, 0, Key::SEMICOLON, Key(0xD6) },
		{ "de", 33, 0, Key::BRACKETLEFT, Key(0xDC) },
		// Dead keys count by their spacing form.
		{ "de", 24, 0, Key::EQUAL, Key(0xB4) },
		{ "de", 10, 0, Key::ASCIICIRCUM, Key::ASCIICIRCUM },
		{ "de", 30, 0, Key::PLUS, Key::PLUS },
		// Keys that type control characters keep the physical key.
		{ "us", 123, 0, Key::LEFT, Key::LEFT },
		{ "de", 36, 0, Key::ENTER, Key::ENTER },
		{ "us", 48, 0, Key::TAB, Key::TAB },
		{ "us", 56, 0, Key::SHIFT, Key::SHIFT },
		// The keypad never follows the layout.
		{ "us", 82, 0, Key::KP_0, Key::KP_0 },
		{ "de", 65, 0, Key::KP_PERIOD, Key::KP_PERIOD },
		{ "de", 81, 0, Key::EQUAL, Key::EQUAL },
		// The device-independent modifiers lie outside the second byte of the
		// flags: Shift or Option change neither form.
		{ "us", 18, 0x20000, Key::KEY_1, Key::KEY_1 },
		{ "us", 1, 0x80000, Key::S, Key::S },
		// The second byte is the key-code form's modifier state (here the
		// Shift bit of that byte); the label is always the plain key.
		{ "us", 18, 0x200, Key::EXCLAM, Key::KEY_1 },
		{ "de", 20, 0x200, Key::KEY_3, Key::KEY_3 },
		{ "us", 1, 0x800, Key::S, Key::S },
	};
	for (const KeyMappingLayoutCase &c : cases) {
		host::input_sources::select(c.layout[0] == 'u' ? "com.apple.keylayout.US" : "com.apple.keylayout.German");
		EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(c.code, c.flags, false), c.keycode) << c.layout << " code " << c.code << " flags " << c.flags;
		EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(c.code, c.flags, true), c.label) << c.layout << " code " << c.code << " flags " << c.flags;
	}
}

TEST_F(KeyMappingMacOSTest, WithoutALayoutKeysArePhysical) {
	// No current source at all, and a current source without layout data.
	host::input_sources::_set_sources({}, "");
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(6, 0, true), Key::Z);
	host::InputSource kana;
	kana.id = "com.apple.inputmethod.Kotoeri.Japanese";
	kana.type = host::InputSource::TYPE_KEYBOARD_INPUT_MODE;
	host::input_sources::_set_sources({ kana }, kana.id);
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(41, 0, true), Key::SEMICOLON);
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(41, 0, false), Key::SEMICOLON);
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(52, 0, true), Key::NONE);
}

TEST_F(KeyMappingMacOSTest, ALayoutSwitchTakesEffectAtTheNextKey) {
	kbd_add_german_layout();
	int notified = 0;
	host::Notifier::distributed().add_observer(this, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED, [&notified]() { notified++; });
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(16, 0, false), Key::Y);
	ASSERT_TRUE(host::input_sources::select("com.apple.keylayout.German"));
	EXPECT_EQ(notified, 1);
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(16, 0, false), Key::Z);
	EXPECT_FALSE(host::input_sources::select("com.apple.keylayout.Dvorak"));
	EXPECT_EQ(notified, 1);
	EXPECT_EQ(KeyboardMapMacOS::key_for_code_in_layout(16, 0, false), Key::Z);
	host::Notifier::distributed().remove_observer(this, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
}

TEST_F(KeyMappingMacOSTest, MenuKeyEquivalents) {
	struct Row {
		Key key;
		char32_t character; // 0: none
	};
	const Row rows[] = {
		{ Key::A, U'a' },
		{ Key::Z, U'z' },
		{ Key::SPACE, U' ' },
		{ Key::AT, U'@' },
		{ Key::BRACKETLEFT, U'[' },
		{ Key::QUOTELEFT, U'`' },
		{ Key::BRACELEFT, U'{' },
		{ Key::ASCIITILDE, U'~' },
		{ Key::F1, 0xF704 },
		{ Key::F35, 0xF726 },
		{ Key::ESCAPE, 0x1B },
		{ Key::BACKTAB, 0x7F },
		{ Key::KEY_DELETE, 0x7F },
		{ Key::CLEAR, 0xF739 },
		{ Key::NUMLOCK, 0xF739 },
		{ Key::HOME, 0x2196 },
		{ Key::PAGEDOWN, 0x21DF },
		{ Key::LEFT, 0x1C },
		{ Key::LAUNCH0, 0xF736 },
		// Keypad, modifier, media keys and characters outside the table.
		{ Key::KP_1, 0 },
		{ Key::KP_ENTER, 0 },
		{ Key::SHIFT, 0 },
		{ Key::VOLUMEUP, 0 },
		{ Key::LAUNCH1, 0 },
		{ Key(0x61), 0 },
		{ Key::YEN, 0 },
		{ Key::A | KeyModifierMask::META, 0 },
	};
	for (const Row &r : rows) {
		const String expected = r.character ? String::chr(r.character) : String();
		EXPECT_EQ(KeyboardMapMacOS::key_equivalent_for_key(r.key), expected) << "key " << (uint32_t)r.key;
	}
}

TEST_F(KeyMappingMacOSTest, ModifierMasksBecomeSystemFlags) {
	struct Row {
		Key mask;
		uint32_t flags;
	};
	const Row rows[] = {
		{ Key::NONE | KeyModifierMask::SHIFT | KeyModifierMask::META, 0x120000 },
		{ Key::NONE | KeyModifierMask::CMD_OR_CTRL, 0 },
		{ Key::NONE | KeyModifierMask::GROUP_SWITCH, 0 },
		{ Key::NONE | KeyModifierMask::CTRL, 0x40000 },
		{ Key::NONE | KeyModifierMask::ALT, 0x80000 },
		{ Key::NONE | KeyModifierMask::KPAD, 0x200000 },
		{ Key::A | KeyModifierMask::SHIFT | KeyModifierMask::CTRL | KeyModifierMask::ALT | KeyModifierMask::META | KeyModifierMask::KPAD, 0x3E0000 },
		{ Key::F12, 0 },
	};
	for (const Row &r : rows) {
		EXPECT_EQ(KeyboardMapMacOS::modifier_flags_for_mask(r.mask), r.flags) << "mask " << (uint32_t)r.mask;
	}
}

} // namespace
