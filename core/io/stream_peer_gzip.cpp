#include "core/io/stream_peer_gzip.h"

#include "core/io/zip_io.h"
#include "core/object/class_db_binding.h"
#include "core/os/memory.h"

#include <zlib.h>

#include <cstring>

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_compression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("start_decompression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerGZIP::clear);
}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}

void StreamPeerGZIP::clear() {
	if (ctx) {
		z_stream *strm = static_cast<z_stream *>(ctx);
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		memfree(strm);
		ctx = nullptr;
	}
	rb.clear();
	buffer.clear();
}

Error StreamPeerGZIP::start_compression(bool p_is_deflate, int p_buffer_size) {
	return _start(true, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_is_deflate, int p_buffer_size) {
	return _start(false, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_is_deflate, int p_buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	clear();
	compressing = p_compress;
	// The smallest power of two not below the requested size.
	int power = 0;
	while ((int64_t(1) << power) < int64_t(p_buffer_size)) {
		power++;
	}
	rb.resize(power);
	buffer.resize(1024);

	z_stream *strm = static_cast<z_stream *>(memalloc(sizeof(z_stream)));
	memset(strm, 0, sizeof(z_stream));
	ctx = strm;
	strm->zalloc = zipio_alloc;
	strm->zfree = zipio_free;
	strm->opaque = Z_NULL;
	const int window_bits = p_is_deflate ? 15 : (15 + 16);
	int err = Z_OK;
	if (p_compress) {
		err = deflateInit2(strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(strm, window_bits);
	}
	ERR_FAIL_COND_V(err != Z_OK, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *static_cast<z_stream *>(ctx);
	strm.avail_in = uInt(p_src_size);
	strm.avail_out = uInt(p_dst_size);
	strm.next_in = const_cast<Bytef *>(p_src);
	strm.next_out = p_dst;
	if (compressing) {
		const int err = deflate(&strm, Z_NO_FLUSH);
		ERR_FAIL_COND_V(err != Z_OK, FAILED);
	} else {
		const int err = inflate(&strm, Z_NO_FLUSH);
		ERR_FAIL_COND_V(err != Z_OK && err != Z_STREAM_END, FAILED);
	}
	r_out = p_dst_size - int(strm.avail_out);
	r_consumed = p_src_size - int(strm.avail_in);
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	// Output is produced only while the ring keeps more than 1024 bytes free.
	if (buffer.size() < p_bytes) {
		buffer.resize(p_bytes);
	}
	r_sent = 0;
	while (r_sent < p_bytes && rb.space_left() > 1024) {
		int sent = 0;
		int to_write = 0;
		const int room = MIN(int(buffer.size()), rb.space_left());
		const Error err = _process(buffer.ptrw(), room, p_data + r_sent, p_bytes - r_sent, sent, to_write);
		if (err != OK) {
			return err;
		}
		r_sent += sent;
		if (sent == 0 && to_write == 0) {
			// Nothing taken and nothing made: the stream is done or stuck.
			break;
		}
		if (to_write) {
			const int w = rb.write(buffer.ptr(), to_write);
			ERR_FAIL_COND_V(w != to_write, ERR_BUG);
		}
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	r_received = MIN(p_bytes, rb.data_left());
	if (r_received == 0) {
		return OK;
	}
	const int received = rb.read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return rb.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	// The rest of the stream may be larger than one scratch area: finishing
	// steps repeat until the stream ends. When the ring fills first, the
	// caller reads the output and calls finish again.
	const int waiting = rb.data_left();
	if (buffer.size() < waiting) {
		buffer.resize(waiting);
	}
	z_stream &strm = *static_cast<z_stream *>(ctx);
	while (true) {
		const int room = MIN(int(buffer.size()), rb.space_left());
		ERR_FAIL_COND_V_MSG(room == 0, ERR_OUT_OF_MEMORY, "The output buffer is full: read the compressed data, then call finish() again.");
		strm.avail_in = 0;
		strm.next_in = nullptr;
		strm.avail_out = uInt(room);
		strm.next_out = buffer.ptrw();
		const int err = deflate(&strm, Z_FINISH);
		ERR_FAIL_COND_V(err != Z_OK && err != Z_STREAM_END, FAILED);
		const int to_write = room - int(strm.avail_out);
		const int wrote = rb.write(buffer.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
		if (err == Z_STREAM_END) {
			return OK;
		}
	}
}
