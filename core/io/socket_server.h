#pragma once

// A listening stream socket that hands out accepted connections. Never blocks:
// the owner asks for pending connections from its own loop.

#include "core/io/stream_peer_socket.h"

class SocketServer : public RefCounted {
	OVCLASS(SocketServer, RefCounted);

protected:
	enum {
		MAX_PENDING_CONNECTIONS = 8
	};

	Ref<NetSocket> _sock;

	Error _bind_and_listen(const NetSocket::Address &p_addr);

	static void _bind_methods();

public:
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	bool is_connection_available() const;
	bool is_listening() const;
	void stop();

	SocketServer();
	~SocketServer() override;
};
