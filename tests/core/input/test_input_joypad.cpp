#include "core/input/input_event.h"
#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *const TWO_IN_ONE_GUID = "030000008f0e00000300000009010000";
const char *const M30_GUID = "03000000a30c00002400000006020000";
const char *const NEOGEO_GUID = "03000000c82d00002690000000010000";

// One dispatched joypad event: button (pressed 0/1) or axis (value).
struct Seen {
	bool is_button;
	int index;
	float value;
	bool operator==(const Seen &p_other) const {
		return is_button == p_other.is_button && index == p_other.index && std::abs(value - p_other.value) < 1e-5f;
	}
};

std::ostream &operator<<(std::ostream &p_os, const Seen &p_seen) {
	return p_os << (p_seen.is_button ? "button " : "axis ") << p_seen.index << "=" << p_seen.value;
}

std::vector<Seen> seen_events;

void record_event(const Ref<InputEvent> &p_event) {
	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_valid()) {
		seen_events.push_back({ true, (int)jb->get_button_index(), jb->is_pressed() ? 1.0f : 0.0f });
	}
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_valid()) {
		seen_events.push_back({ false, (int)jm->get_axis(), jm->get_axis_value() });
	}
}

Seen seen_button(JoyButton p_button, bool p_pressed) {
	return { true, (int)p_button, p_pressed ? 1.0f : 0.0f };
}

Seen seen_axis(JoyAxis p_axis, float p_value) {
	return { false, (int)p_axis, p_value };
}

class FakeFeatures : public Input::JoypadFeatures {
public:
	bool light = false;
	std::vector<Color> colors;
	bool has_light() override { return light; }
	void set_light(Color p_color) override { colors.push_back(p_color); }
};

// What constructing Input needs: settings, engine, input map and a message queue.
// The error capture also provides the OS (tick clock, environment).
struct InputWorld {
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
	InputMap *map = nullptr;
	MessageQueue *owned_queue = nullptr;

	InputWorld() {
		register_input_event_classes();
		ClassDB::register_class<InputMap>();
		ClassDB::register_abstract_class<Input>();
		settings = memnew(ProjectSettings);
		engine = memnew(Engine);
		map = memnew(InputMap);
		owned_queue = MessageQueue::get_singleton() ? nullptr : memnew(MessageQueue);
	}
	~InputWorld() {
		MessageQueue::get_singleton()->flush();
		if (owned_queue) {
			memdelete(owned_queue);
		}
		memdelete(map);
		memdelete(engine);
		memdelete(settings);
	}
};

class InputJoypadTest : public ::testing::Test {
protected:
	InputWorld world;
	ErrorCapture &os_and_errors = world.errors;
	Input *input = nullptr;

	void SetUp() override {
		input = memnew(Input);
		input->set_event_dispatcher(&record_event);
		seen_events.clear();
	}

	void TearDown() override {
		MessageQueue::get_singleton()->flush();
		memdelete(input);
	}

	// Events wait in the buffer until flushed.
	std::vector<Seen> take() {
		input->flush_buffered_events();
		std::vector<Seen> result = seen_events;
		seen_events.clear();
		return result;
	}

	void connect(int p_device, const char *p_guid, const Dictionary &p_info = Dictionary()) {
		input->update_joy_connection(p_device, true, "Raw Name", p_guid, p_info);
	}
};

