#include "core/io/udp_server.h"

#include "core/object/class_db_binding.h"

UDPServer::UDPServer() :
		_sock(NetSocket::create()) {
}

UDPServer::~UDPServer() {
	stop();
}

UDPServer::PeerEntry *UDPServer::_find(List<PeerEntry> &p_list, const IPAddress &p_ip, uint16_t p_port) {
	for (PeerEntry &E : p_list) {
		if (E.ip == p_ip && E.port == p_port) {
			return &E;
		}
	}
	return nullptr;
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}

	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		const Error err = _sock->recvfrom(receive_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		if (err != OK) {
			if (err == ERR_BUSY) {
				break;
			}
			return FAILED;
		}

		PeerEntry *known = _find(active_peers, ip, port);
		if (!known) {
			known = _find(pending_peers, ip, port);
		}
		if (known) {
			// Lost when the peer's queue is full.
			known->peer->queue_packet(ip, port, receive_buffer, read);
			continue;
		}

		if (pending_peers.size() >= max_pending_connections) {
			continue; // Too many new senders waiting: dropped.
		}

		PeerEntry entry;
		entry.owned.instantiate();
		entry.peer = entry.owned.ptr();
		entry.ip = ip;
		entry.port = port;
		entry.peer->attach_to_server(_sock, ip, port, this);
		entry.peer->queue_packet(ip, port, receive_buffer, read);
		pending_peers.push_back(entry);
	}
	return OK;
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = NetSocket::bind_ip_type_of(p_bind_address);

	Error err = _sock->open(NetSocket::Family::INET, NetSocket::PROTOCOL_UDP, ip_type);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}

	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);
	err = _sock->bind(NetSocket::Address(p_bind_address, p_port));
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

int UDPServer::get_local_port() const {
	NetSocket::Address local;
	if (_sock.is_null() || _sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return pending_peers.size() > 0;
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (pending_peers.size() > p_max) {
		// The newest entries go first.
		PeerEntry entry = pending_peers.back()->get();
		pending_peers.erase(pending_peers.back());
		entry.peer->detach_from_server();
		// Dropping the server's reference destroys the peer.
	}
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}

	PeerEntry entry = pending_peers.front()->get();
	pending_peers.erase(pending_peers.front());
	Ref<PacketPeerUDP> peer = entry.owned;
	entry.owned.unref();
	active_peers.push_back(entry);
	return peer;
}

void UDPServer::forget_peer(const IPAddress &p_ip, int p_port) {
	for (List<PeerEntry>::Element *E = active_peers.front(); E; E = E->next()) {
		if (E->get().ip == p_ip && E->get().port == p_port) {
			active_peers.erase(E);
			return;
		}
	}
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Detaching a taken peer leaves it usable on its own; it no longer
	// reaches back into this server.
	while (active_peers.front()) {
		PacketPeerUDP *peer = active_peers.front()->get().peer;
		active_peers.erase(active_peers.front());
		peer->detach_from_server();
	}
	while (pending_peers.front()) {
		PeerEntry entry = pending_peers.front()->get();
		pending_peers.erase(pending_peers.front());
		entry.peer->detach_from_server();
	}
}

Error UDPServer::_listen_bind(uint16_t p_port, const String &p_bind_address) {
	return listen(p_port, IPAddress(p_bind_address));
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &UDPServer::_listen_bind, DEFVAL("*"));
	ClassDB::bind_method(D_METHOD("poll"), &UDPServer::poll);
	ClassDB::bind_method(D_METHOD("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(D_METHOD("stop"), &UDPServer::stop);
	ClassDB::bind_method(D_METHOD("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(D_METHOD("get_max_pending_connections"), &UDPServer::get_max_pending_connections);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}
