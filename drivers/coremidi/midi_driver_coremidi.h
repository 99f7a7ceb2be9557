#pragma once

// MIDI input over the system MIDI service: one client and one input port,
// every source of the system connected to it at opening, and a parser per
// source that turns its bytes into MIDI input events.

#include "core/os/midi_driver.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"

#include "platform/host/midi.h"

class MIDIDriverCoreMidi : public MIDIDriver {
	host::midi::ObjectRef client = 0;
	host::midi::ObjectRef input_port = 0;

	struct InputConnection : MIDIDriver::Parser {
		host::midi::ObjectRef source;

		InputConnection(int32_t p_index, host::midi::ObjectRef p_source) :
				MIDIDriver::Parser(p_index), source(p_source) {}
	};

	Vector<InputConnection *> connections;

	// Guards core_midi_closed against the read procedure; shared by all instances.
	static Mutex mutex;
	static bool core_midi_closed;

	static void _read_packets(const host::midi::PacketList *p_packet_list, void *p_read_proc_ref_con, void *p_src_conn_ref_con);

public:
	Error open() override;
	void close() override;

	// Closing is for the whole process; tests clear it between cases.
	static void _reset_closed_for_tests();

	MIDIDriverCoreMidi() = default;
	~MIDIDriverCoreMidi() override;
};
