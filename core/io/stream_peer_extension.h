#pragma once

// A stream whose five data operations a script or a native extension supplies.

#include "core/io/stream_peer.h"
#include "core/object/ovvirtual.h"

class StreamPeerExtension : public StreamPeer {
	OVCLASS(StreamPeerExtension, StreamPeer);

protected:
	static void _bind_methods();

	OVVIRTUAL_R(Error, _get_data, OVExtensionPtr<uint8_t>, int, OVExtensionPtr<int32_t>)
	OVVIRTUAL_R(Error, _get_partial_data, OVExtensionPtr<uint8_t>, int, OVExtensionPtr<int32_t>)
	OVVIRTUAL_R(Error, _put_data, OVExtensionConstPtr<uint8_t>, int, OVExtensionPtr<int32_t>)
	OVVIRTUAL_R(Error, _put_partial_data, OVExtensionConstPtr<uint8_t>, int, OVExtensionPtr<int32_t>)
	OVVIRTUAL_RC_REQUIRED(int, _get_available_bytes)

public:
	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	virtual int get_available_bytes() const override;
};
