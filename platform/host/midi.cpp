#include "platform/host/midi.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace host::midi {

namespace {

struct SourceRecord {
	ObjectRef ref = 0; // 0: the slot's source is gone
	std::string name;
	bool can_connect = true;
	bool name_readable = true;
};

struct PortRecord {
	ObjectRef ref = 0;
	ObjectRef client = 0;
	ReadProc read = nullptr;
	void *context = nullptr;
};

struct ConnectionRecord {
	ObjectRef port = 0;
	ObjectRef source = 0;
	void *context = nullptr;
};

struct State {
	std::mutex mutex;
	ObjectRef next_ref = 1;
	std::vector<ObjectRef> clients;
	std::vector<PortRecord> ports;
	std::vector<SourceRecord> sources;
	std::vector<ConnectionRecord> connections;
	Status client_failure = STATUS_OK;
	Status port_failure = STATUS_OK;
	int names_handed_out = 0;
};

State &state() {
	static State s;
	return s;
}

bool has_client(const State &p_state, ObjectRef p_client) {
	for (ObjectRef c : p_state.clients) {
		if (c == p_client) {
			return true;
		}
	}
	return false;
}

PortRecord *find_port(State &p_state, ObjectRef p_port) {
	for (PortRecord &p : p_state.ports) {
		if (p.ref == p_port) {
			return &p;
		}
	}
	return nullptr;
}

SourceRecord *find_source(State &p_state, ObjectRef p_source) {
	if (p_source == 0) {
		return nullptr;
	}
	for (SourceRecord &s : p_state.sources) {
		if (s.ref == p_source) {
			return &s;
		}
	}
	return nullptr;
}

constexpr size_t PACKET_HEADER = 10; // time stamp (8) and length (2)

} // namespace

uint32_t packet_list_count(const PacketList *p_list) {
	uint32_t count;
	memcpy(&count, p_list, sizeof(count));
	return count;
}

const Packet *packet_list_first(const PacketList *p_list) {
	return reinterpret_cast<const Packet *>(reinterpret_cast<const uint8_t *>(p_list) + 4);
}

uint16_t packet_length(const Packet *p_packet) {
	uint16_t length;
	memcpy(&length, reinterpret_cast<const uint8_t *>(p_packet) + 8, sizeof(length));
	return length;
}

const uint8_t *packet_data(const Packet *p_packet) {
	return reinterpret_cast<const uint8_t *>(p_packet) + PACKET_HEADER;
}

const Packet *packet_next(const Packet *p_packet) {
	uintptr_t end = reinterpret_cast<uintptr_t>(packet_data(p_packet)) + packet_length(p_packet);
	return reinterpret_cast<const Packet *>((end + 3) & ~uintptr_t(3));
}

Status client_create(const std::string &p_name, ObjectRef *r_client) {
	(void)p_name;
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (s.client_failure != STATUS_OK) {
		return s.client_failure;
	}
	*r_client = s.next_ref++;
	s.clients.push_back(*r_client);
	return STATUS_OK;
}

Status client_dispose(ObjectRef p_client) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (!has_client(s, p_client)) {
		return STATUS_INVALID_CLIENT;
	}
	// Disposing of a client takes its ports and their connections with it.
	for (size_t i = s.ports.size(); i-- > 0;) {
		if (s.ports[i].client == p_client) {
			ObjectRef port = s.ports[i].ref;
			std::erase_if(s.connections, [port](const ConnectionRecord &c) { return c.port == port; });
			s.ports.erase(s.ports.begin() + i);
		}
	}
	std::erase(s.clients, p_client);
	return STATUS_OK;
}

Status input_port_create(ObjectRef p_client, const std::string &p_name, ReadProc p_read, void *p_port_context, ObjectRef *r_port) {
	(void)p_name;
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (!has_client(s, p_client)) {
		return STATUS_INVALID_CLIENT;
	}
	if (s.port_failure != STATUS_OK) {
		return s.port_failure;
	}
	*r_port = s.next_ref++;
	s.ports.push_back({ *r_port, p_client, p_read, p_port_context });
	return STATUS_OK;
}

Status port_dispose(ObjectRef p_port) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (!find_port(s, p_port)) {
		return STATUS_INVALID_PORT;
	}
	std::erase_if(s.connections, [p_port](const ConnectionRecord &c) { return c.port == p_port; });
	std::erase_if(s.ports, [p_port](const PortRecord &p) { return p.ref == p_port; });
	return STATUS_OK;
}

