#pragma once

// Packets over one UDP socket. Received datagrams are drained from the socket
// whenever the peer is polled and kept with their sender in a receive queue.
// A peer made by a UDPServer shares the server's socket and is fed by it.

#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"
#include "core/templates/ring_buffer.h"

class UDPServer;

class PacketPeerUDP : public PacketPeer {
	OVCLASS(PacketPeerUDP, PacketPeer);

protected:
	enum {
		PACKET_BUFFER_SIZE = 65536,
		// Address (16), port (4) and length (4) before each queued payload.
		RECORD_HEADER_SIZE = 24,
	};

	RingBuffer<uint8_t> receive_queue;
	uint8_t receive_buffer[PACKET_BUFFER_SIZE];
	uint8_t packet_data[PACKET_BUFFER_SIZE];
	IPAddress packet_address;
	int packet_port = 0;
	int queued_packets = 0;

	IPAddress peer_addr;
	int peer_port = 0;
	bool connected = false;
	bool blocking_mode = true;
	bool broadcast_enabled = false;
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	static void _bind_methods();

	String _get_packet_ip() const;
	Error _set_dest_address(const String &p_address, int p_port);
	Error _bind_bind(int p_port, const String &p_bind_address, int p_recv_buffer_size);
	Error _connect_to_host_bind(const String &p_host, int p_port);
	Error _join_multicast_group_bind(const String &p_multi_address, const String &p_if_name);
	Error _leave_multicast_group_bind(const String &p_multi_address, const String &p_if_name);

	// Opens the socket for an address of the given kind, non-blocking.
	Error _open_for(const IPAddress &p_addr, bool p_apply_broadcast);
	void _reset_queue();
	Error _poll();

public:
	void close();
	Error wait();
	bool is_bound() const;

	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const { return connected; }

	Error set_dest_address(const IPAddress &p_address, int p_port);
	IPAddress get_packet_address() const { return packet_address; }
	int get_packet_port() const { return packet_port; }
	int get_local_port() const;

	void set_blocking_mode(bool p_enable) { blocking_mode = p_enable; }
	void set_broadcast_enabled(bool p_enabled);
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	// Driven by the owning UDPServer.
	Error attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_addr, uint16_t p_port, UDPServer *p_server);
	void detach_from_server();
	Error queue_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_size);

	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	PacketPeerUDP();
	~PacketPeerUDP() override;
};
