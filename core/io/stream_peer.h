#pragma once

// An ordered two-way byte stream. Concrete streams supply five operations;
// typed values, length-prefixed strings and encoded values are built on them
// here, in little-endian byte order unless big-endian is switched on.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class StreamPeer : public RefCounted {
	OVCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	// Script forms of the data operations.
	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

	// Reads `p_size` bytes into a zeroed value and reorders them for the stream's byte order.
	void _get_ordered(void *r_value, int p_size);
	void _put_ordered(const void *p_value, int p_size);
	template <typename T>
	T _get_value();
	// Reads a string's bytes: `p_bytes` of them, or as many as a 32-bit
	// prefix says when it is negative; a zero byte is put after them.
	bool _read_counted(int p_bytes, Vector<uint8_t> &r_data);

protected:
	static void _bind_methods();

public:
	// Writes every byte, waiting if the stream needs to.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Writes what the stream takes now.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Reads exactly `p_bytes`, waiting if needed.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Reads what is available now, at most `p_bytes`.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	int8_t get_8();
	uint8_t get_u8();
	int16_t get_16();
	uint16_t get_u16();
	int32_t get_32();
	uint32_t get_u32();
	int64_t get_64();
	uint64_t get_u64();
	float get_half();
	float get_float();
	double get_double();
	String get_string(int p_bytes = -1);
	String get_utf8_string(int p_bytes = -1);
	// Reads a value's bytes as they arrive, so that a length prefix that the
	// data does not back allocates little; a length above MAX_VAR_SIZE is
	// refused with an error.
	Variant get_var(bool p_allow_objects = false);

	// The largest encoded value that get_var reads: the largest encode buffer
	// that a PacketPeer may be given.
	static constexpr int MAX_VAR_SIZE = 256 * 1024 * 1024;

	StreamPeer() {}
};
