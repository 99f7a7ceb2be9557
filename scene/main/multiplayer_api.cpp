#include "scene/main/multiplayer_api.h"

#include "core/io/marshalls.h"
#include "core/object/class_db_binding.h"

#include <cstring>

StringName MultiplayerAPI::default_interface;

// Bits 0-5 of a header byte hold the type; bits 6-7 an integer's width code
// or a bool's value (bit 7).
static constexpr uint8_t VARIANT_META_TYPE_MASK = 0x3F;
static constexpr uint8_t VARIANT_META_BOOL_FLAG = 0x80;
static constexpr int ENCODE_8 = 0 << 6;
static constexpr int ENCODE_16 = 1 << 6;
static constexpr int ENCODE_32 = 2 << 6;
static constexpr int ENCODE_64 = 3 << 6;

void MultiplayerAPI::set_default_interface(const StringName &p_interface) {
	ERR_FAIL_COND_MSG(!ClassDB::is_parent_class(p_interface, MultiplayerAPI::get_class_static()),
			vformat("Can't make %s the default multiplayer interface since it does not extend MultiplayerAPI.", p_interface));
	// Names are interned as static names, which must live until shutdown:
	// a replaced one stays referenced here.
	static Vector<StringName> replaced;
	if (default_interface != StringName() && !replaced.has(default_interface)) {
		replaced.push_back(default_interface);
	}
	default_interface = StringName(p_interface, true);
}

StringName MultiplayerAPI::get_default_interface() {
	return default_interface;
}

Ref<MultiplayerAPI> MultiplayerAPI::create_default_interface() {
	if (default_interface != StringName()) {
		Object *object = ClassDB::instantiate(default_interface);
		MultiplayerAPI *api = Object::cast_to<MultiplayerAPI>(object);
		if (api == nullptr) {
			// Not an interface: release what was made and report nothing usable.
			if (RefCounted *counted = Object::cast_to<RefCounted>(object)) {
				Ref<RefCounted> discard(counted);
			} else if (object != nullptr) {
				memdelete(object);
			}
			return Ref<MultiplayerAPI>();
		}
		return Ref<MultiplayerAPI>(api);
	}
	return Ref<MultiplayerAPI>(memnew(MultiplayerAPIExtension));
}

