#include "core/io/stream_peer_uds.h"

#include "core/object/class_db_binding.h"

namespace {

// "network/limits/unix/connect_timeout_seconds"; read from the project
// settings once they hold values.
constexpr int UNIX_CONNECT_TIMEOUT_SECONDS = 30;

} // namespace

Error StreamPeerUDS::bind(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::PROTOCOL_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_path.utf8()));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::PROTOCOL_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);

	if (_start_connect(NetSocket::Address(p_path.utf8()), UNIX_CONNECT_TIMEOUT_SECONDS) != OK) {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	return OK;
}

void StreamPeerUDS::adopt_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) {
	// An accepted Unix socket has no peer address to keep.
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = 0;
	status = STATUS_CONNECTED;
}

String StreamPeerUDS::get_connected_path() const {
	const CharString &path = peer_address.get_path();
	if (path.length() == 0) {
		return String();
	}
	return String::utf8(path.get_data(), path.length());
}

void StreamPeerUDS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "path"), &StreamPeerUDS::bind);
	ClassDB::bind_method(D_METHOD("connect_to_host", "path"), &StreamPeerUDS::connect_to_host);
	ClassDB::bind_method(D_METHOD("get_connected_path"), &StreamPeerUDS::get_connected_path);
}
