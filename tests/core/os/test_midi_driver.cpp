#include "core/os/midi_driver.h"

#include "core/input/input_event.h"
#include "core/os/os.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fields of one dispatched event.
struct SentEvent {
	int device = 0;
	int channel = 0;
	int message = 0;
	int pitch = 0;
	int velocity = 0;
	int instrument = 0;
	int pressure = 0;
	int controller_number = 0;
	int controller_value = 0;

	bool operator==(const SentEvent &p_other) const = default;
};

std::ostream &operator<<(std::ostream &p_stream, const SentEvent &p_ev) {
	return p_stream << "{dev " << p_ev.device << " ch " << p_ev.channel << " msg " << p_ev.message << " pitch " << p_ev.pitch
					<< " vel " << p_ev.velocity << " instr " << p_ev.instrument << " press " << p_ev.pressure
					<< " cc " << p_ev.controller_number << "=" << p_ev.controller_value << "}";
}

std::vector<SentEvent> sent;

void record_event(const Ref<InputEvent> &p_event) {
	Ref<InputEventMIDI> midi = p_event;
	ASSERT_TRUE(midi.is_valid());
	sent.push_back({ midi->get_device(), midi->get_channel(), (int)midi->get_message(), midi->get_pitch(), midi->get_velocity(),
			midi->get_instrument(), midi->get_pressure(), midi->get_controller_number(), midi->get_controller_value() });
}

class TestMIDIDriver : public MIDIDriver {
public:
	int opened = 0;
	int closed = 0;
	virtual Error open() override {
		opened++;
		connected_input_names.push_back("Keys");
		return OK;
	}
	virtual void close() override { closed++; }
};

class MIDIDriverTest : public ::testing::Test {
protected:
	void SetUp() override {
		sent.clear();
		MIDIDriver::set_event_handler(&record_event);
	}
	void TearDown() override { MIDIDriver::set_event_handler(nullptr); }

	static std::vector<SentEvent> feed(std::initializer_list<uint8_t> p_bytes, int p_device = 0) {
		sent.clear();
		MIDIDriver::Parser parser(p_device);
		for (uint8_t b : p_bytes) {
			parser.parse_byte(b);
		}
		return sent;
	}
};

SentEvent ev(int p_channel, int p_message) {
	SentEvent e;
	e.channel = p_channel;
	e.message = p_message;
	return e;
}

SentEvent note(int p_message, int p_channel, int p_pitch, int p_velocity) {
	SentEvent e = ev(p_channel, p_message);
	e.pitch = p_pitch;
	e.velocity = p_velocity;
	return e;
}