Error MultiplayerAPI::encode_and_compress_variant(const Variant &p_variant, uint8_t *r_buffer, int p_capacity, int &r_len, bool p_allow_object_decoding) {
	const int type = p_variant.get_type();
	CRASH_COND(type > VARIANT_META_TYPE_MASK);
	r_len = 0;
	ERR_FAIL_COND_V(r_buffer && p_capacity < 0, ERR_INVALID_PARAMETER);
	switch (p_variant.get_type()) {
		case Variant::BOOL: {
			if (r_buffer) {
				ERR_FAIL_COND_V(p_capacity < 1, ERR_OUT_OF_MEMORY);
				r_buffer[0] = uint8_t(type) | (p_variant.operator bool() ? VARIANT_META_BOOL_FLAG : 0);
			}
			r_len = 1;
		} break;
		case Variant::INT: {
			const int64_t value = p_variant;
			int width;
			int code;
			if (value >= INT8_MIN && value <= INT8_MAX) {
				width = 1;
				code = ENCODE_8;
			} else if (value >= INT16_MIN && value <= INT16_MAX) {
				width = 2;
				code = ENCODE_16;
			} else if (value >= INT32_MIN && value <= INT32_MAX) {
				width = 4;
				code = ENCODE_32;
			} else {
				width = 8;
				code = ENCODE_64;
			}
			if (r_buffer) {
				ERR_FAIL_COND_V(p_capacity < 1 + width, ERR_OUT_OF_MEMORY);
				const uint64_t bits = uint64_t(value);
				for (int i = 0; i < width; i++) {
					r_buffer[1 + i] = uint8_t(bits >> (8 * i));
				}
				r_buffer[0] = uint8_t(type | code);
			}
			r_len = 1 + width;
		} break;
		default: {
			const Error err = encode_variant(p_variant, r_buffer, p_capacity, r_len, p_allow_object_decoding);
			if (err != OK) {
				return err;
			}
			if (r_buffer) {
				// The standard header's low byte is the encoded type number
				// (nil for a null object); masking it keeps bits 6-7 clear
				// whatever flags it carried.
				r_buffer[0] &= VARIANT_META_TYPE_MASK;
			}
		}
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding) {
	ERR_FAIL_COND_V(p_buffer == nullptr && p_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_len < 1, ERR_INVALID_DATA);
	const uint8_t type = p_buffer[0] & VARIANT_META_TYPE_MASK;
	const uint8_t code = p_buffer[0] & ~VARIANT_META_TYPE_MASK;
	ERR_FAIL_COND_V(type >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	switch (type) {
		case Variant::BOOL: {
			r_variant = (p_buffer[0] & VARIANT_META_BOOL_FLAG) != 0;
			if (r_len) {
				*r_len = 1;
			}
		} break;
		case Variant::INT: {
			int width = 8;
			if (code == ENCODE_8) {
				width = 1;
			} else if (code == ENCODE_16) {
				width = 2;
			} else if (code == ENCODE_32) {
				width = 4;
			}
			ERR_FAIL_COND_V(p_len - 1 < width, ERR_INVALID_DATA);
			uint64_t bits = 0;
			for (int i = 0; i < width; i++) {
				bits |= uint64_t(p_buffer[1 + i]) << (8 * i);
			}
			if (width < 8 && (bits & (uint64_t(1) << (8 * width - 1)))) {
				bits |= ~uint64_t(0) << (8 * width);
			}
			r_variant = int64_t(bits);
			if (r_len) {
				*r_len = 1 + width;
			}
		} break;
		default: {
			const Error err = decode_variant(r_variant, p_buffer, p_len, r_len, p_allow_object_decoding);
			if (err != OK) {
				return err;
			}
			// The standard decoder counts a byte array's padding even where
			// the packet ends before it; no more than the packet is used.
			if (r_len && *r_len > p_len) {
				*r_len = p_len;
			}
		}
	}
	return OK;
}

Error MultiplayerAPI::encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int p_capacity, int &r_len, bool *r_raw, bool p_allow_object_decoding) {
	r_len = 0;
	ERR_FAIL_COND_V(p_count < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_buffer && p_capacity < 0, ERR_INVALID_PARAMETER);
	if (p_count == 0) {
		if (r_raw) {
			*r_raw = true;
		}
		return OK;
	}
	ERR_FAIL_NULL_V(p_variants, ERR_INVALID_PARAMETER);
	if (p_count == 1 && r_raw) {
		*r_raw = false;
		const Variant &value = *p_variants[0];
		if (value.get_type() == Variant::PACKED_BYTE_ARRAY) {
			*r_raw = true;
			const Vector<uint8_t> bytes = value;
			if (p_buffer && bytes.size() > 0) {
				ERR_FAIL_COND_V(bytes.size() > p_capacity, ERR_OUT_OF_MEMORY);
				memcpy(p_buffer, bytes.ptr(), bytes.size());
			}
			r_len = bytes.size();
			return OK;
		}
		return encode_and_compress_variant(value, p_buffer, p_capacity, r_len, p_allow_object_decoding);
	}
	for (int i = 0; i < p_count; i++) {
		int len = 0;
		const Error err = encode_and_compress_variant(*p_variants[i], p_buffer ? p_buffer + r_len : nullptr, p_capacity - r_len, len, p_allow_object_decoding);
		// A value the standard encoder refuses fails the whole list: the
		// caller treats it as a failed send.
		ERR_FAIL_COND_V_MSG(err != OK, err, "Unable to encode argument.");
		r_len += len;
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw, bool p_allow_object_decoding) {
	r_len = 0;
	const int argc = r_variants.size();
	if (argc == 0 && p_raw) {
		return OK;
	}
	ERR_FAIL_COND_V(p_raw && argc != 1, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_len < 0 || (p_buffer == nullptr && p_len > 0), ERR_INVALID_PARAMETER);
	if (p_raw) {
		r_len = p_len;
		Vector<uint8_t> bytes;
		bytes.resize(p_len);
		if (p_len > 0) {
			memcpy(bytes.ptrw(), p_buffer, p_len);
		}
		r_variants.write[0] = bytes;
		return OK;
	}

	for (int i = 0; i < argc; i++) {
		ERR_FAIL_COND_V_MSG(r_len >= p_len, ERR_INVALID_DATA, "Invalid packet received. Size too small.");
		int vlen = 0;
		const Error err = decode_and_decompress_variant(r_variants.write[i], &p_buffer[r_len], p_len - r_len, &vlen, p_allow_object_decoding);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Invalid packet received. Unable to decode state variable.");
		r_len += vlen;
	}
	return OK;
}

Error MultiplayerAPI::_rpc_bind(int p_peer_id, Object *p_object, const StringName &p_method, const Array &p_args) {
	Vector<Variant> args;
	Vector<const Variant *> argp;
	args.resize(p_args.size());
	argp.resize(p_args.size());
	for (int i = 0; i < p_args.size(); i++) {
		args.write[i] = p_args[i];
	}
	for (int i = 0; i < p_args.size(); i++) {
		argp.write[i] = &args[i];
	}
	return rpcp(p_object, p_peer_id, p_method, argp.size() ? argp.ptrw() : nullptr, argp.size());
}

Vector<int32_t> MultiplayerAPI::_get_peer_ids_bind() {
	return get_peer_ids();
}

void MultiplayerAPI::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_multiplayer_peer"), &MultiplayerAPI::has_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_multiplayer_peer"), &MultiplayerAPI::get_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("set_multiplayer_peer", "peer"), &MultiplayerAPI::set_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerAPI::get_unique_id);
	ClassDB::bind_method(D_METHOD("is_server"), &MultiplayerAPI::is_server);
	ClassDB::bind_method(D_METHOD("get_remote_sender_id"), &MultiplayerAPI::get_remote_sender_id);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerAPI::poll);
	ClassDB::bind_method(D_METHOD("rpc", "peer", "object", "method", "arguments"), &MultiplayerAPI::_rpc_bind, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("object_configuration_add", "object", "configuration"), &MultiplayerAPI::object_configuration_add);
	ClassDB::bind_method(D_METHOD("object_configuration_remove", "object", "configuration"), &MultiplayerAPI::object_configuration_remove);

	ClassDB::bind_method(D_METHOD("get_peers"), &MultiplayerAPI::_get_peer_ids_bind);

	ClassDB::bind_static_method("MultiplayerAPI", D_METHOD("set_default_interface", "interface_name"), &MultiplayerAPI::set_default_interface);
	ClassDB::bind_static_method("MultiplayerAPI", D_METHOD("get_default_interface"), &MultiplayerAPI::get_default_interface);
	ClassDB::bind_static_method("MultiplayerAPI", D_METHOD("create_default_interface"), &MultiplayerAPI::create_default_interface);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "multiplayer_peer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerPeer", PROPERTY_USAGE_NONE), "set_multiplayer_peer", "get_multiplayer_peer");

	ADD_SIGNAL(MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ADD_SIGNAL(MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
	ADD_SIGNAL(MethodInfo("connected_to_server"));
	ADD_SIGNAL(MethodInfo("connection_failed"));
	ADD_SIGNAL(MethodInfo("server_disconnected"));

	BIND_ENUM_CONSTANT(RPC_MODE_DISABLED);
	BIND_ENUM_CONSTANT(RPC_MODE_ANY_PEER);
	BIND_ENUM_CONSTANT(RPC_MODE_AUTHORITY);
}

/* MultiplayerAPIExtension */

Error MultiplayerAPIExtension::poll() {
	Error err = OK;
	_ovvirtual__poll_call(err);
	return err;
}

void MultiplayerAPIExtension::set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) {
	_ovvirtual__set_multiplayer_peer_call(p_peer);
}

