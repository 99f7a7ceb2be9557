#include "core/io/tcp_server.h"

#include "core/object/class_db_binding.h"

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = NetSocket::bind_ip_type_of(p_bind_address);

	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_TCP, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	_sock->set_reuse_address_enabled(true);
	return _bind_and_listen(NetSocket::Address(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
	NetSocket::Address local;
	if (_sock.is_null() || _sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

Ref<StreamPeerTCP> TCPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<StreamPeerTCP>();
	}

	NetSocket::Address addr;
	Ref<NetSocket> ns = _sock->accept(addr);
	if (ns.is_null()) {
		return Ref<StreamPeerTCP>();
	}

	Ref<StreamPeerTCP> conn;
	conn.instantiate();
	conn->adopt_socket(ns, addr);
	return conn;
}

Error TCPServer::_listen_bind(uint16_t p_port, const String &p_bind_address) {
	return listen(p_port, IPAddress(p_bind_address));
}

void TCPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &TCPServer::_listen_bind, DEFVAL("*"));
	ClassDB::bind_method(D_METHOD("get_local_port"), &TCPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("take_connection"), &TCPServer::take_connection);
}
