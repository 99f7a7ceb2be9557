#pragma once

// Stand-in for the system MIDI service: one client with input ports, the
// sources of the machine, connections from sources to ports and display
// names. Every call answers a status code; 0 is success. Received bytes reach
// a port's read procedure as a packet list on a delivery thread.

#include <cstdint>
#include <string>

namespace host::midi {

typedef uint32_t ObjectRef;
typedef int32_t Status;

enum : Status {
	STATUS_OK = 0,
	STATUS_INVALID_CLIENT = -1,
	STATUS_INVALID_PORT = -2,
	STATUS_NO_CONNECTION = -3,
	STATUS_UNKNOWN_ENDPOINT = -4,
	STATUS_UNKNOWN_PROPERTY = -5,
	STATUS_NOT_PERMITTED = -6,
};

// A packet list: a 32-bit packet count, then the packets. A packet is an
// 8-byte time stamp, a 16-bit data length and the data; the next packet
// starts at the first 4-byte boundary after the data.
struct PacketList;
struct Packet;

uint32_t packet_list_count(const PacketList *p_list);
const Packet *packet_list_first(const PacketList *p_list);
uint16_t packet_length(const Packet *p_packet);
const uint8_t *packet_data(const Packet *p_packet);
const Packet *packet_next(const Packet *p_packet);

// p_port_context is the port's context, p_source_context the one given when
// the source was connected.
typedef void (*ReadProc)(const PacketList *p_list, void *p_port_context, void *p_source_context);

Status client_create(const std::string &p_name, ObjectRef *r_client);
Status client_dispose(ObjectRef p_client);
Status input_port_create(ObjectRef p_client, const std::string &p_name, ReadProc p_read, void *p_port_context, ObjectRef *r_port);
Status port_dispose(ObjectRef p_port);

uint64_t get_number_of_sources();
// 0 when the index is out of range or the source is gone.
ObjectRef get_source(uint64_t p_index);

Status port_connect_source(ObjectRef p_port, ObjectRef p_source, void *p_source_context);
Status port_disconnect_source(ObjectRef p_port, ObjectRef p_source);

// The display name in UTF-8.
Status get_display_name(ObjectRef p_object, std::string *r_name);

} // namespace host::midi
