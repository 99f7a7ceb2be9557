#pragma once

// A DTLS connection over a UDP packet peer. The core only defines the
// interface: a TLS implementation derives from it, registers its creator in
// `_create` and sets `available`.

#include "core/crypto/crypto.h"
#include "core/io/packet_peer.h"

class PacketPeerUDP;

class PacketPeerDTLS : public PacketPeer {
	OVCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	// Set by the TLS implementation at its initialisation, cleared at its clean-up.
	static inline PacketPeerDTLS *(*_create)(bool p_notify_postinitialize) = nullptr;
	static inline bool available = false;

	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	// The class database's creation hook: instances come from the registered creator.
	static inline PacketPeerDTLS *(*_create_func)(bool p_notify_postinitialize) = &PacketPeerDTLS::create;
	static bool is_available();

	// Advances the connection without blocking.
	virtual void poll() = 0;
	// The UDP peer must already be connected to the server.
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	PacketPeerDTLS() {}
};

VARIANT_ENUM_CAST(PacketPeerDTLS::Status);
