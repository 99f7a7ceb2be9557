#pragma once

// A packet transport whose operations a script or a native extension supplies.

#include "core/io/packet_peer.h"
#include "core/object/ovvirtual.h"

class PacketPeerExtension : public PacketPeer {
	OVCLASS(PacketPeerExtension, PacketPeer);

protected:
	static void _bind_methods();

	OVVIRTUAL_R(Error, _get_packet, OVExtensionPtr<const uint8_t *>, OVExtensionPtr<int>)
	OVVIRTUAL_R(Error, _put_packet, OVExtensionConstPtr<uint8_t>, int)
	OVVIRTUAL_RC_REQUIRED(int, _get_available_packet_count)
	OVVIRTUAL_RC_REQUIRED(int, _get_max_packet_size)

public:
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	virtual int get_available_packet_count() const override;
	virtual int get_max_packet_size() const override;
};