TEST_F(MIDIDriverTest, ExpectedDataCounts) {
	struct Case {
		uint8_t type;
		uint8_t count;
	};
	const Case cases[] = {
		{ 0, 0 }, { 8, 2 }, { 9, 2 }, { 10, 2 }, { 11, 2 }, { 12, 1 }, { 13, 1 }, { 14, 2 },
		{ 0xF0, 0 }, { 0xF1, 1 }, { 0xF2, 2 }, { 0xF3, 1 }, { 0xF4, 0 }, { 0xF6, 0 }, { 0xF8, 0 }, { 0xFF, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(MIDIDriver::Parser::expected_data(c.type), c.count) << int(c.type);
	}
}

TEST_F(MIDIDriverTest, ParsesByteStreams) {
	SentEvent cc = ev(2, MIDI_MESSAGE_CONTROL_CHANGE);
	cc.controller_number = 7;
	cc.controller_value = 127;
	SentEvent at = ev(4, MIDI_MESSAGE_AFTERTOUCH);
	at.pitch = 60;
	at.pressure = 33;
	SentEvent program = ev(5, MIDI_MESSAGE_PROGRAM_CHANGE);
	program.instrument = 7;
	SentEvent chan_pressure = ev(15, MIDI_MESSAGE_CHANNEL_PRESSURE);
	chan_pressure.pressure = 90;
	SentEvent bend = ev(1, MIDI_MESSAGE_PITCH_BEND);
	bend.pitch = 8192;
	SentEvent bend_max = ev(0, MIDI_MESSAGE_PITCH_BEND);
	bend_max.pitch = 16383;

	struct Case {
		const char *name;
		std::initializer_list<uint8_t> bytes;
		std::vector<SentEvent> events;
	};
	const Case cases[] = {
		{ "note on, then running status", { 0x90, 0x3C, 0x64, 0x3E, 0x00 }, { note(9, 0, 60, 100), note(9, 0, 62, 0) } },
		{ "note off", { 0x83, 0x40, 0x10 }, { note(8, 3, 64, 16) } },
		{ "aftertouch", { 0xA4, 0x3C, 0x21 }, { at } },
		{ "control change", { 0xB2, 0x07, 0x7F }, { cc } },
		{ "program change, running", { 0xC5, 0x07 }, { program } },
		{ "channel pressure", { 0xDF, 0x5A }, { chan_pressure } },
		{ "pitch bend", { 0xE1, 0x00, 0x40 }, { bend } },
		{ "pitch bend max", { 0xE0, 0x7F, 0x7F }, { bend_max } },
		{ "sysex skipped", { 0xF0, 0x7E, 0x01, 0xF7 }, {} },
		{ "clock inside sysex", { 0xF0, 0x7E, 0xF8, 0x01, 0xF7 }, { ev(0, MIDI_MESSAGE_TIMING_CLOCK) } },
		{ "clock inside a note", { 0x90, 0x3C, 0xF8, 0x64 }, { ev(0, MIDI_MESSAGE_TIMING_CLOCK), note(9, 0, 60, 100) } },
		{ "song position clears status", { 0xF2, 0x10, 0x20, 0x30 }, { ev(0, MIDI_MESSAGE_SONG_POSITION_POINTER) } },
		{ "song select", { 0xF3, 0x05 }, { ev(0, MIDI_MESSAGE_SONG_SELECT) } },
		{ "quarter frame", { 0xF1, 0x05 }, { ev(0, MIDI_MESSAGE_QUARTER_FRAME) } },
		{ "tune request at once", { 0xF6 }, { ev(0, MIDI_MESSAGE_TUNE_REQUEST) } },
		{ "undefined system status ends running status", { 0x90, 0x3C, 0xF4, 0x64, 0x01 }, { ev(0, 0xF4) } },
		{ "data before any status", { 0x3C, 0x64 }, {} },
		{ "data after sysex end", { 0xF0, 0xF7, 0x10, 0x20 }, {} },
		{ "new status restarts the message", { 0x90, 0x3C, 0x91, 0x3D, 0x7F }, { note(9, 1, 61, 127) } },
		{ "real-time bytes", { 0xFA, 0xFB, 0xFC, 0xFE, 0xFF }, { ev(0, 0xFA), ev(0, 0xFB), ev(0, 0xFC), ev(0, 0xFE), ev(0, 0xFF) } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(feed(c.bytes), c.events) << c.name;
	}
}

TEST_F(MIDIDriverTest, StateSurvivesPacketsAndDeviceIsCopied) {
	MIDIDriver::Parser parser(3);
	parser.parse_byte(0x90);
	parser.parse_byte(0x3C);
	EXPECT_TRUE(sent.empty());
	parser.parse_byte(0x64);
	ASSERT_EQ(sent.size(), 1u);
	SentEvent expected = note(9, 0, 60, 100);
	expected.device = 3;
	EXPECT_EQ(sent[0], expected);
}

TEST_F(MIDIDriverTest, ShortDataIsRefused) {
	const uint8_t one = 0x3C;
	ErrorCapture capture;
	MIDIDriver::send_event(0, 0x90, &one, 1);
	MIDIDriver::send_event(0, 0xF2, nullptr, 0);
	EXPECT_TRUE(sent.empty());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
	EXPECT_EQ(capture.errors[0].function, "send_event");
	EXPECT_EQ(capture.errors[0].file, "core/os/midi_driver.cpp");

	// Enough data, or a message without data, is sent.
	MIDIDriver::send_event(0, 0xC0, &one, 1);
	MIDIDriver::send_event(0, 0xF8);
	EXPECT_EQ(sent.size(), 2u);
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(MIDIDriverTest, UnhandledEventsAreDropped) {
	MIDIDriver::set_event_handler(nullptr);
	ErrorCapture capture;
	feed({ 0x90, 0x3C, 0x64 });
	EXPECT_TRUE(sent.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(MIDIDriverTest, SingletonAndOSEntryPoints) {
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		ErrorCapture capture; // Creates an OS while alive.
		EXPECT_TRUE(OS::get_singleton()->get_connected_midi_inputs().is_empty());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_NE(capture.shown()[0].find("MIDI input isn't supported on"), std::string::npos);

		TestMIDIDriver *driver = new TestMIDIDriver;
		EXPECT_EQ(MIDIDriver::get_singleton(), driver);
		OS::get_singleton()->open_midi_inputs();
		OS::get_singleton()->close_midi_inputs();
		EXPECT_EQ(driver->opened, 1);
		EXPECT_EQ(driver->closed, 1);
		Vector<String> names = OS::get_singleton()->get_connected_midi_inputs();
		ASSERT_EQ(names.size(), 1);
		EXPECT_EQ(names[0], String("Keys"));
		EXPECT_EQ(capture.errors.size(), 1u);
		delete driver;
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

} // namespace
