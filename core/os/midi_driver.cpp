#include "core/os/midi_driver.h"

#include "core/input/input_event.h"
#include "core/string/print_string.h"

#include <atomic>

namespace {

// Set from the main thread, read on the driver's receiving thread.
std::atomic<MIDIDriver::EventHandler> event_handler{ nullptr };

// 0 for a data byte, the high nibble for a channel message, the whole byte
// for a system message.
uint8_t _get_message_type(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return 0;
	}
	if (p_status_byte < 0xF0) {
		return p_status_byte >> 4;
	}
	return p_status_byte;
}

} // namespace

MIDIDriver *MIDIDriver::singleton = nullptr;

MIDIDriver *MIDIDriver::get_singleton() {
	return singleton;
}

void MIDIDriver::set_event_handler(EventHandler p_handler) {
	event_handler.store(p_handler);
}

uint8_t MIDIDriver::Parser::expected_data(uint8_t p_msg_type) {
	switch (p_msg_type) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
		case MIDI_MESSAGE_AFTERTOUCH:
		case MIDI_MESSAGE_CONTROL_CHANGE:
		case MIDI_MESSAGE_PITCH_BEND:
		case MIDI_MESSAGE_SONG_POSITION_POINTER:
			return 2;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
		case MIDI_MESSAGE_QUARTER_FRAME:
		case MIDI_MESSAGE_SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

void MIDIDriver::Parser::parse_byte(uint8_t p_byte) {
	if (p_byte >= 0xF8) {
		// Real-time bytes may arrive anywhere, even inside a system exclusive
		// message; they leave the parser state alone.
		send_event(device_index, p_byte);
		return;
	}

	if (p_byte == 0xF0) {
		status = 0xF0;
		skipping_sys_ex = true;
		return;
	}

	if (p_byte == 0xF7) {
		status = 0;
		skipping_sys_ex = false;
		return;
	}

	if (p_byte >= 0x80) {
		skipping_sys_ex = false;
		received_data_len = 0;
		status = 0;
		if (expected_data(_get_message_type(p_byte)) > 0) {
			status = p_byte;
		} else {
			send_event(device_index, p_byte);
		}
		return;
	}

	if (skipping_sys_ex) {
		return;
	}
	const uint8_t expected = expected_data(_get_message_type(status));
	if (expected == 0 || received_data_len >= expected) {
		return;
	}
	data_buffer[received_data_len] = p_byte;
	received_data_len++;
	if (received_data_len == expected) {
		send_event(device_index, status, data_buffer, expected);
		received_data_len = 0;
		if (status >= 0xF0) {
			// System messages have no running status.
			status = 0;
		}
	}
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, size_t p_data_len) {
	const uint8_t msg = _get_message_type(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(msg < 0xF ? (p_status & 0xF) : 0);
	event->set_message((MIDIMessage)msg);
	switch (msg) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDI_MESSAGE_AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDI_MESSAGE_CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDI_MESSAGE_PITCH_BEND:
			event->set_pitch((p_data[1] << 7) | p_data[0]);
			break;
		default:
			break;
	}

	EventHandler handler = event_handler.load();
	if (handler == nullptr) {
		print_verbose("MIDI event dropped: no input handler is installed.");
		return;
	}
	handler(event);
}

Vector<String> MIDIDriver::get_connected_inputs() const {
	return connected_input_names;
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
