#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"
#include "core/math/half_float.h"
#include "core/object/class_db_binding.h"

#include <cstring>

void StreamPeer::_put_ordered(const void *p_value, int p_size) {
	uint8_t buf[8];
	memcpy(buf, p_value, p_size);
	if (big_endian) {
		for (int i = 0; i < p_size / 2; i++) {
			const uint8_t t = buf[i];
			buf[i] = buf[p_size - 1 - i];
			buf[p_size - 1 - i] = t;
		}
	}
	put_data(buf, p_size);
}

void StreamPeer::_get_ordered(void *r_value, int p_size) {
	// Bytes that do not arrive read as zero.
	uint8_t buf[8] = {};
	get_data(buf, p_size);
	if (big_endian) {
		for (int i = 0; i < p_size / 2; i++) {
			const uint8_t t = buf[i];
			buf[i] = buf[p_size - 1 - i];
			buf[p_size - 1 - i] = t;
		}
	}
	memcpy(r_value, buf, p_size);
}

/* Script forms of the data operations. */

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = p_data.size();
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

// The [error, value] pair that the script forms answer with.
static Array _error_and_value(Error p_error, const Variant &p_value) {
	Array ret;
	ret.push_back(p_error);
	ret.push_back(p_value);
	return ret;
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	const int len = p_data.size();
	if (len == 0) {
		return _error_and_value(OK, 0);
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	return _error_and_value(err, sent);
}

Array StreamPeer::_get_data(int p_bytes) {
	Vector<uint8_t> data;
	if (data.resize(p_bytes) != OK) {
		return _error_and_value(ERR_OUT_OF_MEMORY, Vector<uint8_t>());
	}
	const Error err = get_data(data.ptrw(), p_bytes);
	return _error_and_value(err, data);
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Vector<uint8_t> data;
	if (data.resize(p_bytes) != OK) {
		return _error_and_value(ERR_OUT_OF_MEMORY, Vector<uint8_t>());
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		data.clear();
	} else if (received != data.size()) {
		data.resize(received);
	}
	return _error_and_value(err, data);
}

/* Typed writes. */

void StreamPeer::put_8(int8_t p_val) { _put_ordered(&p_val, 1); }
void StreamPeer::put_u8(uint8_t p_val) { _put_ordered(&p_val, 1); }
void StreamPeer::put_16(int16_t p_val) { _put_ordered(&p_val, 2); }
void StreamPeer::put_u16(uint16_t p_val) { _put_ordered(&p_val, 2); }
void StreamPeer::put_32(int32_t p_val) { _put_ordered(&p_val, 4); }
void StreamPeer::put_u32(uint32_t p_val) { _put_ordered(&p_val, 4); }
void StreamPeer::put_64(int64_t p_val) { _put_ordered(&p_val, 8); }
void StreamPeer::put_u64(uint64_t p_val) { _put_ordered(&p_val, 8); }
void StreamPeer::put_float(float p_val) { _put_ordered(&p_val, 4); }
void StreamPeer::put_double(double p_val) { _put_ordered(&p_val, 8); }

void StreamPeer::put_half(float p_val) {
	const uint16_t half = Math::make_half_float(p_val);
	_put_ordered(&half, 2);
}

void StreamPeer::put_string(const String &p_string) {
	const CharString cs = p_string.ascii();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Vector<uint8_t> buf;
	Error err = encode_variant(p_variant, nullptr, len, p_full_objects);
	ERR_FAIL_COND(err != OK);
	ERR_FAIL_COND(buf.resize(len) != OK);
	// Encoded before anything is sent: a value that fails sends nothing.
	err = encode_variant(p_variant, buf.ptrw(), buf.size(), len, p_full_objects);
	ERR_FAIL_COND(err != OK);
	put_32(len);
	put_data(buf.ptr(), len);
}

/* Typed reads. */

template <typename T>
T StreamPeer::_get_value() {
	T value = 0;
	_get_ordered(&value, sizeof(T));
	return value;
}

int8_t StreamPeer::get_8() { return _get_value<int8_t>(); }
uint8_t StreamPeer::get_u8() { return _get_value<uint8_t>(); }
int16_t StreamPeer::get_16() { return _get_value<int16_t>(); }
uint16_t StreamPeer::get_u16() { return _get_value<uint16_t>(); }
int32_t StreamPeer::get_32() { return _get_value<int32_t>(); }
uint32_t StreamPeer::get_u32() { return _get_value<uint32_t>(); }
int64_t StreamPeer::get_64() { return _get_value<int64_t>(); }
uint64_t StreamPeer::get_u64() { return _get_value<uint64_t>(); }
float StreamPeer::get_half() { return Math::half_to_float(_get_value<uint16_t>()); }
float StreamPeer::get_float() { return _get_value<float>(); }
double StreamPeer::get_double() { return _get_value<double>(); }

bool StreamPeer::_read_counted(int p_bytes, Vector<uint8_t> &r_data) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, false);
	// One byte more than asked for, so that the text always ends.
	const Error err = r_data.resize(int64_t(p_bytes) + 1);
	ERR_FAIL_COND_V(err != OK, false);
	const Error read = get_data(r_data.ptrw(), p_bytes);
	ERR_FAIL_COND_V(read != OK, false);
	r_data.write[p_bytes] = 0;
	return true;
}

String StreamPeer::get_string(int p_bytes) {
	Vector<uint8_t> buf;
	if (!_read_counted(p_bytes, buf)) {
		return String();
	}
	return String::latin1(reinterpret_cast<const char *>(buf.ptr()));
}

String StreamPeer::get_utf8_string(int p_bytes) {
	Vector<uint8_t> buf;
	if (!_read_counted(p_bytes, buf)) {
		return String();
	}
	// Decoding ends at the first zero byte.
	return String::utf8(reinterpret_cast<const char *>(buf.ptr()));
}

// The first step of get_var's growing buffer; each later step doubles what was read.
static constexpr int VAR_READ_STEP = 64 * 1024;

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	ERR_FAIL_COND_V_MSG(len > MAX_VAR_SIZE, Variant(), vformat("Refusing to read a value of %d bytes from the stream: values are limited to %d bytes.", len, MAX_VAR_SIZE));
	Vector<uint8_t> var;
	// The buffer grows as the bytes arrive. A negative length fails the first resize.
	int received = 0;
	do {
		const int step = MIN(len - received, MAX(received, VAR_READ_STEP));
		const Error err = var.resize(int64_t(received) + step);
		ERR_FAIL_COND_V(err != OK, Variant());
		const Error read = get_data(var.ptrw() + received, step);
		ERR_FAIL_COND_V(read != OK, Variant());
		received += step;
	} while (received < len);

	Variant ret;
	const Error decoded = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(decoded != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);

	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);

	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);

	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::put_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::get_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::get_var, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}
