#include "core/io/packet_peer_stream.h"

#include "core/object/class_db_binding.h"

#include <cstring>

namespace {

// The receive ring and both buffers start at 2^16 bytes ("network/limits/
// packet_peer_stream/max_buffer_po2", read when the project settings are).
constexpr int DEFAULT_MAX_BUFFER_PO2 = 16;

uint32_t decode_uint32(const uint8_t *p_arr) {
	return uint32_t(p_arr[0]) | uint32_t(p_arr[1]) << 8 | uint32_t(p_arr[2]) << 16 | uint32_t(p_arr[3]) << 24;
}

void encode_uint32(uint32_t p_value, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = uint8_t(p_value >> (8 * i));
	}
}

int power_of_two_exponent(uint32_t p_value) {
	int po2 = 0;
	while ((1u << po2) < p_value) {
		po2++;
	}
	return po2;
}

} // namespace

PacketPeerStream::PacketPeerStream() {
	const int po2 = DEFAULT_MAX_BUFFER_PO2;
	ring_buffer.resize(po2);
	input_buffer.resize(1 << po2);
	output_buffer.resize(1 << po2);
}

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	uint8_t *staging = input_buffer.ptrw();
	const Error err = peer->get_partial_data(staging, ring_buffer.space_left(), read);
	if (err) {
		return err;
	}
	if (read == 0) {
		return OK;
	}
	const int w = ring_buffer.write(staging, read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	return OK;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();

	uint32_t remaining = uint32_t(ring_buffer.data_left());
	int ofs = 0;
	int count = 0;
	while (remaining >= 4) {
		uint8_t lbuf[4];
		ring_buffer.copy(lbuf, ofs, 4);
		const uint32_t len = decode_uint32(lbuf);
		remaining -= 4;
		ofs += 4;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		ofs += int(len);
		count++;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	const int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t lbuf[4];
	ring_buffer.copy(lbuf, 0, 4);
	const uint32_t len = decode_uint32(lbuf);
	// A frame bigger than the ring can hold never completes.
	ERR_FAIL_COND_V_MSG(len > uint32_t(input_buffer.size() - 5), ERR_UNAVAILABLE, "The next frame is larger than the input buffer can ever hold.");
	ERR_FAIL_COND_V(len > uint32_t(remaining - 4), ERR_UNAVAILABLE);

	ring_buffer.advance_read(4);
	ring_buffer.read(input_buffer.ptrw(), int(len));
	*r_buffer = input_buffer.ptr();
	r_buffer_size = int(len);
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(int64_t(p_buffer_size) + 4 > output_buffer.size(), ERR_INVALID_PARAMETER);

	uint8_t *out = output_buffer.ptrw();
	encode_uint32(uint32_t(p_buffer_size), out);
	memcpy(&out[4], p_buffer, p_buffer_size);
	return peer->put_data(out, p_buffer_size + 4);
}

int PacketPeerStream::get_max_packet_size() const {
	return output_buffer.size();
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		// A new stream starts with nothing buffered.
		ring_buffer.advance_read(ring_buffer.data_left());
	}
	peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	// The rest of the range is left open; past 2^30 the sizes would overflow.
	ERR_FAIL_COND_MSG(p_max_size > (1 << 30) - 4, "Max size of input buffer size cannot exceed 2^30 - 4 bytes.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const int po2 = power_of_two_exponent(uint32_t(p_max_size + 4));
	ring_buffer.resize(po2);
	input_buffer.resize(1 << po2);
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size > (1 << 30) - 4, "Max size of output buffer size cannot exceed 2^30 - 4 bytes.");
	if (p_max_size <= -4) {
		output_buffer.clear();
		return;
	}
	output_buffer.resize(int64_t(next_power_of_2(uint32_t(p_max_size + 4))));
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}
