#pragma once

// Gives UDP a connection-like shape: every new sender heard on the listening
// socket becomes a pending PacketPeerUDP, which shares the socket and is fed
// by the server's `poll`.

#include "core/io/packet_peer_udp.h"
#include "core/templates/list.h"

class UDPServer : public RefCounted {
	OVCLASS(UDPServer, RefCounted);

	enum {
		PACKET_BUFFER_SIZE = 65536
	};

	struct PeerEntry {
		PacketPeerUDP *peer = nullptr;
		// Set while the entry is pending: the server's reference to the peer.
		Ref<PacketPeerUDP> owned;
		IPAddress ip;
		uint16_t port = 0;
	};

	uint8_t receive_buffer[PACKET_BUFFER_SIZE];
	// Peers handed out; the callers own them.
	List<PeerEntry> active_peers;
	// Peers not taken yet; the server holds their only reference.
	List<PeerEntry> pending_peers;
	int max_pending_connections = 16;
	Ref<NetSocket> _sock;

	Error _listen_bind(uint16_t p_port, const String &p_bind_address);
	static PeerEntry *_find(List<PeerEntry> &p_list, const IPAddress &p_ip, uint16_t p_port);

protected:
	static void _bind_methods();

public:
	// Removes a taken peer, matched by its sender.
	void forget_peer(const IPAddress &p_ip, int p_port);

	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	Error poll();
	int get_local_port() const;
	bool is_listening() const;
	bool is_connection_available() const;
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const { return max_pending_connections; }
	Ref<PacketPeerUDP> take_connection();
	void stop();

	UDPServer();
	~UDPServer() override;
};
