#pragma once

// A TCP connection over IPv4 or IPv6.

#include "core/io/stream_peer_socket.h"

class StreamPeerTCP : public StreamPeerSocket {
	OVCLASS(StreamPeerTCP, StreamPeerSocket);

	// Script forms: addresses travel as text.
	Error _bind_bind(int p_port, const String &p_host);
	Error _connect_to_host_bind(const String &p_host, int p_port);
	String _get_connected_host_bind() const;

protected:
	static void _bind_methods();

public:
	void adopt_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	IPAddress get_connected_host() const;
	int get_connected_port() const;
	int get_local_port() const;
	void set_no_delay(bool p_enabled);

	StreamPeerTCP() {}
};
