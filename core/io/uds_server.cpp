#include "core/io/uds_server.h"

#include "core/object/class_db_binding.h"

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::PROTOCOL_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	return _bind_and_listen(NetSocket::Address(p_path.utf8()));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<StreamPeerUDS>();
	}

	NetSocket::Address addr;
	Ref<NetSocket> ns = _sock->accept(addr);
	if (ns.is_null()) {
		return Ref<StreamPeerUDS>();
	}

	Ref<StreamPeerUDS> conn;
	conn.instantiate();
	conn->adopt_socket(ns, addr);
	return conn;
}

void UDSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "path"), &UDSServer::listen);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDSServer::take_connection);
}
