#include "core/io/stream_peer_socket.h"

#include "core/object/class_db_binding.h"
#include "core/os/os.h"

namespace compat::StreamPeerTCP {
enum Status : int32_t {
};
} // namespace compat::StreamPeerTCP

VARIANT_ENUM_CAST(compat::StreamPeerTCP::Status);

StreamPeerSocket::StreamPeerSocket() :
		_sock(NetSocket::create()) {
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}

uint64_t StreamPeerSocket::_get_ticks_msec() {
	return OS::get_singleton()->get_ticks_msec();
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		Error err = _sock->poll(NetSocket::POLL_READ, 0);
		if (err == OK) {
			// Readable with nothing to read: the peer has closed.
			if (_sock->get_available_bytes() == 0) {
				disconnect_from_host();
				return OK;
			}
		}
		err = _sock->poll(NetSocket::POLL_READ_WRITE, 0);
		if (err == OK || err == ERR_BUSY) {
			return OK;
		}
		disconnect_from_host();
		status = STATUS_ERROR;
		return err;
	}
	if (status != STATUS_CONNECTING) {
		return OK;
	}

	const Error err = _sock->connect_to_host(peer_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (err == ERR_BUSY && _get_ticks_msec() <= timeout) {
		return OK; // Still connecting.
	}
	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	timeout = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollKind p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	// Held here, so that the socket outlives a close that ends the wait.
	const Ref<NetSocket> sock = _sock;
	const Error err = sock->poll(p_type, p_timeout);
	if (err == OK && !sock->is_open()) {
		return ERR_UNAVAILABLE; // Closed while waiting: nothing is ready.
	}
	return err;
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	int data_to_send = p_bytes;
	const uint8_t *offset = p_data;
	int total_sent = 0;

	while (data_to_send > 0) {
		int sent_amount = 0;
		const Error err = _sock->send(offset, data_to_send, sent_amount);
		if (err == OK) {
			data_to_send -= sent_amount;
			offset += sent_amount;
			total_sent += sent_amount;
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			return FAILED;
		}
		if (!p_block) {
			r_sent = total_sent;
			return OK;
		}
		// A close while waiting also ends the wait.
		if (_sock->poll(NetSocket::POLL_WRITE, -1) != OK || !_sock->is_open()) {
			disconnect_from_host();
			return FAILED;
		}
	}

	r_sent = total_sent;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	if (!p_block) {
		r_received = 0;
		if (p_bytes == 0) {
			return OK;
		}
		int read = 0;
		const Error err = _sock->recv(p_buffer, p_bytes, read);
		if (err == ERR_BUSY) {
			return OK;
		}
		if (err != OK) {
			disconnect_from_host();
			return FAILED;
		}
		if (read == 0) {
			disconnect_from_host();
			return ERR_FILE_EOF;
		}
		r_received = read;
		return OK;
	}

	int to_read = p_bytes;
	int total_read = 0;
	r_received = 0;
	while (to_read > 0) {
		int read = 0;
		const Error err = _sock->recv(p_buffer + total_read, to_read, read);
		if (err == ERR_BUSY) {
			if (_sock->poll(NetSocket::POLL_READ, -1) != OK || !_sock->is_open()) {
				disconnect_from_host();
				return FAILED;
			}
			continue;
		}
		if (err != OK) {
			disconnect_from_host();
			return FAILED;
		}
		if (read == 0) {
			disconnect_from_host();
			r_received = total_read;
			return ERR_FILE_EOF;
		}
		to_read -= read;
		total_read += read;
	}
	r_received = total_read;
	return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total = 0;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int total = 0;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	return read(p_buffer, p_bytes, r_received, false);
}

compat::StreamPeerTCP::Status StreamPeerSocket::_get_status_bind_compat() const {
	return compat::StreamPeerTCP::Status(get_status());
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerSocket::poll);
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerSocket::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_host"), &StreamPeerSocket::disconnect_from_host);

	BIND_ENUM_CONSTANT(STATUS_NONE);
	BIND_ENUM_CONSTANT(STATUS_CONNECTING);
	BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	BIND_ENUM_CONSTANT(STATUS_ERROR);

	ClassDB::bind_compatibility_method(D_METHOD("get_status"), &StreamPeerSocket::_get_status_bind_compat);
}

Error StreamPeerSocket::_start_connect(const NetSocket::Address &p_addr, int p_timeout_seconds) {
	timeout = _get_ticks_msec() + uint64_t(p_timeout_seconds) * 1000;
	const Error err = _sock->connect_to_host(p_addr);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		return err;
	}
	peer_address = p_addr;
	return OK;
}