Ref<MultiplayerPeer> MultiplayerAPIExtension::get_multiplayer_peer() {
	Ref<MultiplayerPeer> peer;
	_ovvirtual__get_multiplayer_peer_call(peer);
	return peer;
}

int MultiplayerAPIExtension::get_unique_id() {
	int id = 1;
	_ovvirtual__get_unique_id_call(id);
	return id;
}

Vector<int> MultiplayerAPIExtension::get_peer_ids() {
	Vector<int32_t> ids;
	_ovvirtual__get_peer_ids_call(ids);
	return ids;
}

Error MultiplayerAPIExtension::rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	Array args;
	for (int i = 0; i < p_argcount; i++) {
		args.push_back(*p_arg[i]);
	}
	Error err = FAILED;
	if (!_ovvirtual__rpc_call(p_peer_id, p_obj, p_method, args, err)) {
		return ERR_UNAVAILABLE;
	}
	return err;
}

int MultiplayerAPIExtension::get_remote_sender_id() {
	int id = 0;
	_ovvirtual__get_remote_sender_id_call(id);
	return id;
}

Error MultiplayerAPIExtension::object_configuration_add(Object *p_object, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_ovvirtual__object_configuration_add_call(p_object, p_config, err);
	return err;
}

Error MultiplayerAPIExtension::object_configuration_remove(Object *p_object, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_ovvirtual__object_configuration_remove_call(p_object, p_config, err);
	return err;
}

void MultiplayerAPIExtension::_bind_methods() {
	OVVIRTUAL_BIND(_poll);
	OVVIRTUAL_BIND(_set_multiplayer_peer, "multiplayer_peer");
	OVVIRTUAL_BIND(_get_multiplayer_peer);
	OVVIRTUAL_BIND(_get_unique_id);
	OVVIRTUAL_BIND(_get_peer_ids);
	OVVIRTUAL_BIND(_rpc, "peer", "object", "method", "args");
	OVVIRTUAL_BIND(_get_remote_sender_id);
	OVVIRTUAL_BIND(_object_configuration_add, "object", "configuration");
	OVVIRTUAL_BIND(_object_configuration_remove, "object", "configuration");
}
