#pragma once

// A TLS connection over another stream peer. The core only defines the
// interface: a TLS implementation derives from it and registers its creator in
// `_create`; without one, `create` makes nothing and `is_available` is false.

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

class StreamPeerTLS : public StreamPeer {
	OVCLASS(StreamPeerTLS, StreamPeer);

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
	static inline StreamPeerTLS *(*_create)(bool p_notify_postinitialize) = nullptr;

	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	// The class database's creation hook: instances come from the registered creator.
	static inline StreamPeerTLS *(*_create_func)(bool p_notify_postinitialize) = &StreamPeerTLS::create;
	static bool is_available();

	// Advances the handshake and the incoming records without blocking.
	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;

	StreamPeerTLS() {}
};

VARIANT_ENUM_CAST(StreamPeerTLS::Status);
