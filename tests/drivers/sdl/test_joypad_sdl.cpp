#include "drivers/sdl/joypad_sdl.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/variant/dictionary.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the virtual devices' callbacks received.
struct JoypadSdlCalls {
	std::vector<std::vector<int>> rumbles; // low, high
	std::vector<std::vector<int>> leds; // r, g, b
};

JoypadSdlCalls joypad_sdl_calls;

int joypad_sdl_rumble(void *, Uint16 p_low, Uint16 p_high) {
	joypad_sdl_calls.rumbles.push_back({ p_low, p_high });
	return 0;
}

int joypad_sdl_led(void *, Uint8 p_r, Uint8 p_g, Uint8 p_b) {
	joypad_sdl_calls.leds.push_back({ p_r, p_g, p_b });
	return 0;
}

// A fresh Input (with what it needs) for each test, and virtual SDL devices.
class JoypadSDLTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
	InputMap *map = nullptr;
	MessageQueue *owned_queue = nullptr;
	Input *input = nullptr;
	JoypadSDL *driver = nullptr;

	void SetUp() override {
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		register_input_event_classes();
		ClassDB::register_class<InputMap>();
		ClassDB::register_abstract_class<Input>();
		settings = memnew(ProjectSettings);
		engine = memnew(Engine);
		map = memnew(InputMap);
		owned_queue = MessageQueue::get_singleton() ? nullptr : memnew(MessageQueue);
		input = memnew(Input);
		joypad_sdl_calls = JoypadSdlCalls();
		// Virtual devices need the joystick layer before the driver starts.
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
	}

	void TearDown() override {
		if (driver) {
			memdelete(driver);
		}
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
		MessageQueue::get_singleton()->flush();
		memdelete(input);
		if (owned_queue) {
			memdelete(owned_queue);
		}
		memdelete(map);
		memdelete(engine);
		memdelete(settings);
	}

	void start() {
		driver = memnew(JoypadSDL);
		ASSERT_EQ(driver->initialize(), OK);
	}

	// Attaches a virtual device; returns its SDL instance id.
	SDL_JoystickID attach(bool p_gamepad, bool p_features, const char *p_name = "Virtual Pad") {
		SDL_VirtualJoystickDesc desc;
		SDL_zero(desc);
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = p_gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_ARCADE_STICK;
		desc.naxes = 6;
		desc.nbuttons = p_gamepad ? 15 : 140;
		desc.nhats = p_gamepad ? 0 : 2;
		desc.vendor_id = 0x1234;
		desc.product_id = 0x5678;
		desc.name = p_name;
		if (p_features) {
			desc.Rumble = &joypad_sdl_rumble;
			desc.SetLED = &joypad_sdl_led;
		}
		const int index = SDL_JoystickAttachVirtualEx(&desc);
		EXPECT_GE(index, 0) << SDL_GetError();
		return SDL_JoystickGetDeviceInstanceID(index);
	}

	void detach(SDL_JoystickID p_instance) {
		for (int i = 0; i < SDL_NumJoysticks(); i++) {
			if (SDL_JoystickGetDeviceInstanceID(i) == p_instance) {
				SDL_JoystickDetachVirtual(i);
				return;
			}
		}
		ADD_FAILURE() << "no device " << p_instance;
	}

	SDL_Joystick *joystick(SDL_JoystickID p_instance) {
		return SDL_JoystickFromInstanceID(p_instance);
	}

	void frame() {
		driver->process_events();
		input->flush_buffered_events();
	}
};

TEST_F(JoypadSDLTest, ConnectionAnnouncesNameGuidAndInfo) {
	attach(false, false, "Early Stick"); // Connected before start-up.
	start();
	ASSERT_EQ(input->get_connected_joypads().size(), 1);
	EXPECT_EQ(to_std(input->get_joy_name(0)), "Early Stick");
	const std::string guid = to_std(input->get_joy_guid(0));
	EXPECT_EQ(guid.size(), 32u);
	EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
	EXPECT_FALSE(input->is_joy_known(0));
	Dictionary info = input->get_joy_info(0);
	EXPECT_FALSE(info.has("mapping_handled"));
	EXPECT_EQ(to_std(String(info["raw_name"])), "Early Stick");
	EXPECT_EQ(to_std(String(info["vendor_id"])), std::to_string(0x1234));
	EXPECT_EQ(to_std(String(info["product_id"])), std::to_string(0x5678));
	EXPECT_FALSE(info.has("steam_input_index"));

	attach(true, false, "Late Pad");
	frame();
	ASSERT_EQ(input->get_connected_joypads().size(), 2);
	EXPECT_EQ(to_std(input->get_joy_name(1)), "Late Pad");
	EXPECT_TRUE(input->is_joy_known(1)); // The driver delivers the standard layout.
	EXPECT_FALSE(input->get_joy_info(1).has("mapping_handled"));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(JoypadSDLTest, PlainJoystickAxesButtonsAndHats) {
	start();
	const SDL_JoystickID id = attach(false, false);
	frame();
	SDL_Joystick *joy = joystick(id);
	ASSERT_NE(joy, nullptr);

	struct AxisCase {
		int raw;
		float expected;
	};
	const AxisCase cases[] = { { -32768, -1.0f }, { 32767, 1.0f }, { 0, 0.0000153f } };
	for (const AxisCase &c : cases) {
		SDL_JoystickSetVirtualAxis(joy, 1, (Sint16)c.raw);
		frame();
		EXPECT_NEAR(input->get_joy_axis(0, JoyAxis::LEFT_Y), c.expected, 1e-6f) << c.raw;
	}

	SDL_JoystickSetVirtualButton(joy, 3, SDL_PRESSED);
	SDL_JoystickSetVirtualButton(joy, 130, SDL_PRESSED); // Beyond the engine's buttons: ignored.
	frame();
	EXPECT_TRUE(input->is_joy_button_pressed(0, (JoyButton)3));
	EXPECT_TRUE(errors.errors.empty());
	SDL_JoystickSetVirtualButton(joy, 3, SDL_RELEASED);
	frame();
	EXPECT_FALSE(input->is_joy_button_pressed(0, (JoyButton)3));

	// Both hats drive the one hat state, as d-pad buttons of the raw layout.
	SDL_JoystickSetVirtualHat(joy, 1, SDL_HAT_UP | SDL_HAT_LEFT);
	frame();
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::DPAD_UP));
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::DPAD_LEFT));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::DPAD_DOWN));
}

