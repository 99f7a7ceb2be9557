#pragma once

// The high-level networking interface a scene tree holds: it owns a transport
// peer, is polled by the tree, carries remote calls and replication
// configurations. It also packs values compactly for multiplayer packets.

#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "scene/main/multiplayer_peer.h"

class MultiplayerAPI : public RefCounted {
	OVCLASS(MultiplayerAPI, RefCounted);

	static StringName default_interface;

	Error _rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args = Array());
	Vector<int32_t> _get_peer_ids_bind();

protected:
	static void _bind_methods();

public:
	enum RPCMode {
		RPC_MODE_DISABLED,
		RPC_MODE_ANY_PEER,
		RPC_MODE_AUTHORITY,
	};

	static void set_default_interface(const StringName &p_interface);
	static StringName get_default_interface();
	static Ref<MultiplayerAPI> create_default_interface();

	// The compact value form: one byte for a bool, a width-coded integer, and
	// the standard encoding for everything else. A null buffer only measures;
	// otherwise nothing is written past p_capacity bytes (the call fails
	// instead).
	static Error encode_and_compress_variant(const Variant &p_variant, uint8_t *r_buffer, int p_capacity, int &r_len, bool p_allow_object_decoding);
	static Error decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding);
	static Error encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int p_capacity, int &r_len, bool *r_raw = nullptr, bool p_allow_object_decoding = false);
	static Error decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw = false, bool p_allow_object_decoding = false);

	virtual Error poll() = 0;
	virtual void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) = 0;
	virtual Ref<MultiplayerPeer> get_multiplayer_peer() = 0;
	virtual int get_unique_id() = 0;
	virtual Vector<int> get_peer_ids() = 0;

	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) = 0;
	virtual int get_remote_sender_id() = 0;

	virtual Error object_configuration_add(Object *p_object, Variant p_config) = 0;
	virtual Error object_configuration_remove(Object *p_object, Variant p_config) = 0;

	bool has_multiplayer_peer() { return get_multiplayer_peer().is_valid(); }
	bool is_server() { return get_unique_id() == MultiplayerPeer::TARGET_PEER_SERVER; }

	MultiplayerAPI() {}
	~MultiplayerAPI() override {}
};

VARIANT_ENUM_CAST(MultiplayerAPI::RPCMode);

// The interface whose every operation a script or a native extension supplies.
class MultiplayerAPIExtension : public MultiplayerAPI {
	OVCLASS(MultiplayerAPIExtension, MultiplayerAPI);

protected:
	static void _bind_methods();

	OVVIRTUAL_R(Error, _poll)
	OVVIRTUAL(_set_multiplayer_peer, Ref<MultiplayerPeer>)
	OVVIRTUAL_R(Ref<MultiplayerPeer>, _get_multiplayer_peer)
	OVVIRTUAL_RC(int, _get_unique_id)
	OVVIRTUAL_RC(Vector<int32_t>, _get_peer_ids)
	OVVIRTUAL_R(Error, _rpc, int, Object *, StringName, Array)
	OVVIRTUAL_RC(int, _get_remote_sender_id)
	OVVIRTUAL_R(Error, _object_configuration_add, Object *, Variant)
	OVVIRTUAL_R(Error, _object_configuration_remove, Object *, Variant)

public:
	Error poll() override;
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override;
	Ref<MultiplayerPeer> get_multiplayer_peer() override;
	int get_unique_id() override;
	Vector<int> get_peer_ids() override;

	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override;
	int get_remote_sender_id() override;

	Error object_configuration_add(Object *p_object, Variant p_config) override;
	Error object_configuration_remove(Object *p_object, Variant p_config) override;
};