TEST_F(InputJoypadTest, ConnectionNamesGuidsAndInfo) {
	connect(0, TWO_IN_ONE_GUID);
	EXPECT_TRUE(input->is_joy_known(0));
	EXPECT_EQ(to_std(input->get_joy_name(0)), "2 In 1 Joystick");
	EXPECT_EQ(to_std(input->get_joy_guid(0)), TWO_IN_ONE_GUID);

	Dictionary handled;
	handled["mapping_handled"] = true;
	handled["vendor_id"] = 0x45e;
	connect(1, TWO_IN_ONE_GUID, handled);
	EXPECT_TRUE(input->is_joy_known(1));
	EXPECT_EQ(to_std(input->get_joy_name(1)), "Raw Name"); // The driver's mapping: no name change.
	Dictionary info = input->get_joy_info(1);
	EXPECT_FALSE(info.has("mapping_handled"));
	EXPECT_TRUE(info.has("vendor_id"));

	connect(2, "__XINPUT_DEVICE__");
	EXPECT_FALSE(input->is_joy_known(2));
	EXPECT_EQ(to_std(input->get_joy_name(2)), "Raw Name");

	// Without a GUID: hex of the low byte of each of the first 16 name characters.
	input->update_joy_connection(3, true, "Az", "");
	EXPECT_EQ(to_std(input->get_joy_guid(3)), "417a");
	input->update_joy_connection(4, true, U"ABCDEFGHIJKLMNOPQRST\u0141", "");
	EXPECT_EQ(to_std(input->get_joy_guid(4)), "4142434445464748494a4b4c4d4e4f50");

	TypedArray<int> connected = input->get_connected_joypads();
	ASSERT_EQ(connected.size(), 5);
	EXPECT_EQ(int(connected[0]), 0);
	EXPECT_EQ(int(connected[4]), 4);

	input->update_joy_connection(1, false, "", "");
	EXPECT_FALSE(input->is_joy_known(1));
	EXPECT_EQ(to_std(input->get_joy_guid(1)), "");
	EXPECT_EQ(input->get_connected_joypads().size(), 4);

	// Unknown devices: an error for guid and info, silence for the rest.
	os_and_errors.clear();
	EXPECT_EQ(to_std(input->get_joy_guid(9)), "");
	EXPECT_TRUE(input->get_joy_info(9).is_empty());
	ASSERT_EQ(os_and_errors.errors.size(), 2u);
	EXPECT_EQ(os_and_errors.errors[0].error, "Condition \"!joy_names.has(p_device)\" is true. Returning: \"\"");
	EXPECT_EQ(os_and_errors.errors[1].error, "Condition \"!joy_names.has(p_device)\" is true. Returning: Dictionary()");
	EXPECT_FALSE(input->is_joy_known(9));
	EXPECT_EQ(to_std(input->get_joy_name(8)), "");
}

TEST_F(InputJoypadTest, FreeIdsAndDisconnectionClearsState) {
	for (int i = 0; i < 16; i++) {
		ASSERT_EQ(input->find_free_joy_id(), i);
		connect(i, "unknown");
	}
	EXPECT_EQ(input->find_free_joy_id(), -1);

	// Unmapped device: raw values pass through.
	input->joy_button(5, JoyButton::B, true);
	input->joy_axis(5, JoyAxis::RIGHT_X, 0.5f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::B, true), seen_axis(JoyAxis::RIGHT_X, 0.5f) }));
	EXPECT_TRUE(input->is_joy_button_pressed(5, JoyButton::B));
	EXPECT_FLOAT_EQ(input->get_joy_axis(5, JoyAxis::RIGHT_X), 0.5f);

	input->update_joy_connection(5, false, "", "");
	EXPECT_FALSE(input->is_joy_button_pressed(5, JoyButton::B));
	EXPECT_FLOAT_EQ(input->get_joy_axis(5, JoyAxis::RIGHT_X), 0.0f);
	EXPECT_EQ(input->find_free_joy_id(), 5);

	// Raw state starts over: the same value after reconnection is reported again.
	connect(5, "unknown");
	input->joy_button(5, JoyButton::B, true);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::B, true) }));
}

TEST_F(InputJoypadTest, DisconnectionReleasesActionsHeldByTheDevice) {
	world.map->add_action("jump");
	Ref<InputEventJoypadButton> a;
	a.instantiate();
	a->set_button_index(JoyButton::A);
	a->set_device(-1); // All devices.
	world.map->action_add_event("jump", a);

	connect(0, "unknown");
	connect(1, "unknown");
	input->joy_button(0, JoyButton::A, true);
	input->flush_buffered_events();
	ASSERT_TRUE(input->is_action_pressed("jump"));

	input->update_joy_connection(1, false, "", ""); // Another device: no change.
	EXPECT_TRUE(input->is_action_pressed("jump"));
	input->update_joy_connection(0, false, "", "");
	EXPECT_FALSE(input->is_action_pressed("jump"));
}

