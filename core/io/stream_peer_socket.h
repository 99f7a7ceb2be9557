#pragma once

// A connection-oriented byte stream over one platform socket. Connecting is
// non-blocking and advances through `poll`, with a deadline; reads and writes
// map onto the blocking and partial operations of StreamPeer.

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

// The result type of `get_status` as older native extensions knew it.
namespace compat::StreamPeerTCP {
enum Status : int32_t;
} // namespace compat::StreamPeerTCP

class StreamPeerSocket : public StreamPeer {
	OVCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	// In milliseconds of OS::get_ticks_msec; only consulted while connecting.
	uint64_t timeout = 0;
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	// The engine clock in milliseconds.
	static uint64_t _get_ticks_msec();
	// Starts connecting the open socket with a deadline; the socket's error
	// when it refuses at once.
	Error _start_connect(const NetSocket::Address &p_addr, int p_timeout_seconds);

	compat::StreamPeerTCP::Status _get_status_bind_compat() const;

	static void _bind_methods();

public:
	virtual void adopt_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) = 0;

	Error poll();
	Status get_status() const { return status; }
	void disconnect_from_host();
	Error wait(NetSocket::PollKind p_type, int p_timeout = 0);

	int get_available_bytes() const override;
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	StreamPeerSocket();
	~StreamPeerSocket() override;
};

VARIANT_ENUM_CAST(StreamPeerSocket::Status);
