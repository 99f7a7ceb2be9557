#pragma once

// A stream that compresses or decompresses what is put into it, gzip or
// zlib-wrapped deflate, and collects the result in a ring buffer from which
// the get operations read.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class StreamPeerGZIP : public StreamPeer {
	OVCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // The zlib stream; null while idle.
	bool compressing = true;
	RingBuffer<uint8_t> rb;
	Vector<uint8_t> buffer;

	Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size);
	// One zlib call over the source into the scratch output room.
	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out);

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_is_deflate, int p_buffer_size = 65535);
	Error start_decompression(bool p_is_deflate, int p_buffer_size = 65535);
	Error finish();
	void clear();

	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	virtual int get_available_bytes() const override;

	StreamPeerGZIP() {}
	~StreamPeerGZIP() override;
};