TEST_F(InputJoypadTest, ConnectionSignalIsDeferred) {
	struct Recorder : public Object {
		std::vector<std::pair<int, bool>> calls;
		void on_changed(int p_device, bool p_connected) { calls.push_back({ p_device, p_connected }); }
	};
	Recorder recorder;
	input->connect("joy_connection_changed", callable_mp(&recorder, &Recorder::on_changed));
	connect(3, "unknown");
	input->update_joy_connection(3, false, "", "");
	EXPECT_TRUE(recorder.calls.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, bool>>{ { 3, true }, { 3, false } }));
}

TEST_F(InputJoypadTest, MappedButtonsAndAxes) {
	connect(0, TWO_IN_ONE_GUID);
	input->joy_button(0, (JoyButton)2, true); // a:b2
	input->joy_button(0, (JoyButton)2, true); // Repeated value: nothing.
	input->joy_button(0, (JoyButton)40, true); // Not in the mapping: nothing.
	input->joy_axis(0, JoyAxis::LEFT_Y, 0.25f);
	input->joy_axis(0, JoyAxis::LEFT_Y, 0.25f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::A, true), seen_axis(JoyAxis::LEFT_Y, 0.25f) }));

	// Inverted axis, and a full-range input driving a trigger.
	input->add_joy_mapping("0300000000000000000000000000beef,Test Pad,lefty:a1~,lefttrigger:a2,x:a3,", false);
	connect(1, "0300000000000000000000000000beef");
	EXPECT_EQ(to_std(input->get_joy_name(1)), "Test Pad");
	input->joy_axis(1, JoyAxis::LEFT_Y, 0.25f);
	input->joy_axis(1, JoyAxis::RIGHT_X, -1.0f); // a2
	input->joy_axis(1, JoyAxis::RIGHT_X, 0.0f);
	input->joy_axis(1, JoyAxis::RIGHT_X, 1.0f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_axis(JoyAxis::LEFT_Y, -0.25f), seen_axis(JoyAxis::TRIGGER_LEFT, 0.0f),
							  seen_axis(JoyAxis::TRIGGER_LEFT, 0.5f), seen_axis(JoyAxis::TRIGGER_LEFT, 1.0f) }));

	// A full-range axis driving a button presses it past the middle.
	input->joy_axis(1, JoyAxis::RIGHT_Y, 0.9f); // a3: 0.9 -> 0.9
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::X, true) }));
	input->joy_axis(1, JoyAxis::RIGHT_Y, 0.8f); // Still held after the flush: no event.
	EXPECT_TRUE(take().empty());
	input->joy_axis(1, JoyAxis::RIGHT_Y, -0.2f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::X, false) }));
}

TEST_F(InputJoypadTest, HalfAxesDriveDpadPairs) {
	connect(0, M30_GUID); // dpdown:+a4, dpup:-a4
	input->joy_axis(0, JoyAxis::TRIGGER_LEFT, -1.0f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::DPAD_UP, true) }));
	input->joy_axis(0, JoyAxis::TRIGGER_LEFT, 1.0f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::DPAD_DOWN, true), seen_button(JoyButton::DPAD_UP, false) }));
	input->joy_axis(0, JoyAxis::TRIGGER_LEFT, 0.3f);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::DPAD_DOWN, false) }));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::DPAD_UP));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::DPAD_DOWN));
}

TEST_F(InputJoypadTest, Hats) {
	// Without a mapping the hat drives the d-pad buttons.
	connect(0, "unknown");
	input->joy_hat_mask(0, 1);
	input->joy_hat_mask(0, 3);
	input->joy_hat_mask(0, 0);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::DPAD_UP, true), seen_button(JoyButton::DPAD_RIGHT, true),
							  seen_button(JoyButton::DPAD_UP, false), seen_button(JoyButton::DPAD_RIGHT, false) }));

	// Hat directions mapped to half axes.
	connect(1, NEOGEO_GUID);
	input->joy_hat_mask(1, 2);
	input->joy_hat_mask(1, 0);
	input->joy_hat_mask(1, 1);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_axis(JoyAxis::LEFT_X, 1.0f), seen_axis(JoyAxis::LEFT_X, 0.0f), seen_axis(JoyAxis::LEFT_Y, -1.0f) }));

	// A hat mapped to buttons.
	connect(2, TWO_IN_ONE_GUID);
	input->joy_hat_mask(2, 4 | 8);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::DPAD_DOWN, true), seen_button(JoyButton::DPAD_LEFT, true) }));
}

