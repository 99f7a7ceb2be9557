#pragma once

// A Unix-domain stream connection, addressed by a socket path.

#include "core/io/stream_peer_socket.h"

class StreamPeerUDS : public StreamPeerSocket {
	OVCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
	static void _bind_methods();

public:
	void adopt_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);
	String get_connected_path() const;

	StreamPeerUDS() {}
};
