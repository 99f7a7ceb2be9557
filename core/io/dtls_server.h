#pragma once

// Turns the datagrams of new clients into server-side DTLS connections. The
// core only defines the interface: a TLS implementation derives from it,
// registers its creator in `_create` and sets `available`.

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_dtls.h"

class DTLSServer : public RefCounted {
	OVCLASS(DTLSServer, RefCounted);

protected:
	static void _bind_methods();

public:
	// Set by the TLS implementation at its initialisation, cleared at its clean-up.
	static inline DTLSServer *(*_create)(bool p_notify_postinitialize) = nullptr;
	static inline bool available = false;

	static DTLSServer *create(bool p_notify_postinitialize = true);
	// The class database's creation hook: instances come from the registered creator.
	static inline DTLSServer *(*_create_func)(bool p_notify_postinitialize) = &DTLSServer::create;
	static bool is_available();

	// Prepares the server, its cookie state included.
	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	// Clears what `setup` prepared; implementations call it from their destructor.
	virtual void release_server_state() = 0;
	// A server-side connection for the UDP peer of a new client, or null.
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

	DTLSServer() {}
};
