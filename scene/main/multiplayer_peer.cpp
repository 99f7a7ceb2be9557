#include "scene/main/multiplayer_peer.h"

#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "core/os/time.h"

#include <atomic>

namespace {

// One block step and the finaliser of 32-bit MurmurHash3.
uint32_t murmur_step(uint32_t p_hash, uint32_t p_key) {
	p_key *= 0xCC9E2D51u;
	p_key = (p_key << 15) | (p_key >> 17);
	p_key *= 0x1B873593u;
	p_hash ^= p_key;
	p_hash = (p_hash << 13) | (p_hash >> 19);
	return p_hash * 5u + 0xE6546B64u;
}

uint32_t murmur_fmix(uint32_t p_hash) {
	p_hash ^= p_hash >> 16;
	p_hash *= 0x85EBCA6Bu;
	p_hash ^= p_hash >> 13;
	p_hash *= 0xC2B2AE35u;
	p_hash ^= p_hash >> 16;
	return p_hash;
}

uint32_t djb2_low32(const String &p_text) {
	uint64_t hash = 5381;
	for (int i = 0; i < p_text.length(); i++) {
		hash = hash * 33 + uint64_t(uint32_t(p_text[i]));
	}
	return uint32_t(hash);
}

std::atomic<bool> get_packet_warned{ false };
std::atomic<bool> put_packet_warned{ false };

} // namespace

uint32_t MultiplayerPeer::generate_unique_id() const {
	uint32_t hash = 0;
	while (hash < 2) {
		hash = murmur_step(0x7F07C65u, uint32_t(OS::get_singleton()->get_ticks_usec()));
		hash = murmur_step(hash, uint32_t(int64_t(Time::get_singleton()->get_unix_time_from_system())));
		hash = murmur_step(hash, djb2_low32(OS::get_singleton()->get_user_data_dir()));
		hash = murmur_step(hash, uint32_t(uintptr_t(this)));
		hash = murmur_step(hash, uint32_t(uintptr_t(&hash)));
		hash = murmur_fmix(hash) & 0x7FFFFFFFu;
	}
	return hash;
}

void MultiplayerPeer::set_transfer_channel(int p_channel) {
	transfer_channel = p_channel;
}

int MultiplayerPeer::get_transfer_channel() const {
	return transfer_channel;
}

void MultiplayerPeer::set_transfer_mode(TransferMode p_mode) {
	transfer_mode = p_mode;
}

MultiplayerPeer::TransferMode MultiplayerPeer::get_transfer_mode() const {
	return transfer_mode;
}

void MultiplayerPeer::set_refuse_new_connections(bool p_enable) {
	refuse_connections = p_enable;
}

bool MultiplayerPeer::is_refusing_new_connections() const {
	return refuse_connections;
}

bool MultiplayerPeer::is_server_relay_supported() const {
	return false;
}

void MultiplayerPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_transfer_channel", "channel"), &MultiplayerPeer::set_transfer_channel);
	ClassDB::bind_method(D_METHOD("get_transfer_channel"), &MultiplayerPeer::get_transfer_channel);
	ClassDB::bind_method(D_METHOD("set_transfer_mode", "mode"), &MultiplayerPeer::set_transfer_mode);
	ClassDB::bind_method(D_METHOD("get_transfer_mode"), &MultiplayerPeer::get_transfer_mode);
	ClassDB::bind_method(D_METHOD("set_target_peer", "id"), &MultiplayerPeer::set_target_peer);

	ClassDB::bind_method(D_METHOD("get_packet_peer"), &MultiplayerPeer::get_packet_peer);
	ClassDB::bind_method(D_METHOD("get_packet_channel"), &MultiplayerPeer::get_packet_channel);
	ClassDB::bind_method(D_METHOD("get_packet_mode"), &MultiplayerPeer::get_packet_mode);

	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerPeer::poll);
	ClassDB::bind_method(D_METHOD("close"), &MultiplayerPeer::close);
	ClassDB::bind_method(D_METHOD("disconnect_peer", "peer", "force"), &MultiplayerPeer::disconnect_peer, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_connection_status"), &MultiplayerPeer::get_connection_status);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerPeer::get_unique_id);
	ClassDB::bind_method(D_METHOD("generate_unique_id"), &MultiplayerPeer::generate_unique_id);

	ClassDB::bind_method(D_METHOD("set_refuse_new_connections", "enable"), &MultiplayerPeer::set_refuse_new_connections);
	ClassDB::bind_method(D_METHOD("is_refusing_new_connections"), &MultiplayerPeer::is_refusing_new_connections);

	ClassDB::bind_method(D_METHOD("is_server_relay_supported"), &MultiplayerPeer::is_server_relay_supported);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "refuse_new_connections"), "set_refuse_new_connections", "is_refusing_new_connections");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "transfer_mode", PROPERTY_HINT_ENUM, "Unreliable,Unreliable Ordered,Reliable"), "set_transfer_mode", "get_transfer_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "transfer_channel", PROPERTY_HINT_RANGE, "0,255,1"), "set_transfer_channel", "get_transfer_channel");

	BIND_ENUM_CONSTANT(CONNECTION_DISCONNECTED);
	BIND_ENUM_CONSTANT(CONNECTION_CONNECTING);
	BIND_ENUM_CONSTANT(CONNECTION_CONNECTED);

	BIND_CONSTANT(TARGET_PEER_BROADCAST);
	BIND_CONSTANT(TARGET_PEER_SERVER);

	BIND_ENUM_CONSTANT(TRANSFER_MODE_UNRELIABLE);
	BIND_ENUM_CONSTANT(TRANSFER_MODE_UNRELIABLE_ORDERED);
	BIND_ENUM_CONSTANT(TRANSFER_MODE_RELIABLE);

	ADD_SIGNAL(MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ADD_SIGNAL(MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
}

/* MultiplayerPeerExtension */

int MultiplayerPeerExtension::get_available_packet_count() const {
	int count = 0;
	_ovvirtual__get_available_packet_count_call(count);
	return count;
}

Error MultiplayerPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = FAILED;
	if (_ovvirtual__get_packet_call(r_buffer, &r_buffer_size, err)) {
		return err;
	}
	Vector<uint8_t> packet;
	if (_ovvirtual__get_packet_script_call(packet)) {
		script_buffer = packet;
		if (script_buffer.is_empty()) {
			return ERR_UNAVAILABLE;
		}
		*r_buffer = script_buffer.ptr();
		r_buffer_size = script_buffer.size();
		return OK;
	}
	if (!get_packet_warned.exchange(true)) {
		WARN_PRINT("MultiplayerPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error MultiplayerPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	Error err = FAILED;
	if (_ovvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	Vector<uint8_t> packet;
	packet.resize(p_buffer_size);
	if (p_buffer_size > 0) {
		ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_PARAMETER);
		memcpy(packet.ptrw(), p_buffer, p_buffer_size);
	}
	err = FAILED;
	if (_ovvirtual__put_packet_script_call(packet, err)) {
		return err;
	}
	if (!put_packet_warned.exchange(true)) {
		WARN_PRINT("MultiplayerPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int MultiplayerPeerExtension::get_max_packet_size() const {
	int size = 0;
	_ovvirtual__get_max_packet_size_call(size);
	return size;
}

void MultiplayerPeerExtension::set_transfer_channel(int p_channel) {
	_ovvirtual__set_transfer_channel_call(p_channel);
}

int MultiplayerPeerExtension::get_transfer_channel() const {
	int channel = 0;
	_ovvirtual__get_transfer_channel_call(channel);
	return channel;
}

void MultiplayerPeerExtension::set_transfer_mode(TransferMode p_mode) {
	_ovvirtual__set_transfer_mode_call(p_mode);
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_transfer_mode() const {
	TransferMode mode = TRANSFER_MODE_UNRELIABLE;
	_ovvirtual__get_transfer_mode_call(mode);
	return mode;
}

void MultiplayerPeerExtension::set_target_peer(int p_peer_id) {
	_ovvirtual__set_target_peer_call(p_peer_id);
}

int MultiplayerPeerExtension::get_packet_peer() const {
	int peer = 0;
	_ovvirtual__get_packet_peer_call(peer);
	return peer;
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_packet_mode() const {
	TransferMode mode = TRANSFER_MODE_UNRELIABLE;
	_ovvirtual__get_packet_mode_call(mode);
	return mode;
}

int MultiplayerPeerExtension::get_packet_channel() const {
	int channel = 0;
	_ovvirtual__get_packet_channel_call(channel);
	return channel;
}

bool MultiplayerPeerExtension::is_server() const {
	bool server = false;
	_ovvirtual__is_server_call(server);
	return server;
}

void MultiplayerPeerExtension::poll() {
	_ovvirtual__poll_call();
}

void MultiplayerPeerExtension::close() {
	_ovvirtual__close_call();
}

void MultiplayerPeerExtension::disconnect_peer(int p_peer, bool p_force) {
	_ovvirtual__disconnect_peer_call(p_peer, p_force);
}

int MultiplayerPeerExtension::get_unique_id() const {
	int id = 0;
	_ovvirtual__get_unique_id_call(id);
	return id;
}

void MultiplayerPeerExtension::set_refuse_new_connections(bool p_enable) {
	if (!_ovvirtual__set_refuse_new_connections_call(p_enable)) {
		MultiplayerPeer::set_refuse_new_connections(p_enable);
	}
}

bool MultiplayerPeerExtension::is_refusing_new_connections() const {
	bool refusing = false;
	if (_ovvirtual__is_refusing_new_connections_call(refusing)) {
		return refusing;
	}
	return MultiplayerPeer::is_refusing_new_connections();
}

bool MultiplayerPeerExtension::is_server_relay_supported() const {
	bool supported = false;
	_ovvirtual__is_server_relay_supported_call(supported);
	return supported;
}

MultiplayerPeer::ConnectionStatus MultiplayerPeerExtension::get_connection_status() const {
	ConnectionStatus status = CONNECTION_DISCONNECTED;
	_ovvirtual__get_connection_status_call(status);
	return status;
}

void MultiplayerPeerExtension::_bind_methods() {
	OVVIRTUAL_BIND(_get_packet, "r_buffer", "r_buffer_size");
	OVVIRTUAL_BIND(_put_packet, "p_buffer", "p_buffer_size");
	OVVIRTUAL_BIND(_get_available_packet_count);
	OVVIRTUAL_BIND(_get_max_packet_size);

	OVVIRTUAL_BIND(_get_packet_script);
	OVVIRTUAL_BIND(_put_packet_script, "p_buffer");

	OVVIRTUAL_BIND(_set_transfer_channel, "p_channel");
	OVVIRTUAL_BIND(_get_transfer_channel);
	OVVIRTUAL_BIND(_set_transfer_mode, "p_mode");
	OVVIRTUAL_BIND(_get_transfer_mode);
	OVVIRTUAL_BIND(_set_target_peer, "p_peer");
	OVVIRTUAL_BIND(_get_packet_peer);
	OVVIRTUAL_BIND(_get_packet_mode);
	OVVIRTUAL_BIND(_get_packet_channel);
	OVVIRTUAL_BIND(_is_server);
	OVVIRTUAL_BIND(_poll);
	OVVIRTUAL_BIND(_close);
	OVVIRTUAL_BIND(_disconnect_peer, "p_peer", "p_force");
	OVVIRTUAL_BIND(_get_unique_id);
	OVVIRTUAL_BIND(_set_refuse_new_connections, "p_enable");
	OVVIRTUAL_BIND(_is_refusing_new_connections);
	OVVIRTUAL_BIND(_is_server_relay_supported);
	OVVIRTUAL_BIND(_get_connection_status);

	ADD_PROPERTY_DEFAULT("transfer_mode", TRANSFER_MODE_RELIABLE);
	ADD_PROPERTY_DEFAULT("transfer_channel", 0);
}
