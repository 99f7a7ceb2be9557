#pragma once

// A message-oriented transport: whole packets in, whole packets out. Byte
// arrays and encoded values travel on top of the four operations that each
// transport supplies.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class PacketPeer : public RefCounted {
	OVCLASS(PacketPeer, RefCounted);

	Variant _bnd_get_var(bool p_allow_objects = false);
	Vector<uint8_t> _get_packet();
	Error _put_packet(const Vector<uint8_t> &p_buffer);

	Error last_packet_error = OK;
	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const = 0;
	// The bytes belong to the peer and may be reused by its next operation.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_to_array(Vector<uint8_t> &r_array);
	virtual Error put_packet_from_array(const Vector<uint8_t> &p_array);

	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	Error get_packet_error() const { return last_packet_error; }

	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const { return encode_buffer_max_size; }

	PacketPeer() {}
	~PacketPeer() override {}
};
