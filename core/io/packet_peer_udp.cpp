#include "core/io/packet_peer_udp.h"

#include "core/io/ip.h"
#include "core/io/udp_server.h"
#include "core/object/class_db_binding.h"

#include <cstring>

namespace {

constexpr int DEFAULT_QUEUE_PO2 = 16;

} // namespace

PacketPeerUDP::PacketPeerUDP() :
		_sock(NetSocket::create()) {
	receive_queue.resize(DEFAULT_QUEUE_PO2);
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}

Error PacketPeerUDP::_open_for(const IPAddress &p_addr, bool p_apply_broadcast) {
	IP::Type ip_type = NetSocket::ip_type_of(p_addr);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast_enabled);
	}
	return OK;
}

void PacketPeerUDP::_reset_queue() {
	receive_queue.clear();
	receive_queue.resize(DEFAULT_QUEUE_PO2);
	queued_packets = 0;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast_enabled = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);

	if (!_sock->is_open()) {
		const Error err = _open_for(p_multi_address, true);
		ERR_FAIL_COND_V(err != OK, err);
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

String PacketPeerUDP::_get_packet_ip() const {
	return String(get_packet_address());
}

Error PacketPeerUDP::_set_dest_address(const String &p_address, int p_port) {
	IPAddress ip;
	if (IPAddress::is_valid_text(p_address)) {
		ip = IPAddress(p_address);
	} else {
		ip = IP::get_singleton()->resolve_hostname(p_address, IP::TYPE_ANY);
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}
	return set_dest_address(ip, p_port);
}

int PacketPeerUDP::get_available_packet_count() const {
	// Polling drains the socket into the queue.
	const Error err = const_cast<PacketPeerUDP *>(this)->_poll();
	if (err != OK) {
		return -1;
	}
	return queued_packets;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queued_packets == 0) {
		return ERR_UNAVAILABLE;
	}

	uint8_t ipv6[16];
	uint32_t port = 0;
	uint32_t size = 0;
	receive_queue.read(ipv6, 16);
	packet_address.set_ipv6(ipv6);
	receive_queue.read((uint8_t *)&port, 4);
	receive_queue.read((uint8_t *)&size, 4);
	receive_queue.read(packet_data, int(size));
	packet_port = int(port);
	--queued_packets;

	*r_buffer = packet_data;
	r_buffer_size = int(size);
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

	if (!_sock->is_open()) {
		const Error err = _open_for(peer_addr, true);
		ERR_FAIL_COND_V(err != OK, err);
	}

	while (true) {
		int sent = -1;
		Error err;
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
		}
		if (err == OK) {
			return OK;
		}
		if (err != ERR_BUSY) {
			return FAILED;
		}
		if (!blocking_mode) {
			return ERR_BUSY;
		}
		// Waits for room in the send buffer instead of spinning on the socket.
		if (_sock->poll(NetSocket::POLL_WRITE, -1) != OK || !_sock->is_open()) {
			return FAILED;
		}
	}
}

int PacketPeerUDP::get_max_packet_size() const {
	return 512; // Not a real limit: datagrams of up to 64 KiB are received.
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	// The queue's capacity is a power of two that must fit a signed 32-bit size.
	ERR_FAIL_COND_V_MSG(p_recv_buffer_size < 0 || p_recv_buffer_size >= (1 << 30), ERR_INVALID_PARAMETER, "The receive buffer size must be between 0 and 2^30 - 1 (inclusive).");

	IP::Type ip_type = NetSocket::bind_ip_type_of(p_bind_address);

	Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_UDP, ip_type);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}

	_sock->set_blocking_enabled(false);
	_sock->set_broadcasting_enabled(broadcast_enabled);
	err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}

	// The smallest power of two above the size.
	int po2 = 0;
	for (int i = 30; i >= 0; i--) {
		if (p_recv_buffer_size & (1 << i)) {
			po2 = i + 1;
			break;
		}
	}
	receive_queue.clear();
	receive_queue.resize(po2);
	queued_packets = 0;
	return OK;
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		const Error err = _open_for(p_host, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
	}

	const Error err = _sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port)));
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}

	connected = true;
	peer_addr = p_host;
	peer_port = p_port;

	// Datagrams from other senders may have been queued before.
	receive_queue.clear();
	queued_packets = 0;
	return OK;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		udp_server->forget_peer(peer_addr, peer_port);
		udp_server = nullptr;
		_sock = NetSocket::create();
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	_reset_queue();
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	// Held here: closing the peer (or stopping its server) while it waits
	// replaces or closes `_sock`, which ends the wait.
	const Ref<NetSocket> sock = _sock;
	const Error err = sock->poll(NetSocket::POLL_READ, -1);
	if (err == OK && !sock->is_open()) {
		return ERR_UNAVAILABLE; // Closed while waiting: nothing to read.
	}
	return err;
}

