#include "drivers/coremidi/midi_driver_coremidi.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstring>
#include <string>

Mutex MIDIDriverCoreMidi::mutex;
bool MIDIDriverCoreMidi::core_midi_closed = false;

void MIDIDriverCoreMidi::_read_packets(const host::midi::PacketList *p_packet_list, void *p_read_proc_ref_con, void *p_src_conn_ref_con) {
	(void)p_read_proc_ref_con;
	MutexLock lock(mutex);
	if (core_midi_closed) {
		return;
	}
	InputConnection *source = static_cast<InputConnection *>(p_src_conn_ref_con);
	const host::midi::Packet *packet = host::midi::packet_list_first(p_packet_list);
	const uint32_t count = host::midi::packet_list_count(p_packet_list);
	for (uint32_t i = 0; i < count; i++) {
		const uint8_t *data = host::midi::packet_data(packet);
		const uint16_t length = host::midi::packet_length(packet);
		for (uint16_t j = 0; j < length; j++) {
			source->parse_byte(data[j]);
		}
		packet = host::midi::packet_next(packet);
	}
}

Error MIDIDriverCoreMidi::open() {
	ERR_FAIL_COND_V_MSG(client || core_midi_closed, FAILED, "MIDIDriverCoreMidi cannot be reopened.");

	host::midi::Status result = host::midi::client_create("Orvex", &client);
	if (result != host::midi::STATUS_OK) {
		client = 0;
		ERR_PRINT("MIDIClientCreate failed, code: " + String::num_int64(result));
		return ERR_CANT_OPEN;
	}

	result = host::midi::input_port_create(client, "Orvex Input", _read_packets, this, &input_port);
	if (result != host::midi::STATUS_OK) {
		input_port = 0;
		ERR_PRINT("MIDIInputPortCreate failed, code: " + String::num_int64(result));
		return ERR_CANT_OPEN;
	}

	int32_t connection_index = 0;
	const uint64_t source_count = host::midi::get_number_of_sources();
	for (uint64_t i = 0; i < source_count; i++) {
		const host::midi::ObjectRef source = host::midi::get_source(i);
		if (source == 0) {
			continue;
		}
		InputConnection *conn = memnew(InputConnection(connection_index, source));
		if (host::midi::port_connect_source(input_port, source, conn) != host::midi::STATUS_OK) {
			memdelete(conn);
			continue;
		}
		connections.push_back(conn);

		// A name that cannot be read, or whose UTF-8 form does not fit the
		// 256-byte buffer, is listed as empty.
		char name[256] = {};
		std::string display_name;
		if (host::midi::get_display_name(source, &display_name) == host::midi::STATUS_OK && display_name.size() < sizeof(name)) {
			memcpy(name, display_name.data(), display_name.size());
		}
		connected_input_names.push_back(String::utf8(name));
		connection_index++;
	}

	return OK;
}

void MIDIDriverCoreMidi::close() {
	{
		MutexLock lock(mutex);
		core_midi_closed = true;
	}

	for (InputConnection *conn : connections) {
		host::midi::port_disconnect_source(input_port, conn->source);
		memdelete(conn);
	}
	connections.clear();
	connected_input_names.clear();

	if (input_port) {
		host::midi::port_dispose(input_port);
		input_port = 0;
	}
	if (client) {
		host::midi::client_dispose(client);
		client = 0;
	}
}

void MIDIDriverCoreMidi::_reset_closed_for_tests() {
	MutexLock lock(mutex);
	core_midi_closed = false;
}

MIDIDriverCoreMidi::~MIDIDriverCoreMidi() {
	close();
}
