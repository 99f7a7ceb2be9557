#pragma once

// Test side of the MIDI stand-in: the sources of the machine, forced
// failures, the state of clients, ports and connections, and sending bytes
// from a source to every port it is connected to.

#include "platform/host/midi.h"

#include <string>
#include <vector>

namespace host::testing::midi {

using host::midi::ObjectRef;
using host::midi::Status;

// Removes every client, port, source and connection and every forced failure.
void reset();

class MidiScope {
public:
	MidiScope() { reset(); }
	~MidiScope() { reset(); }
};

struct SourceOptions {
	bool can_connect = true;
	bool name_readable = true;
};

ObjectRef add_source(const std::string &p_name, SourceOptions p_options = {});
// A slot in the source list whose source is gone: get_source answers 0.
void add_missing_source();

void fail_client_create(Status p_status);
void fail_port_create(Status p_status);

int live_client_count();
int live_port_count();
int connection_count();
// Names the stand-in copied out of get_display_name; tracks that unreadable
// names are never handed out.
int names_handed_out();

// Sends the packets from the source, one packet list, to every port the
// source is connected to. Each read procedure runs on a delivery thread that
// this call waits for. Returns the number of ports reached.
int send(ObjectRef p_source, const std::vector<std::vector<uint8_t>> &p_packets);

// The packet list layout, built as the service delivers it.
std::vector<uint8_t> build_packet_list(const std::vector<std::vector<uint8_t>> &p_packets);

} // namespace host::testing::midi