uint64_t get_number_of_sources() {
	State &s = state();
	std::lock_guard lock(s.mutex);
	return s.sources.size();
}

ObjectRef get_source(uint64_t p_index) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	return p_index < s.sources.size() ? s.sources[p_index].ref : 0;
}

Status port_connect_source(ObjectRef p_port, ObjectRef p_source, void *p_source_context) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (!find_port(s, p_port)) {
		return STATUS_INVALID_PORT;
	}
	SourceRecord *source = find_source(s, p_source);
	if (!source) {
		return STATUS_UNKNOWN_ENDPOINT;
	}
	if (!source->can_connect) {
		return STATUS_NOT_PERMITTED;
	}
	s.connections.push_back({ p_port, p_source, p_source_context });
	return STATUS_OK;
}

Status port_disconnect_source(ObjectRef p_port, ObjectRef p_source) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	if (!find_port(s, p_port)) {
		return STATUS_INVALID_PORT;
	}
	size_t removed = std::erase_if(s.connections, [&](const ConnectionRecord &c) { return c.port == p_port && c.source == p_source; });
	return removed ? STATUS_OK : STATUS_NO_CONNECTION;
}

Status get_display_name(ObjectRef p_object, std::string *r_name) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	SourceRecord *source = find_source(s, p_object);
	if (!source) {
		return STATUS_UNKNOWN_ENDPOINT;
	}
	if (!source->name_readable) {
		return STATUS_UNKNOWN_PROPERTY;
	}
	*r_name = source->name;
	s.names_handed_out++;
	return STATUS_OK;
}

// Test side.

void _reset() {
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.clients.clear();
	s.ports.clear();
	s.sources.clear();
	s.connections.clear();
	s.client_failure = STATUS_OK;
	s.port_failure = STATUS_OK;
	s.names_handed_out = 0;
}

ObjectRef _add_source(const std::string &p_name, bool p_can_connect, bool p_name_readable) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	ObjectRef ref = s.next_ref++;
	s.sources.push_back({ ref, p_name, p_can_connect, p_name_readable });
	return ref;
}

void _add_missing_source() {
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.sources.push_back({});
}

void _fail_client_create(Status p_status) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.client_failure = p_status;
}

void _fail_port_create(Status p_status) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.port_failure = p_status;
}

void _counts(int *r_clients, int *r_ports, int *r_connections, int *r_names) {
	State &s = state();
	std::lock_guard lock(s.mutex);
	*r_clients = int(s.clients.size());
	*r_ports = int(s.ports.size());
	*r_connections = int(s.connections.size());
	*r_names = s.names_handed_out;
}

std::vector<uint8_t> _build_packet_list(const std::vector<std::vector<uint8_t>> &p_packets) {
	std::vector<uint8_t> list(4, 0);
	uint32_t count = uint32_t(p_packets.size());
	memcpy(list.data(), &count, 4);
	uint64_t time_stamp = 0;
	for (const std::vector<uint8_t> &packet : p_packets) {
		size_t at = list.size();
		uint16_t length = uint16_t(packet.size());
		list.resize(at + PACKET_HEADER + length);
		memcpy(list.data() + at, &time_stamp, 8);
		memcpy(list.data() + at + 8, &length, 2);
		if (length) {
			memcpy(list.data() + at + PACKET_HEADER, packet.data(), length);
		}
		list.resize((list.size() + 3) & ~size_t(3), 0);
		time_stamp++;
	}
	return list;
}

int _send(ObjectRef p_source, const std::vector<std::vector<uint8_t>> &p_packets) {
	struct Target {
		ReadProc read;
		void *port_context;
		void *source_context;
	};
	std::vector<Target> targets;
	{
		State &s = state();
		std::lock_guard lock(s.mutex);
		for (const ConnectionRecord &c : s.connections) {
			if (c.source != p_source) {
				continue;
			}
			PortRecord *port = find_port(s, c.port);
			if (port && port->read) {
				targets.push_back({ port->read, port->context, c.context });
			}
		}
	}
	std::vector<uint8_t> bytes = _build_packet_list(p_packets);
	// Keep the list 4-byte aligned, as the packet boundaries are.
	std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
	memcpy(aligned.data(), bytes.data(), bytes.size());
	const PacketList *list = reinterpret_cast<const PacketList *>(aligned.data());
	for (const Target &t : targets) {
		std::thread delivery([&t, list]() { t.read(list, t.port_context, t.source_context); });
		delivery.join();
	}
	return int(targets.size());
}

} // namespace host::midi