TEST_F(JoypadSDLTest, GamepadDeliversOnlyMappedEvents) {
	start();
	const SDL_JoystickID id = attach(true, false);
	frame();
	SDL_Joystick *joy = joystick(id);
	ASSERT_NE(joy, nullptr);

	struct TriggerCase {
		int raw;
		float expected;
	};
	// SDL spreads the virtual device's full raw range over the trigger's 0 ... 32767.
	const TriggerCase cases[] = { { 32767, 1.0f }, { -32768, 0.0f } };
	for (const TriggerCase &c : cases) {
		SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, (Sint16)c.raw);
		frame();
		EXPECT_NEAR(input->get_joy_axis(0, JoyAxis::TRIGGER_RIGHT), c.expected, 1e-6f) << c.raw;
	}
	SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32768);
	frame();
	EXPECT_NEAR(input->get_joy_axis(0, JoyAxis::LEFT_X), -1.0f, 1e-6f);

	SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
	frame();
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::DPAD_UP));
	// The raw joystick numbering of the same press does not arrive as well.
	for (int b = 0; b < (int)JoyButton::MAX; b++) {
		EXPECT_EQ(input->is_joy_button_pressed(0, (JoyButton)b), b == (int)JoyButton::DPAD_UP) << b;
	}
}

TEST_F(JoypadSDLTest, DisconnectReleasesAndFreesTheId) {
	start();
	const SDL_JoystickID first = attach(false, false, "First");
	frame();
	SDL_JoystickSetVirtualButton(joystick(first), 2, SDL_PRESSED);
	SDL_JoystickSetVirtualAxis(joystick(first), 0, 32767);
	frame();
	ASSERT_TRUE(input->is_joy_button_pressed(0, (JoyButton)2));

	detach(first);
	frame();
	EXPECT_TRUE(input->get_connected_joypads().is_empty());
	EXPECT_FALSE(input->is_joy_button_pressed(0, (JoyButton)2));
	// SDL recentres the axis on removal: raw 0 is the midpoint, not exactly 0.
	EXPECT_NEAR(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.0f, 1e-4f);
	EXPECT_EQ(to_std(input->get_joy_name(0)), "");
	EXPECT_FALSE(driver->get_joypad(0).attached);

	attach(false, false, "Second"); // Reuses id 0.
	frame();
	EXPECT_EQ(to_std(input->get_joy_name(0)), "Second");
	EXPECT_TRUE(driver->get_joypad(0).attached);
}

TEST_F(JoypadSDLTest, RumbleAndLight) {
	start();
	attach(true, true);
	attach(false, false, "No Features");
	frame();
	ASSERT_TRUE(driver->get_joypad(0).supports_rumble);
	EXPECT_FALSE(driver->get_joypad(1).supports_rumble);

	input->start_joy_vibration(0, 0.5f, 1.0f, 0.25f);
	frame();
	input->stop_joy_vibration(0);
	frame();
	frame(); // No new request: nothing more reaches SDL.
	const std::vector<std::vector<int>> expected_rumbles = { { 65535, 32767 }, { 0, 0 } };
	EXPECT_EQ(joypad_sdl_calls.rumbles, expected_rumbles);

	EXPECT_TRUE(input->has_joy_light(0));
	EXPECT_FALSE(input->has_joy_light(1));
	struct LightCase {
		Color color;
		std::vector<int> expected;
	};
	const LightCase cases[] = {
		{ Color(1.0f, 0.5f, 0.0f), { 255, 128, 0 } },
		{ Color(-0.5f, 2.0f, 0.2f, 0.0f), { 0, 255, 51 } },
	};
	for (const LightCase &c : cases) {
		joypad_sdl_calls.leds.clear();
		EXPECT_TRUE(driver->get_joypad(0).set_joy_light(c.color));
		ASSERT_EQ(joypad_sdl_calls.leds.size(), 1u);
		EXPECT_EQ(joypad_sdl_calls.leds[0], c.expected);
	}
}

TEST_F(JoypadSDLTest, SeventeenthControllerIsRefused) {
	start();
	for (int i = 0; i < 17; i++) {
		attach(false, false);
	}
	frame();
	EXPECT_EQ(input->get_connected_joypads().size(), 16);
	ASSERT_EQ(errors.printed_errors.size(), 1u);
	EXPECT_NE(errors.printed_errors[0].find("joypad limit was reached"), std::string::npos);
}

TEST_F(JoypadSDLTest, DestroyingTheDriverWithdrawsItsRecords) {
	start();
	attach(true, true);
	frame();
	ASSERT_TRUE(input->has_joy_light(0));
	memdelete(driver);
	driver = nullptr;
	EXPECT_FALSE(input->has_joy_light(0));
	input->set_joy_light(0, Color(1, 1, 1)); // Must not reach the deleted record.
	EXPECT_TRUE(joypad_sdl_calls.leds.empty());
}

} // namespace
