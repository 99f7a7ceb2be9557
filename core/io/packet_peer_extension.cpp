#include "core/io/packet_peer_extension.h"

#include "core/object/class_db.h"

#include <atomic>

namespace {

std::atomic<bool> get_packet_warned{ false };
std::atomic<bool> put_packet_warned{ false };

} // namespace

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = FAILED;
	if (_ovvirtual__get_packet_call(r_buffer, &r_buffer_size, err)) {
		return err;
	}
	if (!get_packet_warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Error err = FAILED;
	if (_ovvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	if (!put_packet_warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int PacketPeerExtension::get_available_packet_count() const {
	int count = 0;
	_ovvirtual__get_available_packet_count_call(count);
	return count;
}

int PacketPeerExtension::get_max_packet_size() const {
	int size = 0;
	_ovvirtual__get_max_packet_size_call(size);
	return size;
}

void PacketPeerExtension::_bind_methods() {
	OVVIRTUAL_BIND(_get_packet, "r_buffer", "r_buffer_size");
	OVVIRTUAL_BIND(_put_packet, "p_buffer", "p_buffer_size");
	OVVIRTUAL_BIND(_get_available_packet_count);
	OVVIRTUAL_BIND(_get_max_packet_size);
}