TEST_F(InputJoypadTest, RawIndexesOutOfRangeAreRefused) {
	connect(0, "unknown");
	input->joy_button(0, JoyButton::MAX, true);
	input->joy_button(0, JoyButton::INVALID, true);
	input->joy_axis(0, JoyAxis::MAX, 1.0f);
	input->joy_axis(0, JoyAxis::INVALID, 1.0f);
	EXPECT_TRUE(take().empty());
	ASSERT_EQ(os_and_errors.errors.size(), 4u);
	EXPECT_NE(os_and_errors.errors[0].error.find("(int)p_button"), std::string::npos);
	EXPECT_NE(os_and_errors.errors[0].error.find("(int)JoyButton::MAX"), std::string::npos);
	EXPECT_NE(os_and_errors.errors[2].error.find("(int)p_axis"), std::string::npos);
	EXPECT_NE(os_and_errors.errors[2].error.find("(int)JoyAxis::MAX"), std::string::npos);
}

TEST_F(InputJoypadTest, AddAndRemoveMappings) {
	// A duplicate GUID appended later: connected devices switch only when asked.
	connect(0, TWO_IN_ONE_GUID);
	input->add_joy_mapping(String(TWO_IN_ONE_GUID) + ",Renamed,a:b0,", false);
	EXPECT_EQ(to_std(input->get_joy_name(0)), "2 In 1 Joystick");
	connect(1, TWO_IN_ONE_GUID);
	EXPECT_EQ(to_std(input->get_joy_name(1)), "2 In 1 Joystick");
	input->add_joy_mapping(String(TWO_IN_ONE_GUID) + ",Renamed Again,a:b0,", true);
	EXPECT_EQ(to_std(input->get_joy_name(0)), "Renamed Again");
	EXPECT_EQ(to_std(input->get_joy_name(1)), "Renamed Again");
	input->joy_button(0, (JoyButton)0, true);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::A, true) }));

	// Removing every mapping of the GUID leaves the device unmapped: raw values pass through.
	input->remove_joy_mapping(TWO_IN_ONE_GUID);
	input->joy_button(0, (JoyButton)7, true);
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button((JoyButton)7, true) }));
	input->remove_joy_mapping("not-there");
}

TEST_F(InputJoypadTest, RemoveMappingRenumbersDevices) {
	// A database of ten rows whose GUID "dup" sits at 3 and 7, devices mapped to 2, 3, 5, 7, 9.
	for (int i = 0; i < ControllerMapping::get_builtin_count(); i++) {
		input->remove_joy_mapping(String(ControllerMapping::get_builtin_mapping(i)).get_slicec(',', 0));
	}
	auto guid = [](int p_index) { return (p_index == 3 || p_index == 7) ? String("dup") : "g" + String::num_int64(p_index); };
	auto add_row = [&](int p_index, bool p_update) { input->add_joy_mapping(guid(p_index) + ",Pad " + String::num_int64(p_index) + ",a:b1,", p_update); };
	for (int i = 0; i < 7; i++) {
		add_row(i, false);
	}
	input->update_joy_connection(3, true, "x", "dup"); // First match: 3.
	add_row(7, true); // Moves device 3 to 7.
	input->update_joy_connection(1, true, "x", "dup"); // First match: 3 again.
	add_row(8, false);
	add_row(9, false);
	input->update_joy_connection(0, true, "x", "g2");
	input->update_joy_connection(2, true, "x", "g5");
	input->update_joy_connection(4, true, "x", "g9");
	EXPECT_EQ(to_std(input->get_joy_name(3)), "Pad 7");
	EXPECT_EQ(to_std(input->get_joy_name(1)), "Pad 3");

	input->remove_joy_mapping("dup"); // 2, 3, 5, 7, 9 become 2, -1, 4, -1, 7.
	EXPECT_EQ(to_std(input->get_joy_name(0)), "Pad 2");
	EXPECT_EQ(to_std(input->get_joy_name(2)), "Pad 5");
	EXPECT_EQ(to_std(input->get_joy_name(4)), "Pad 9");
	for (int device = 0; device < 5; device++) {
		input->joy_button(device, (JoyButton)1, true);
	}
	// Mapped devices report A; the two that lost their mapping pass raw button 1 through.
	EXPECT_EQ(take(), (std::vector<Seen>{ seen_button(JoyButton::A, true), seen_button(JoyButton::B, true), seen_button(JoyButton::A, true),
							  seen_button(JoyButton::B, true), seen_button(JoyButton::A, true) }));
}

