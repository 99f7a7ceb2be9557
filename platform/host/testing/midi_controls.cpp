#include "platform/host/testing/midi_controls.h"

namespace host::midi {
void _reset();
ObjectRef _add_source(const std::string &p_name, bool p_can_connect, bool p_name_readable);
void _add_missing_source();
void _fail_client_create(Status p_status);
void _fail_port_create(Status p_status);
void _counts(int *r_clients, int *r_ports, int *r_connections, int *r_names);
std::vector<uint8_t> _build_packet_list(const std::vector<std::vector<uint8_t>> &p_packets);
int _send(ObjectRef p_source, const std::vector<std::vector<uint8_t>> &p_packets);
} // namespace host::midi

namespace host::testing::midi {

void reset() {
	host::midi::_reset();
}

ObjectRef add_source(const std::string &p_name, SourceOptions p_options) {
	return host::midi::_add_source(p_name, p_options.can_connect, p_options.name_readable);
}

void add_missing_source() {
	host::midi::_add_missing_source();
}

void fail_client_create(Status p_status) {
	host::midi::_fail_client_create(p_status);
}

void fail_port_create(Status p_status) {
	host::midi::_fail_port_create(p_status);
}

int live_client_count() {
	int c, p, n, h;
	host::midi::_counts(&c, &p, &n, &h);
	return c;
}

int live_port_count() {
	int c, p, n, h;
	host::midi::_counts(&c, &p, &n, &h);
	return p;
}

int connection_count() {
	int c, p, n, h;
	host::midi::_counts(&c, &p, &n, &h);
	return n;
}

int names_handed_out() {
	int c, p, n, h;
	host::midi::_counts(&c, &p, &n, &h);
	return h;
}

int send(ObjectRef p_source, const std::vector<std::vector<uint8_t>> &p_packets) {
	return host::midi::_send(p_source, p_packets);
}

std::vector<uint8_t> build_packet_list(const std::vector<std::vector<uint8_t>> &p_packets) {
	return host::midi::_build_packet_list(p_packets);
}

} // namespace host::testing::midi
