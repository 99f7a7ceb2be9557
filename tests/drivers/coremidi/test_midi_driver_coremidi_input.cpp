#include "drivers/coremidi/midi_driver_coremidi.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "platform/host/testing/midi_controls.h"
#include "tests/core/input/input_event_test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CoreMidiInputOS : public OS {};

std::vector<Ref<InputEvent>> coremidi_input_dispatched;

void coremidi_input_record(const Ref<InputEvent> &p_event) {
	coremidi_input_dispatched.push_back(p_event);
}

// Bytes from two sources reach Input's event dispatch as MIDI events of the
// right device, once Input flushes what the delivery thread handed it.
TEST(CoreMidiInputTest, MessagesArriveAsInputEvents) {
	host::testing::midi::MidiScope scope;
	MIDIDriverCoreMidi::_reset_closed_for_tests();
	register_input_event_classes();
	ClassDB::register_class<InputMap>();
	ClassDB::register_abstract_class<Input>();
	CoreMidiInputOS *os = memnew(CoreMidiInputOS);
	ProjectSettings *settings = memnew(ProjectSettings);
	Engine *engine = memnew(Engine);
	InputMap *map = memnew(InputMap);
	Input *input = memnew(Input);
	input->set_event_dispatcher(coremidi_input_record);
	coremidi_input_dispatched.clear();

	host::midi::ObjectRef keys = host::testing::midi::add_source("Keys");
	host::midi::ObjectRef pads = host::testing::midi::add_source("Pads");
	{
		MIDIDriverCoreMidi driver;
		ASSERT_EQ(driver.open(), OK);
		EXPECT_EQ(host::testing::midi::send(pads, { { 0x99, 0x24 }, { 0x7F } }), 1);
		EXPECT_EQ(host::testing::midi::send(keys, { { 0xB0, 0x40, 0x7F } }), 1);
		input->flush_buffered_events();
		driver.close();
		EXPECT_EQ(host::testing::midi::send(keys, { { 0x90, 0x3C, 0x64 } }), 0);
		input->flush_buffered_events();
	}

	ASSERT_EQ(coremidi_input_dispatched.size(), 2u);
	Ref<InputEventMIDI> first = coremidi_input_dispatched[0];
	Ref<InputEventMIDI> second = coremidi_input_dispatched[1];
	ASSERT_TRUE(first.is_valid() && second.is_valid());
	EXPECT_EQ(first->get_device(), 1);
	EXPECT_EQ(first->get_message(), MIDI_MESSAGE_NOTE_ON);
	EXPECT_EQ(first->get_channel(), 9);
	EXPECT_EQ(first->get_pitch(), 0x24);
	EXPECT_EQ(first->get_velocity(), 0x7F);
	EXPECT_EQ(second->get_device(), 0);
	EXPECT_EQ(second->get_message(), MIDI_MESSAGE_CONTROL_CHANGE);
	EXPECT_EQ(second->get_controller_number(), 0x40);
	EXPECT_EQ(second->get_controller_value(), 0x7F);

	coremidi_input_dispatched.clear();
	memdelete(input);
	memdelete(map);
	memdelete(engine);
	memdelete(settings);
	memdelete(os);
	MIDIDriverCoreMidi::_reset_closed_for_tests();
}

} // namespace