Error PacketPeerUDP::_poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		return OK; // The server queues the packets.
	}

	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		Error err;
		if (connected) {
			err = _sock->recv(receive_buffer, PACKET_BUFFER_SIZE, read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(receive_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		}

		if (err != OK) {
			if (err == ERR_BUSY) {
				break;
			}
			return FAILED;
		}

		// A datagram that does not fit is dropped.
		queue_packet(ip, port, receive_buffer, read);
	}

	return OK;
}

Error PacketPeerUDP::queue_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_size) {
	if (int64_t(p_size) + RECORD_HEADER_SIZE > receive_queue.space_left()) {
		return ERR_OUT_OF_MEMORY;
	}
	receive_queue.write(p_ip.get_ipv6(), 16);
	receive_queue.write((const uint8_t *)&p_port, 4);
	const uint32_t size = uint32_t(p_size);
	receive_queue.write((const uint8_t *)&size, 4);
	receive_queue.write(p_buf, p_size);
	++queued_packets;
	return OK;
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

int PacketPeerUDP::get_local_port() const {
	NetSocket::Address local;
	if (_sock.is_null() || _sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

Error PacketPeerUDP::set_dest_address(const IPAddress &p_address, int p_port) {
	// Refused rather than reported as done: a connected socket only talks to its host.
	ERR_FAIL_COND_V_MSG(connected, ERR_UNAVAILABLE, "Destination address cannot be set for connected sockets");
	peer_addr = p_address;
	peer_port = p_port;
	return OK;
}

Error PacketPeerUDP::attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_addr, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_addr;
	peer_port = p_port;
	packet_address = p_addr;
	packet_port = p_port;
	return OK;
}

void PacketPeerUDP::detach_from_server() {
	udp_server = nullptr;
	_sock = NetSocket::create();
	close();
}

Error PacketPeerUDP::_bind_bind(int p_port, const String &p_bind_address, int p_recv_buffer_size) {
	return bind(p_port, IPAddress(p_bind_address), p_recv_buffer_size);
}

Error PacketPeerUDP::_connect_to_host_bind(const String &p_host, int p_port) {
	return connect_to_host(IPAddress(p_host), p_port);
}

Error PacketPeerUDP::_join_multicast_group_bind(const String &p_multi_address, const String &p_if_name) {
	return join_multicast_group(IPAddress(p_multi_address), p_if_name);
}

Error PacketPeerUDP::_leave_multicast_group_bind(const String &p_multi_address, const String &p_if_name) {
	return leave_multicast_group(IPAddress(p_multi_address), p_if_name);
}

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::_bind_bind, DEFVAL("*"), DEFVAL(65536));
	ClassDB::bind_method(D_METHOD("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(D_METHOD("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(D_METHOD("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &PacketPeerUDP::_connect_to_host_bind);
	ClassDB::bind_method(D_METHOD("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(D_METHOD("get_packet_ip"), &PacketPeerUDP::_get_packet_ip);
	ClassDB::bind_method(D_METHOD("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_dest_address", "host", "port"), &PacketPeerUDP::_set_dest_address);
	ClassDB::bind_method(D_METHOD("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(D_METHOD("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_join_multicast_group_bind);
	ClassDB::bind_method(D_METHOD("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_leave_multicast_group_bind);
}
