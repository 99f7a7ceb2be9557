#include "drivers/coremidi/midi_driver_coremidi.h"

#include "core/input/input_event.h"
#include "platform/host/testing/midi_controls.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace midi_ctl = host::testing::midi;

namespace {

struct CoreMidiEvent {
	int device;
	int message;
	int channel;
	int a; // pitch, controller number or instrument
	int b; // velocity or controller value
	bool operator==(const CoreMidiEvent &) const = default;
};

std::mutex coremidi_events_mutex;
std::vector<CoreMidiEvent> coremidi_events;

void coremidi_record(const Ref<InputEvent> &p_event) {
	Ref<InputEventMIDI> m = p_event;
	ASSERT_TRUE(m.is_valid());
	int a = m->get_pitch();
	int b = m->get_velocity();
	if (m->get_message() == MIDI_MESSAGE_CONTROL_CHANGE) {
		a = m->get_controller_number();
		b = m->get_controller_value();
	} else if (m->get_message() == MIDI_MESSAGE_PROGRAM_CHANGE) {
		a = m->get_instrument();
	}
	std::lock_guard lock(coremidi_events_mutex);
	coremidi_events.push_back({ m->get_device(), int(m->get_message()), m->get_channel(), a, b });
}

std::vector<std::string> coremidi_names(const MIDIDriver &p_driver) {
	std::vector<std::string> out;
	for (const String &s : p_driver.get_connected_inputs()) {
		out.push_back(s.utf8().get_data());
	}
	return out;
}

class CoreMidiTest : public ::testing::Test {
protected:
	midi_ctl::MidiScope scope;

