#pragma once

// The transport under the high-level multiplayer: a packet peer that talks to
// several remote peers at once, each known by a 32-bit id (1 is the server).

#include "core/io/packet_peer.h"
#include "core/object/ovvirtual.h"

class MultiplayerPeer : public PacketPeer {
	OVCLASS(MultiplayerPeer, PacketPeer);

public:
	enum {
		TARGET_PEER_BROADCAST = 0,
		TARGET_PEER_SERVER = 1
	};

	enum ConnectionStatus {
		CONNECTION_DISCONNECTED,
		CONNECTION_CONNECTING,
		CONNECTION_CONNECTED,
	};

	enum TransferMode {
		TRANSFER_MODE_UNRELIABLE,
		TRANSFER_MODE_UNRELIABLE_ORDERED,
		TRANSFER_MODE_RELIABLE,
	};

private:
	int transfer_channel = 0;
	TransferMode transfer_mode = TRANSFER_MODE_RELIABLE;
	bool refuse_connections = false;

protected:
	static void _bind_methods();

public:
	virtual void set_transfer_channel(int p_channel);
	virtual int get_transfer_channel() const;
	virtual void set_transfer_mode(TransferMode p_mode);
	virtual TransferMode get_transfer_mode() const;
	virtual void set_refuse_new_connections(bool p_enable);
	virtual bool is_refusing_new_connections() const;
	virtual bool is_server_relay_supported() const;

	virtual void set_target_peer(int p_peer_id) = 0;

	virtual int get_packet_peer() const = 0;
	virtual TransferMode get_packet_mode() const = 0;
	virtual int get_packet_channel() const = 0;

	virtual void disconnect_peer(int p_peer, bool p_force = false) = 0;

	virtual bool is_server() const = 0;

	virtual void poll() = 0;
	virtual void close() = 0;

	virtual int get_unique_id() const = 0;

	virtual ConnectionStatus get_connection_status() const = 0;

	// A fresh id for a new peer, between 2 and 2^31 - 1.
	uint32_t generate_unique_id() const;

	MultiplayerPeer() {}
};

VARIANT_ENUM_CAST(MultiplayerPeer::ConnectionStatus);
VARIANT_ENUM_CAST(MultiplayerPeer::TransferMode);

// A transport whose operations a script or a native extension supplies.
class MultiplayerPeerExtension : public MultiplayerPeer {
	OVCLASS(MultiplayerPeerExtension, MultiplayerPeer);

	// The packet last returned by _get_packet_script; its bytes stay valid
	// until the next get_packet.
	Vector<uint8_t> script_buffer;

protected:
	static void _bind_methods();

	OVVIRTUAL_R(Error, _get_packet, OVExtensionPtr<const uint8_t *>, OVExtensionPtr<int>)
	OVVIRTUAL_R(Error, _put_packet, OVExtensionConstPtr<uint8_t>, int)
	OVVIRTUAL_RC_REQUIRED(int, _get_available_packet_count)
	OVVIRTUAL_RC_REQUIRED(int, _get_max_packet_size)

	OVVIRTUAL_R(Vector<uint8_t>, _get_packet_script)
	OVVIRTUAL_R(Error, _put_packet_script, Vector<uint8_t>)

	OVVIRTUAL_REQUIRED(_set_transfer_channel, int)
	OVVIRTUAL_RC_REQUIRED(int, _get_transfer_channel)
	OVVIRTUAL_REQUIRED(_set_transfer_mode, TransferMode)
	OVVIRTUAL_RC_REQUIRED(TransferMode, _get_transfer_mode)
	OVVIRTUAL_REQUIRED(_set_target_peer, int)
	OVVIRTUAL_RC_REQUIRED(int, _get_packet_peer)
	OVVIRTUAL_RC_REQUIRED(TransferMode, _get_packet_mode)
	OVVIRTUAL_RC_REQUIRED(int, _get_packet_channel)
	OVVIRTUAL_RC_REQUIRED(bool, _is_server)
	OVVIRTUAL_REQUIRED(_poll)
	OVVIRTUAL_REQUIRED(_close)
	OVVIRTUAL_REQUIRED(_disconnect_peer, int, bool)
	OVVIRTUAL_RC_REQUIRED(int, _get_unique_id)
	OVVIRTUAL(_set_refuse_new_connections, bool)
	OVVIRTUAL_RC(bool, _is_refusing_new_connections)
	OVVIRTUAL_RC(bool, _is_server_relay_supported)
	OVVIRTUAL_RC_REQUIRED(ConnectionStatus, _get_connection_status)

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	void set_transfer_channel(int p_channel) override;
	int get_transfer_channel() const override;
	void set_transfer_mode(TransferMode p_mode) override;
	TransferMode get_transfer_mode() const override;
	void set_target_peer(int p_peer_id) override;
	int get_packet_peer() const override;
	TransferMode get_packet_mode() const override;
	int get_packet_channel() const override;
	bool is_server() const override;
	void poll() override;
	void close() override;
	void disconnect_peer(int p_peer, bool p_force = false) override;
	int get_unique_id() const override;
	void set_refuse_new_connections(bool p_enable) override;
	bool is_refusing_new_connections() const override;
	bool is_server_relay_supported() const override;
	ConnectionStatus get_connection_status() const override;
};
