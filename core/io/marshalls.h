#pragma once

// The byte form of one value, shared by files, network peers, the debugger and
// the packed data containers: a 4-byte header (type number and flag bits), then
// a payload whose layout depends on the type. Every field is little-endian and
// every value takes a multiple of 4 bytes.
//
// Writing is done twice: once without a buffer to measure, then into a buffer
// of exactly that size. Reading never touches a byte at or beyond the given
// length, and replaces the output value only when the whole value decoded.
//
// Objects travel as their instance id unless full objects are asked for; a
// reader creates objects only when the caller allows them, and turns a bare id
// into an EncodedObjectAsID (core/io/encoded_object_as_id.h).

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <cstddef>
#include <cstring>

class Variant;

// Fixed-size fields at any byte alignment. The writers return the number of
// bytes written.

static inline unsigned int encode_uint16(uint16_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 2; i++) {
		p_arr[i] = (uint8_t)(p_uint >> (i * 8));
	}
	return sizeof(uint16_t);
}

static inline unsigned int encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = (uint8_t)(p_uint >> (i * 8));
	}
	return sizeof(uint32_t);
}

static inline unsigned int encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		p_arr[i] = (uint8_t)(p_uint >> (i * 8));
	}
	return sizeof(uint64_t);
}

static inline unsigned int encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, sizeof(bits));
	return encode_uint32(bits, p_arr);
}

static inline unsigned int encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, sizeof(bits));
	return encode_uint64(bits, p_arr);
}

static inline uint16_t decode_uint16(const uint8_t *p_arr) {
	return (uint16_t)(p_arr[0] | (p_arr[1] << 8));
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	return (uint32_t)p_arr[0] | ((uint32_t)p_arr[1] << 8) | ((uint32_t)p_arr[2] << 16) | ((uint32_t)p_arr[3] << 24);
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	return (uint64_t)decode_uint32(p_arr) | ((uint64_t)decode_uint32(p_arr + 4) << 32);
}

static inline float decode_float(const uint8_t *p_arr) {
	uint32_t bits = decode_uint32(p_arr);
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

static inline double decode_double(const uint8_t *p_arr) {
	uint64_t bits = decode_uint64(p_arr);
	double d;
	memcpy(&d, &bits, sizeof(d));
	return d;
}

// Measures p_variant: sets r_len to the number of bytes its encoding takes.
// With p_full_objects an object travels with its class and stored properties,
// otherwise as its instance id.
Error encode_variant(const Variant &p_variant, std::nullptr_t, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Encodes p_variant into r_buffer, which holds p_capacity bytes (a null
// r_buffer only measures), and sets r_len to the number of bytes the value
// takes. Never writes past the capacity: when the value needs more (an
// object's getters can return more than when it was measured) the call fails
// with ERR_OUT_OF_MEMORY and the buffer's contents are not a whole value.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int p_capacity, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Decodes one value from the first p_len bytes of p_buffer. r_len, when given,
// receives the number of bytes the value used (which counts trailing padding of
// a byte array even when the buffer ends before it). Objects sent in full are
// created only with p_allow_objects.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