	void SetUp() override {
		MIDIDriverCoreMidi::_reset_closed_for_tests();
		coremidi_events.clear();
		MIDIDriver::set_event_handler(coremidi_record);
	}
	void TearDown() override {
		MIDIDriver::set_event_handler(nullptr);
		MIDIDriverCoreMidi::_reset_closed_for_tests();
	}
};

const std::vector<std::vector<uint8_t>> coremidi_note_on = { { 0x90, 0x3C, 0x64 } };

// Which sources get connected, under which device number and name.
TEST_F(CoreMidiTest, OpenConnectsEverySourceItCan) {
	struct Src {
		std::string name;
		bool missing = false;
		bool can_connect = true;
		bool name_readable = true;
	};
	struct Case {
		const char *label;
		std::vector<Src> sources;
		std::vector<std::string> names;
		std::vector<int> devices; // per source; -1 for none
	};
	const std::string too_long(300, 'x');
	const std::vector<Case> cases = {
		{ "no sources", {}, {}, {} },
		{ "failing source gives up no index", { { "A", false, false }, { "B" }, { "C" } }, { "B", "C" }, { -1, 0, 1 } },
		{ "missing source is skipped", { { "", true }, { "Keys" } }, { "Keys" }, { -1, 0 } },
		{ "non-ASCII name kept", { { "Clavier à queue – ♪" } }, { "Clavier à queue – ♪" }, { 0 } },
		{ "unreadable name is empty", { { "Hidden", false, true, false }, { "Pad" } }, { "", "Pad" }, { 0, 1 } },
		{ "name too long is empty", { { too_long } }, { "" }, { 0 } },
		{ "255-byte name fits", { { std::string(255, 'y') } }, { std::string(255, 'y') }, { 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		midi_ctl::reset();
		MIDIDriverCoreMidi::_reset_closed_for_tests();
		coremidi_events.clear();
		std::vector<host::midi::ObjectRef> refs;
		for (const Src &s : c.sources) {
			if (s.missing) {
				midi_ctl::add_missing_source();
				refs.push_back(0);
			} else {
				refs.push_back(midi_ctl::add_source(s.name, { s.can_connect, s.name_readable }));
			}
		}
		MIDIDriverCoreMidi driver;
		ASSERT_EQ(driver.open(), OK);
		EXPECT_EQ(coremidi_names(driver), c.names);
		for (size_t i = 0; i < refs.size(); i++) {
			coremidi_events.clear();
			int reached = refs[i] ? midi_ctl::send(refs[i], coremidi_note_on) : 0;
			if (c.devices[i] < 0) {
				EXPECT_EQ(reached, 0) << i;
				EXPECT_TRUE(coremidi_events.empty()) << i;
			} else {
				EXPECT_EQ(reached, 1) << i;
				EXPECT_EQ(coremidi_events, (std::vector<CoreMidiEvent>{ { c.devices[i], MIDI_MESSAGE_NOTE_ON, 0, 0x3C, 0x64 } })) << i;
			}
		}
	}
}

// Bytes are parsed in order across packets and lists, whatever the packet
// boundaries and the padding between packets.
TEST_F(CoreMidiTest, PacketsFeedTheSourceParserInOrder) {
	struct Case {
		const char *label;
		std::vector<std::vector<std::vector<uint8_t>>> lists;
		std::vector<CoreMidiEvent> events;
	};
	const CoreMidiEvent note = { 0, MIDI_MESSAGE_NOTE_ON, 0, 0x3C, 0x64 };
	const std::vector<Case> cases = {
		{ "one packet", { { { 0x90, 0x3C, 0x64 } } }, { note } },
		{ "note split over two packets", { { { 0x90, 0x3C }, { 0x64 } } }, { note } },
		{ "note split over two lists", { { { 0x90 } }, { { 0x3C, 0x64 } } }, { note } },
		{ "running status across packets",
				{ { { 0x90, 0x3C, 0x64, 0x3E }, { 0x50 } } },
				{ note, { 0, MIDI_MESSAGE_NOTE_ON, 0, 0x3E, 0x50 } } },
		{ "odd lengths and padding",
				{ { { 0xB3, 0x07, 0x7F }, { 0xC1, 0x05 }, {}, { 0xF8 }, { 0x90, 0x3C, 0x64 } } },
				{ { 0, MIDI_MESSAGE_CONTROL_CHANGE, 3, 0x07, 0x7F }, { 0, MIDI_MESSAGE_PROGRAM_CHANGE, 1, 0x05, 0 }, { 0, MIDI_MESSAGE_TIMING_CLOCK, 0, 0, 0 }, note } },
		{ "system exclusive skipped", { { { 0xF0, 0x01, 0x02 }, { 0x03, 0xF7, 0x90, 0x3C, 0x64 } } }, { note } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		midi_ctl::reset();
		MIDIDriverCoreMidi::_reset_closed_for_tests();
		coremidi_events.clear();
		host::midi::ObjectRef src = midi_ctl::add_source("Keys");
		MIDIDriverCoreMidi driver;
		ASSERT_EQ(driver.open(), OK);
		for (const auto &list : c.lists) {
			ASSERT_EQ(midi_ctl::send(src, list), 1);
		}
		EXPECT_EQ(coremidi_events, c.events);
	}
}

TEST_F(CoreMidiTest, OpenFailuresAreReported) {
	struct Case {
		const char *label;
		bool fail_client;
		bool fail_port;
		Error result;
		std::string message;
		int clients_while_open;
	};
	const std::vector<Case> cases = {
		{ "client", true, false, ERR_CANT_OPEN, "MIDIClientCreate failed, code: -6", 0 },
		{ "port", false, true, ERR_CANT_OPEN, "MIDIInputPortCreate failed, code: -6", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		midi_ctl::reset();
		MIDIDriverCoreMidi::_reset_closed_for_tests();
		midi_ctl::add_source("Keys");
		if (c.fail_client) {
			midi_ctl::fail_client_create(host::midi::STATUS_NOT_PERMITTED);
		}
		if (c.fail_port) {
			midi_ctl::fail_port_create(host::midi::STATUS_NOT_PERMITTED);
		}
		ErrorCapture capture;
		MIDIDriverCoreMidi driver;
		EXPECT_EQ(driver.open(), c.result);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.message);
		EXPECT_EQ(capture.errors[0].function, "open");
		EXPECT_EQ(midi_ctl::connection_count(), 0);
		EXPECT_TRUE(driver.get_connected_inputs().is_empty());
		EXPECT_EQ(midi_ctl::live_client_count(), c.clients_while_open);
		driver.close();
		EXPECT_EQ(midi_ctl::live_client_count(), 0);
		EXPECT_EQ(midi_ctl::live_port_count(), 0);
	}
}

TEST_F(CoreMidiTest, CannotBeReopened) {
	midi_ctl::add_source("Keys");
	for (bool close_first : { false, true }) {
		SCOPED_TRACE(close_first ? "after close" : "while open");
		MIDIDriverCoreMidi::_reset_closed_for_tests();
		MIDIDriverCoreMidi driver;
		ASSERT_EQ(driver.open(), OK);
		if (close_first) {
			driver.close();
		}
		ErrorCapture capture;
		EXPECT_EQ(driver.open(), FAILED);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"client || core_midi_closed\" is true. Returning: FAILED");
		EXPECT_EQ(capture.errors[0].message, "MIDIDriverCoreMidi cannot be reopened.");
		EXPECT_EQ(capture.errors[0].function, "open");
		EXPECT_EQ(midi_ctl::live_client_count(), close_first ? 0 : 1);
	}
}

TEST_F(CoreMidiTest, CloseReleasesEverythingAndSilencesInput) {
	host::midi::ObjectRef a = midi_ctl::add_source("A");
	host::midi::ObjectRef b = midi_ctl::add_source("B");
	MIDIDriverCoreMidi driver;
	ASSERT_EQ(driver.open(), OK);
	EXPECT_EQ(midi_ctl::connection_count(), 2);

	// Closing is process-wide: closing any instance, even one never opened,
	// makes the open one drop what is still delivered.
	{
		MIDIDriverCoreMidi other;
		other.close();
	}
	EXPECT_EQ(midi_ctl::send(a, coremidi_note_on), 1);
	EXPECT_TRUE(coremidi_events.empty());

	driver.close();
	EXPECT_EQ(midi_ctl::connection_count(), 0);
	EXPECT_EQ(midi_ctl::live_port_count(), 0);
	EXPECT_EQ(midi_ctl::live_client_count(), 0);
	EXPECT_TRUE(driver.get_connected_inputs().is_empty());
	EXPECT_EQ(midi_ctl::send(b, coremidi_note_on), 0);
	driver.close(); // a second close is harmless
}

TEST_F(CoreMidiTest, DestructorCloses) {
	midi_ctl::add_source("A");
	{
		MIDIDriverCoreMidi driver;
		ASSERT_EQ(driver.open(), OK);
		EXPECT_EQ(midi_ctl::live_client_count(), 1);
	}
	EXPECT_EQ(midi_ctl::connection_count(), 0);
	EXPECT_EQ(midi_ctl::live_port_count(), 0);
	EXPECT_EQ(midi_ctl::live_client_count(), 0);
}

} // namespace