TEST_F(InputJoypadTest, Vibration) {
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0, 0));
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), 0u);

	input->start_joy_vibration(0, 1.5f, 0.5f);
	input->start_joy_vibration(0, 0.5f, -0.1f);
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), 0u);

	input->start_joy_vibration(0, 0.25f, 0.75f, 2.0f);
	const uint64_t first = input->get_joy_vibration_timestamp(0);
	EXPECT_GT(first, 0u);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.25f, 0.75f));
	EXPECT_FLOAT_EQ(input->get_joy_vibration_duration(0), 2.0f);

	ASSERT_TRUE(eventually([&] { return OS::get_singleton()->get_ticks_usec() > first; }));
	input->stop_joy_vibration(0);
	EXPECT_GT(input->get_joy_vibration_timestamp(0), first);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0, 0));
	EXPECT_FLOAT_EQ(input->get_joy_vibration_duration(0), 0.0f);
}

TEST_F(InputJoypadTest, Lights) {
	FakeFeatures dark;
	FakeFeatures lit;
	lit.light = true;
	input->attach_joypad_features(0, &lit); // No record yet: ignored.
	EXPECT_FALSE(input->has_joy_light(0));

	connect(0, "unknown");
	connect(1, "unknown");
	input->attach_joypad_features(0, &dark);
	input->attach_joypad_features(1, &lit);
	EXPECT_FALSE(input->has_joy_light(0));
	EXPECT_TRUE(input->has_joy_light(1));

	input->set_joy_light(0, Color(0.5, 0.5, 0.5));
	input->set_joy_light(1, Color(0.5, 0.5, 0.5, 0.5));
	input->set_joy_light(1, Color(0.02, 1.0, 0.0));
	EXPECT_TRUE(dark.colors.empty());
	ASSERT_EQ(lit.colors.size(), 2u);
	EXPECT_NEAR(lit.colors[0].r, 0.21404f, 1e-4);
	EXPECT_NEAR(lit.colors[0].b, 0.21404f, 1e-4);
	EXPECT_FLOAT_EQ(lit.colors[0].a, 0.5f);
	EXPECT_NEAR(lit.colors[1].r, 0.02f / 12.92f, 1e-6);
	EXPECT_FLOAT_EQ(lit.colors[1].g, 1.0f);

	connect(1, "unknown"); // A new connection drops the features.
	EXPECT_FALSE(input->has_joy_light(1));
}

// An OS that reads the process environment.
class EnvOS : public OS {
public:
	String get_environment(const String &p_var) const override {
		const char *value = getenv(p_var.utf8().get_data());
		return value ? String::utf8(value) : String();
	}
};

TEST(InputJoypadEnvTest, EnvironmentMappingsAndIgnoredDevices) {
	EnvOS *os = memnew(EnvOS);
	InputWorld *world = new InputWorld;
	setenv("SDL_GAMECONTROLLERCONFIG", "00000000000000000000000000000001,Env Pad,a:b3,\n\n", 1);
	setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES", "0x045e/0x028e,1234,054C/0268", 1);
	Input *input = memnew(Input);
	unsetenv("SDL_GAMECONTROLLERCONFIG");
	unsetenv("SDL_GAMECONTROLLER_IGNORE_DEVICES");

	input->update_joy_connection(0, true, "raw", "00000000000000000000000000000001");
	EXPECT_EQ(to_std(input->get_joy_name(0)), "Env Pad");
	EXPECT_TRUE(input->is_joy_known(0));

	// Queried with the ids as the devices report them.
	EXPECT_TRUE(input->should_ignore_device(0x045e, 0x028e));
	EXPECT_TRUE(input->should_ignore_device(0x054c, 0x0268));
	EXPECT_FALSE(input->should_ignore_device(0x5e04, 0x8e02));
	EXPECT_FALSE(input->should_ignore_device(0x045e, 0x028f));

	MessageQueue::get_singleton()->flush();
	memdelete(input);
	delete world;
	memdelete(os);
}

} // namespace
