#pragma once

// The base of the platform's MIDI input: the names of the connected inputs,
// opening and closing them, and the byte-stream parser that turns the raw
// bytes of each input into MIDI input events.

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class InputEvent;
template <typename T>
class Ref;

class MIDIDriver {
	static MIDIDriver *singleton;

public:
	// Receives every event that send_event builds. The input singleton
	// installs it; while it is unset events are dropped.
	typedef void (*EventHandler)(const Ref<InputEvent> &p_event);

	class Parser {
	public:
		// Number of data bytes a message of this type carries.
		static uint8_t expected_data(uint8_t p_msg_type);

		// Feeds one received byte, in arrival order.
		void parse_byte(uint8_t p_byte);

		explicit Parser(int32_t p_device_index = 0) :
				device_index(p_device_index) {}
		virtual ~Parser() {}

	private:
		int32_t device_index = 0;
		uint8_t status = 0;
		uint8_t data_buffer[2] = {};
		size_t received_data_len = 0;
		bool skipping_sys_ex = false;
	};

	static MIDIDriver *get_singleton();
	static void set_event_handler(EventHandler p_handler);

	// Builds one event from a complete message and hands it on.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, size_t p_data_len = 0);

	virtual Error open() = 0;
	virtual void close() = 0;

	Vector<String> get_connected_inputs() const;

	MIDIDriver();
	virtual ~MIDIDriver();

protected:
	Vector<String> connected_input_names;
};
