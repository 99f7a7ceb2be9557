#pragma once

// Packets over a byte stream: each travels as a little-endian 32-bit length
// and its payload. Polled: every operation first pulls what the stream has
// ready into a receive ring.

#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class PacketPeerStream : public PacketPeer {
	OVCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	// Polling fills these from const queries too.
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;

	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const override;
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	virtual int get_max_packet_size() const override;

	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const { return peer; }

	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const { return input_buffer.size() - 4; }
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const { return output_buffer.size() - 4; }

	PacketPeerStream();
};
