#pragma once

// Listens on a TCP port and hands each accepted connection out as a
// connected StreamPeerTCP.

#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

class TCPServer : public SocketServer {
	OVCLASS(TCPServer, SocketServer);

	Error _listen_bind(uint16_t p_port, const String &p_bind_address);

protected:
	static void _bind_methods();

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	int get_local_port() const;
	Ref<StreamPeerTCP> take_connection();

	Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }

	TCPServer() {}
};
