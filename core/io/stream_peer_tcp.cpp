#include "core/io/stream_peer_tcp.h"

#include "core/object/class_db_binding.h"

namespace {

// "network/limits/tcp/connect_timeout_seconds"; read from the project
// settings once they hold values.
constexpr int TCP_CONNECT_TIMEOUT_SECONDS = 30;

} // namespace

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	IP::Type ip_type = p_host.is_wildcard() ? IP::TYPE_ANY : NetSocket::ip_type_of(p_host);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_TCP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		IP::Type ip_type = NetSocket::ip_type_of(p_host);
		const Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_TCP, ip_type);
		if (err != OK) {
			return err;
		}
		_sock->set_blocking_enabled(false);
	}

	if (_start_connect(NetSocket::Address(p_host, uint16_t(p_port)), TCP_CONNECT_TIMEOUT_SECONDS) != OK) {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	return OK;
}

void StreamPeerTCP::adopt_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = 0;
	status = STATUS_CONNECTED;
	peer_address = p_addr;
}

IPAddress StreamPeerTCP::get_connected_host() const {
	return peer_address.get_ip();
}

int StreamPeerTCP::get_connected_port() const {
	return peer_address.get_port();
}

int StreamPeerTCP::get_local_port() const {
	NetSocket::Address local;
	if (_sock.is_null() || _sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
	ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
	_sock->set_tcp_no_delay_enabled(p_enabled);
}

Error StreamPeerTCP::_bind_bind(int p_port, const String &p_host) {
	return bind(p_port, IPAddress(p_host));
}

Error StreamPeerTCP::_connect_to_host_bind(const String &p_host, int p_port) {
	IPAddress ip;
	if (IPAddress::is_valid_text(p_host)) {
		ip = IPAddress(p_host);
	} else {
		ip = IP::get_singleton()->resolve_hostname(p_host, IP::TYPE_ANY);
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}
	return connect_to_host(ip, p_port);
}

String StreamPeerTCP::_get_connected_host_bind() const {
	return String(get_connected_host());
}

void StreamPeerTCP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "host"), &StreamPeerTCP::_bind_bind, DEFVAL("*"));
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &StreamPeerTCP::_connect_to_host_bind);
	ClassDB::bind_method(D_METHOD("get_connected_host"), &StreamPeerTCP::_get_connected_host_bind);
	ClassDB::bind_method(D_METHOD("get_connected_port"), &StreamPeerTCP::get_connected_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &StreamPeerTCP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_no_delay", "enabled"), &StreamPeerTCP::set_no_delay);
}
